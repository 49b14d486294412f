// Where the program lives and where the desktop wants its files.
#pragma once

#include <string>

#include "shell/app.h"

namespace shell {

// '/' on Linux, '\\' on Windows.
extern const char kFolderSeparator;

// Splits an executable path at its last separator: the folder keeps no
// trailing separator ("/x" gives "", "C:\x.exe" gives "C:").
void splitExecutablePath(const std::string& path, std::string& folder, std::string& fileName);
// Linux: from /proc/self/exe and the user's XDG folders. Windows: from the
// module's file name and the shell's folders, in UTF-8.
ProgramPaths currentProgramPaths();

}  // namespace shell
