// The portal's one-step commands: task buttons, caption, picture, round button.
#pragma once

#include "kit/kit.h"

namespace shell {
struct App;
}

namespace windows {

kit::Bindings mainCommandBindings(shell::App& app);

}  // namespace windows
