// The desktop shortcut to the product's launcher, as a desktop entry.
#pragma once

#include <string>
#include <string_view>

namespace program {

// "岚鹊淘宝互刷软件.desktop"
std::string shortcutFileName();
// The launcher expected beside the program: folder + "/岚鹊软件启动".
std::string launcherPath(const std::string& programFolder);
// One Exec argument, quoted and escaped so that any path survives both the
// Exec field's quoting rules and the desktop entry's string escapes.
std::string quoteExecArgument(std::string_view path);
std::string desktopEntryText(const std::string& programFolder);
// Writes the entry afresh into an existing desktop folder (never created),
// through a temporary file and a rename, mode 0755. False on any failure;
// nothing outside the folder is ever written or followed.
bool writeDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder);

}  // namespace program
