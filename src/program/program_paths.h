// Where the program lives and where the desktop wants its files.
#pragma once

#include <string>

namespace program {

// UTF-8 on Windows too; converted at each call of the system.
struct ProgramPaths {
    std::string folder;         // the executable's folder, no trailing separator
    std::string fileName;       // the executable's file name
    std::string desktopFolder;  // empty when the user has none
    std::string runtimeFolder;  // for the fallback lock (Windows: local application data)
};

// '/' on Linux, '\\' on Windows.
extern const char kFolderSeparator;

// Splits an executable path at its last separator: the folder keeps no
// trailing separator ("/x" gives "", "C:\x.exe" gives "C:").
void splitExecutablePath(const std::string& path, std::string& folder, std::string& fileName);
// Linux: from /proc/self/exe and the user's XDG folders. Windows: from the
// module's file name and the shell's folders, in UTF-8.
ProgramPaths currentProgramPaths();

}  // namespace program
