// The desktop shortcut to the product's launcher: a desktop entry on Linux,
// a shell link on Windows.
#pragma once

#include <string>
#include <string_view>

namespace program {

// "岚鹊淘宝互刷软件.desktop"; Windows: "岚鹊淘宝互刷软件.lnk".
std::string shortcutFileName();
// The launcher expected beside the program: folder + "/岚鹊软件启动";
// Windows: folder + "\岚鹊软件启动.exe".
std::string launcherPath(const std::string& programFolder);

// Linux only: one Exec argument, quoted and escaped so that any path
// survives both the Exec field's quoting rules and the desktop entry's string
// escapes; and the whole entry.
std::string quoteExecArgument(std::string_view path);
std::string desktopEntryText(const std::string& programFolder);

// Linux only: a desktop entry as found on the desktop.
struct FoundEntry {
    bool regularFile = false;  // false when missing, unreadable, a symbolic link or anything but a file
    unsigned mode = 0;         // permission bits, set-id and sticky bits included
    std::string text;
};
// Whether the found entry must be written again to be the one the program
// writes: that text, mode 0755, a file of its own.
bool entryNeedsRewrite(const FoundEntry& found, const std::string& wantedText);

// Brings the shortcut in an existing desktop folder (never created) to what
// it should be (Linux: desktopEntryText with mode 0755; Windows: target the
// launcher, show command SW_SHOW, nothing else set). A shortcut that already
// is so is left untouched, not even opened for writing, so synced or
// protected desktops see no change; a missing, edited or unreadable one is
// written through a temporary file and a rename. True when the shortcut is
// right afterwards; nothing outside the folder is ever written or followed.
bool updateDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder);

}  // namespace program
