/*
 * Passes the rows to the X server as one-pixel-high rectangles, bypassing GDK's scaling.
 */
#include "kit/gtk/device_shape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace kit::gtk {

bool shapeInDevicePixels(GdkWindow* window, const std::vector<Span>& rows) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return false;
    std::vector<XRectangle> rects;
    rects.reserve(rows.size());
    for (const Span& s : rows) {
        // Empty rows add no rectangle; with none left, the bounding shape is empty.
        if (s.right <= s.left) continue;
        rects.push_back({static_cast<short>(s.left), static_cast<short>(s.y),
                         static_cast<unsigned short>(s.right - s.left), 1});
    }
    // YXBanded promises the server sorted rectangles, so `rows` must run from top to bottom.
    XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), ShapeBounding, 0, 0, rects.data(),
            static_cast<int>(rects.size()), ShapeSet, YXBanded);
    return true;
}

}  // namespace kit::gtk
