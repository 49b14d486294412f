// The window kit on GTK 3 (X11), with its web views on WebKitGTK in a module
// loaded once the first window is up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace kit {

// Forces the X11 backend and opens the display. False when there is none.
bool openDisplay(int* argc, char*** argv);

// What the kit does when a part of itself cannot be had (the web module is
// missing or does not load): tells the user `messageUtf8` through the kit
// and ends the process. If it returns, the kit ends the process itself.
using KitFailure = std::function<void(Kit& kit, std::string_view messageUtf8)>;

// The kit for a process whose display is open. One per process. The web
// views keep their cookies in `cookieFile` (Netscape text format), where the
// program's own downloads read them too; empty: cookies live only in memory.
std::unique_ptr<Kit> makeGtkKit(std::string cookieFile, KitFailure fail = {});

}  // namespace kit
