// The start window: a thin progress strip that hands over to the portal.
#pragma once

#include <string_view>

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

namespace splash_controls {
inline constexpr std::string_view kProgressBar = "进度条1";
inline constexpr std::string_view kTimer = "时钟1";
}  // namespace splash_controls

kit::WindowLayout splashWindowLayout();
kit::Bindings splashWindowBindings(program::App& app);

}  // namespace windows
