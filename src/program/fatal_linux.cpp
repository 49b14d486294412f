/*
 * Reports on standard error, which is unbuffered, so the text is out before _Exit skips the usual
 * stream flushing.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/fatal_platform.h"

namespace program::platform {

void reportWithoutKit(std::string_view utf8Text) {
    std::fprintf(stderr, "%s\n", std::string(utf8Text).c_str());
}

void exitFatally() { std::_Exit(255); }

}  // namespace program::platform
