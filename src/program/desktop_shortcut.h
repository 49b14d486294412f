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

// Writes the shortcut afresh into an existing desktop folder (never created),
// through a temporary file and a rename (Linux: mode 0755; Windows: target
// the launcher, show command SW_SHOW, nothing else set). False on any
// failure; nothing outside the folder is ever written or followed.
bool writeDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder);

}  // namespace program
