#include "shell/switches.h"

#include <chrono>
#include <string_view>

#include "program/app.h"
#include "program/user_start.h"

namespace shell {

namespace {

struct Switch {
    std::string_view name;
    bool Switches::*flag;
};

// How long --end-running waits for the running copy to end.
constexpr std::chrono::seconds kEndPatience{10};

// name             what it sets
constexpr Switch kSwitches[] = {
    {"--log", &Switches::log},
    {"--end-running", &Switches::endRunning},
    {"--running", &Switches::running},
    {"--start-as-user", &Switches::startAsUser},
};

}  // namespace

Switches readSwitches(const std::vector<std::string>& arguments) {
    Switches switches;
    for (const std::string& argument : arguments) {
        for (const Switch& s : kSwitches) {
            if (argument == s.name) switches.*s.flag = true;
        }
    }
    return switches;
}

std::optional<int> answerRequest(const Switches& switches, const program::ProgramPaths& paths) {
    // --end-running: 1 when the running copy did not end in time (0 when
    // none ran); --running: 1 when none runs.
    if (switches.endRunning) return program::endRunningCopies(paths, kEndPatience) ? 0 : 1;
    if (switches.running) return program::copyRuns(paths) ? 0 : 1;
    if (switches.startAsUser) return program::startForUser(paths);
    return std::nullopt;
}

}  // namespace shell
