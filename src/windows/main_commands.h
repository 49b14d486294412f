// The portal's one-step commands: task buttons, caption, picture, round button.
#pragma once

#include <string_view>

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

kit::Bindings mainCommandBindings(program::App& app);
// The caption of a task button; empty for a control with none.
std::string_view commandCaption(std::string_view control);

}  // namespace windows
