// Notes for developers about choices the program made on its own; never
// shown to the user.
#pragma once

#include <string_view>

namespace settings {

// GLib's debug log on Linux (G_MESSAGES_DEBUG shows it), the debugger's
// output on Windows.
void debugLog(std::string_view utf8);

}  // namespace settings
