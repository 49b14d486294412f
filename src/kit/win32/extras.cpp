#include "kit/win32/extras.h"

#include "kit/win32/win32_kit_impl.h"
#include "kit/win32/window.h"

namespace kit::win32 {

HWND nativeWindow(Kit& kit, WindowId window) {
    auto* win32 = dynamic_cast<Win32Kit*>(&kit);
    auto found = win32 ? win32->find(window) : nullptr;
    return found ? found->handle() : nullptr;
}

HWND controlWindow(Kit& kit, ControlRef control) {
    auto* win32 = dynamic_cast<Win32Kit*>(&kit);
    Control* found = win32 ? win32->control(control) : nullptr;
    return found ? found->handle() : nullptr;
}

}  // namespace kit::win32
