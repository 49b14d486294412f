/*
 * Widens the text and ends it with a newline for the debugger.
 */
#include "settings/debug_log.h"

#include <windows.h>

#include "settings/wide_win32.h"

namespace settings {

void debugLog(std::string_view utf8) { OutputDebugStringW((widen(utf8) + L'\n').c_str()); }

}  // namespace settings
