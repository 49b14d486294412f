// What the program may be asked on its command line. A double click or the
// desktop shortcut passes nothing; anything it does not know is ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/program_paths.h"

namespace shell {

struct Switches {
    // --log: the debug log goes to a file the user can find and send
    // (Windows: lanque-portal\debug.log in local application data).
    bool log = false;
    // --end-running: the copy started from this folder ends in order, and so
    // does this one, with 0 once no copy runs (installers ask this before
    // they replace the program).
    bool endRunning = false;
    // --running: no window either; 0 when a copy started from this folder
    // runs, 1 when none does (so an installer can tell the user first).
    bool running = false;
    // --start-as-user: starts the launcher beside the program as the
    // signed-in user, never with this process's token when that is an
    // administrator's (an installer's finish page); 0 once started, 1 when
    // nothing was.
    bool startAsUser = false;
};

// `arguments` without the program's own name, in UTF-8.
Switches readSwitches(const std::vector<std::string>& arguments);
// What --end-running, --running or --start-as-user answer about the program
// at `paths`: the process's exit code, with no window of its own. Empty when
// none was asked, and the program starts.
std::optional<int> answerRequest(const Switches& switches, const program::ProgramPaths& paths);

}  // namespace shell
