// The parts of giving up that differ between systems.
#pragma once

#include <string_view>

namespace program::platform {

// When there is no window kit (yet): standard error on Linux, a message box
// on Windows.
void reportWithoutKit(std::string_view utf8Text);
// Ends the process at once with the fatal status, −1 as the system keeps it
// (255 on Linux), without the exit routine.
[[noreturn]] void exitFatally();

}  // namespace program::platform
