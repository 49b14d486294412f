// The parcel-tracking window opened from the portal's "快件查询" button.
#pragma once

#include <string_view>

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

namespace parcel_controls {
inline constexpr std::string_view kLeftEdge = "标签2";
inline constexpr std::string_view kCloseButton = "超级按钮2";
inline constexpr std::string_view kTitleCaption = "透明标签1";
inline constexpr std::string_view kBottomEdge = "标签1";
inline constexpr std::string_view kGeneratorButton = "超级按钮1";
inline constexpr std::string_view kQueryView = "超文本浏览框1";
}  // namespace parcel_controls

kit::WindowLayout parcelQueryWindowLayout();
kit::Bindings parcelQueryWindowBindings(program::App& app);
// Modal; returns when the window has been destroyed (at once when it is
// already open, after bringing it forward).
void openParcelQueryWindow(program::App& app);

}  // namespace windows
