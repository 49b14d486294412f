// Extra operations of the Win32 kit for the GUI tests; the program itself
// never needs them. Each answers null when the kit is not the Win32 kit or
// the window or control does not exist.
#pragma once

#include <windows.h>

#include "kit/kit.h"

namespace kit::win32 {

// The top-level window.
HWND nativeWindow(Kit& kit, WindowId window);
// The control's child window (null for timers).
HWND controlWindow(Kit& kit, ControlRef control);

}  // namespace kit::win32
