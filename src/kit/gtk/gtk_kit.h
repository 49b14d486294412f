// The window kit on GTK 3 (X11) and WebKitGTK.
#pragma once

#include <memory>
#include <string>

#include "kit/kit.h"

namespace kit {

// Forces the X11 backend and opens the display. False when there is none.
bool openDisplay(int* argc, char*** argv);

// The kit for a process whose display is open. One per process. The web
// views keep their cookies in `cookieFile` (Netscape text format), where the
// program's own downloads read them too; empty: cookies live only in memory.
std::unique_ptr<Kit> makeGtkKit(std::string cookieFile);

}  // namespace kit
