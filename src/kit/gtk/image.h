// Decoded pictures in the forms cairo and GDK draw.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>
#include <vector>

#include "kit/gtk/owners.h"
#include "kit/picture/picture.h"

namespace kit::gtk {

// Premultiplied ARGB32 copy of a straight-alpha RGBA image; null when empty.
SurfacePtr surfaceFromImage(const picture::Image& image);
GObjectPtr<GdkPixbuf> pixbufFromImage(const picture::Image& image);

// The frames of a built-in picture by resource name; empty when unknown.
std::vector<picture::Frame> builtinFrames(std::string_view name);

}  // namespace kit::gtk
