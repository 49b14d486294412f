/*
 * Shows the fatal text in an ownerless box that returns only once dismissed, so the exit that
 * follows cannot cut it short.
 */
#include <windows.h>

#include <cstdlib>

#include "base/wide_win32.h"
#include "program/fatal_platform.h"

namespace program::platform {

void reportWithoutKit(std::string_view utf8Text) {
    MessageBoxW(nullptr, base::widen(utf8Text).c_str(), L"", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void exitFatally() { std::_Exit(-1); }

}  // namespace program::platform
