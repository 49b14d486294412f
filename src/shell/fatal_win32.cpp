/*
 * Shows the error in a system message box, and ends the process without running atexit handlers or
 * static destructors.
 */
#include <windows.h>

#include <cstdlib>

#include "settings/wide_win32.h"
#include "shell/fatal_platform.h"

namespace shell::platform {

void reportWithoutKit(std::string_view utf8Text) {
    MessageBoxW(nullptr, settings::widen(utf8Text).c_str(), L"", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void exitFatally() { std::_Exit(-1); }

}  // namespace shell::platform
