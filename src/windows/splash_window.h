// The start window: a thin progress strip that hands over to the portal.
#pragma once

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

kit::WindowLayout splashWindowLayout();
kit::Bindings splashWindowBindings(program::App& app);

}  // namespace windows
