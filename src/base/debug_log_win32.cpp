#include "base/debug_log.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace base {

void debugLog(const char* domain, std::string_view utf8) {
    OutputDebugStringW((widen(domain) + L": " + widen(utf8) + L'\n').c_str());
}

}  // namespace base
