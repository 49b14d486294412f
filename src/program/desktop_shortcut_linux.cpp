#include "program/desktop_shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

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

// Executable, as file managers want a desktop entry before they start it.
constexpr unsigned kEntryMode = 0755;

}  // namespace

bool entryNeedsRewrite(const FoundEntry& found, const std::string& wantedText) {
    return !found.regularFile || found.mode != kEntryMode || found.text != wantedText;
}

namespace {

// The entry as it is now, read without following a symbolic link and without
// waiting on a pipe put in its place; a file longer than the wanted text is
// read only far enough to differ.
FoundEntry readEntry(const std::string& path, std::size_t wantedSize) {
    FoundEntry found;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return found;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        found.mode = st.st_mode & 07777;
        std::string text(wantedSize + 1, '\0');
        std::size_t done = 0;
        ssize_t n = 0;
        while (done < text.size() && (n = ::read(fd, text.data() + done, text.size() - done)) > 0)
            done += static_cast<std::size_t>(n);
        if (n >= 0) {
            text.resize(done);
            found.text = std::move(text);
            found.regularFile = true;
        }
    }
    ::close(fd);
    return found;
}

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

bool updateDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder) {
    struct stat folder {};
    if (desktopFolder.empty() || ::stat(desktopFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return false;
    }
    const std::string wanted = desktopEntryText(programFolder);
    const std::string entry = desktopFolder + "/" + shortcutFileName();
    if (!entryNeedsRewrite(readEntry(entry, wanted.size()), wanted)) return true;
    std::string temporary = desktopFolder + "/.lanque-shortcut-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // rename() replaces a symlink itself rather than its target, and fails on a
    // folder, so the entry can only ever land inside the desktop folder.
    bool ok = writeAll(fd, wanted) && ::fchmod(fd, kEntryMode) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), entry.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace program
