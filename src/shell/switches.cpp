#include "shell/switches.h"

#include <string_view>

namespace shell {

namespace {

struct Switch {
    std::string_view name;
    bool Switches::*flag;
};

// name             what it sets
constexpr Switch kSwitches[] = {
    {"--log", &Switches::log},
    {"--end-running", &Switches::endRunning},
    {"--running", &Switches::running},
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

}  // namespace shell
