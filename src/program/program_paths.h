// Where the program lives and where the desktop wants its files.
#pragma once

#include <string>

namespace program {

struct ProgramPaths {
    std::string folder;         // the executable's folder, no trailing slash
    std::string fileName;       // the executable's file name
    std::string desktopFolder;  // empty when the user has none
    std::string runtimeFolder;  // for the fallback lock
};

// Splits an executable path at its last '/': the folder keeps no trailing
// slash ("/" for a program in the root folder becomes "").
void splitExecutablePath(const std::string& path, std::string& folder, std::string& fileName);
// From /proc/self/exe and the user's XDG folders.
ProgramPaths currentProgramPaths();

}  // namespace program
