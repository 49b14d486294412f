#include "program/desktop_shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace program {

std::string shortcutFileName() { return "岚鹊淘宝互刷软件.desktop"; }

std::string launcherPath(const std::string& programFolder) { return programFolder + "/岚鹊软件启动"; }

std::string quoteExecArgument(std::string_view path) {
    // Exec rules first: inside double quotes, ", `, $ and \ take a backslash;
    // a literal % is doubled because it would start a field code.
    std::string exec = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
        if (c == '%') exec += '%';
        exec += c;
    }
    exec += '"';
    // Then the string escapes every value of a desktop entry goes through.
    std::string value;
    for (char c : exec) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::string desktopEntryText(const std::string& programFolder) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=岚鹊淘宝互刷软件\n"
           "Exec=" + quoteExecArgument(launcherPath(programFolder)) + "\n";
}

namespace {

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool writeDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder) {
    struct stat folder {};
    if (desktopFolder.empty() || ::stat(desktopFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return false;
    }
    std::string temporary = desktopFolder + "/.lanque-shortcut-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // rename() replaces a symlink itself rather than its target, and fails on a
    // folder, so the entry can only ever land inside the desktop folder.
    bool ok = writeAll(fd, desktopEntryText(programFolder)) && ::fchmod(fd, 0755) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), (desktopFolder + "/" + shortcutFileName()).c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace program
