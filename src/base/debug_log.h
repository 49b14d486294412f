// Notes for developers about choices the program made on its own; never
// shown to the user.
#pragma once

#include <string_view>

namespace base {

// GLib's debug log on Linux (G_MESSAGES_DEBUG=DOMAIN shows it), the
// debugger's output on Windows (and the file LANQUE_DEBUG_LOG names, if
// any). Callers pass their library's G_LOG_DOMAIN,
// which the build sets.
void debugLog(const char* domain, std::string_view utf8);

}  // namespace base
