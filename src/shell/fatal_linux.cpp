/*
 * Last-resort error output to stderr, and an exit that skips atexit handlers and static
 * destructors.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/fatal_platform.h"

namespace shell::platform {

void reportWithoutKit(std::string_view utf8Text) {
    std::fprintf(stderr, "%s\n", std::string(utf8Text).c_str());
}

void exitFatally() { std::_Exit(255); }

}  // namespace shell::platform
