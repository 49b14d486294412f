// Where the program lives and where the desktop wants its files.
#pragma once

#include <string>

#include "shell/app.h"

namespace shell {

// Splits an executable path at its last '/': the folder keeps no trailing
// slash ("/" for a program in the root folder becomes "").
void splitExecutablePath(const std::string& path, std::string& folder, std::string& fileName);
// From /proc/self/exe and the user's XDG folders.
ProgramPaths currentProgramPaths();

}  // namespace shell
