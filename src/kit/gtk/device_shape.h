// A window shape given in device pixels. GDK scales any shape it is handed
// by the window's scale, so on a scaled screen a rounded corner would come
// out in steps of whole logical pixels.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "kit/gtk/rules.h"

namespace kit::gtk {

// Sets the bounding shape of the realized `window` to these rows of device
// pixels. False when the X server or its Shape extension cannot be reached
// this way; the caller then shapes through GDK.
bool shapeInDevicePixels(GdkWindow* window, const std::vector<Span>& rows);

}  // namespace kit::gtk
