// The parcel-tracking window opened from the portal's "快件查询" button.
#pragma once

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

kit::WindowLayout parcelQueryWindowLayout();
kit::Bindings parcelQueryWindowBindings(program::App& app);
// Modal; returns when the window has been destroyed (at once when it is
// already open, after bringing it forward).
void openParcelQueryWindow(program::App& app);

}  // namespace windows
