// Starting the portal for the signed-in user from a process that may run
// with an administrator's token (an installer's finish page): the portal
// must get the user's own token, with that user's profile, cookies, desktop
// and instance lock, never the installer's.
#pragma once

#include <string>

#include "program/program_paths.h"

namespace program {

enum class UserStart {
    Directly,            // this process already has the user's token
    ThroughDesktopShell, // the desktop's shell, which runs as the user, starts it
    Nothing,             // no way that keeps the administrator's token out
};

// How to start the launcher: a process that is not elevated starts it
// itself; an elevated one never does (for a standard user its token is
// another account's), but hands it to the desktop's shell when that could be
// reached, and otherwise starts nothing.
UserStart userStartRoute(bool elevated, bool desktopShellReached);
// The exit code of --start-as-user: 0 when the launcher was started.
int userStartExitCode(UserStart route, bool started);

// Starts the launcher beside the program at `paths` for the signed-in user
// and returns --start-as-user's exit code; each decision goes to the debug
// log. Windows: through the desktop's shell automation objects when
// elevated. Linux: directly, and nothing as root.
int startForUser(const ProgramPaths& paths);

}  // namespace program
