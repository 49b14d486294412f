// The window kit on GTK 3 (X11) and WebKitGTK.
#pragma once

#include <memory>

#include "kit/kit.h"

namespace kit {

// Forces the X11 backend and opens the display. False when there is none.
bool openDisplay(int* argc, char*** argv);

// The kit for a process whose display is open. One per process.
std::unique_ptr<Kit> makeGtkKit();

}  // namespace kit
