/*
 * Writes each note to the debugger's output as one "domain: text" line.
 */
#include "kit/debug_log.h"

#include <windows.h>

#include "kit/wide_win32.h"

namespace kit {

void debugLog(const char* domain, std::string_view utf8) {
    OutputDebugStringW((widen(domain) + L": " + widen(utf8) + L'\n').c_str());
}

}  // namespace kit
