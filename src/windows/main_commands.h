// The portal's one-step commands: task buttons, caption, picture, round button.
#pragma once

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

kit::Bindings mainCommandBindings(program::App& app);

}  // namespace windows
