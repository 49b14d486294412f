// The program's start: what the process start-up hands over to.
#pragma once

#include "program/app.h"

namespace shell {

// Splash window, main loop, orderly end. Does not return.
[[noreturn]] void startProgram(program::App& app);

}  // namespace shell
