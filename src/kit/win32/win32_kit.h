// The window kit on Win32 USER and GDI, the common controls and the system
// web browser control.
#pragma once

#include <memory>

#include "kit/kit.h"

namespace kit {

// The kit for the thread that runs the windows, which has initialised OLE
// (the web views need it). One per process; null when the system refuses
// the kit's window classes.
std::unique_ptr<Kit> makeWin32Kit();

}  // namespace kit
