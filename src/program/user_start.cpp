#include "program/user_start.h"

namespace program {

UserStart userStartRoute(bool elevated, bool desktopShellReached) {
    if (!elevated) return UserStart::Directly;
    return desktopShellReached ? UserStart::ThroughDesktopShell : UserStart::Nothing;
}

int userStartExitCode(UserStart route, bool started) { return route != UserStart::Nothing && started ? 0 : 1; }

}  // namespace program
