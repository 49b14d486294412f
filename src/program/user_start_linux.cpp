#include "program/user_start.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/debug_log.h"
#include "program/desktop_shortcut.h"

extern char** environ;

namespace program {

// Root is this platform's administrator; there is no shell of the user's to
// ask, so nothing is started then.
int startForUser(const ProgramPaths& paths) {
    const std::string launcher = launcherPath(paths.folder);
    const UserStart route = userStartRoute(geteuid() == 0, false);
    if (route != UserStart::Directly) {
        base::debugLog(G_LOG_DOMAIN, "start for the user: run as root: nothing started");
        return userStartExitCode(route, false);
    }
    char* const arguments[] = {const_cast<char*>(launcher.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, launcher.c_str(), nullptr, nullptr, arguments, environ);
    base::debugLog(G_LOG_DOMAIN, "start for the user: started directly, " + launcher +
                                     (error ? std::string(": ") + std::strerror(error) : std::string()));
    return userStartExitCode(route, error == 0);
}

}  // namespace program
