// The keys and mouse buttons a browser answers in its pages, and its zoom
// steps: rules without a display, shared by the web module and its tests.
#pragma once

#include <gdk/gdk.h>

#include <string>

namespace kit::gtk {

enum class BrowserKey { None, Find, FindNext, FindPrevious, ZoomIn, ZoomOut, ZoomReset, Back, Forward, Print, Reload };

// What a key press in a view asks for; `state` is the event's modifier state.
BrowserKey browserKey(guint keyval, GdkModifierType state);
// What a mouse button pressed on a view asks for (the side buttons).
BrowserKey browserButton(guint button);

// The zoom levels a view steps through, as browsers offer them.
inline constexpr double kZoomSteps[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// The step after `level` upwards (`in`) or downwards; the end step stays.
double nextZoom(double level, bool in);

// The find bar's place among `count` matches after a step from `position`
// (1-based; 0 before the first match is shown).
unsigned findPosition(unsigned position, unsigned count, bool forward);
// Its count, e.g. "第 2 个，共 5 个"; "无结果" for none; empty for no text.
std::string findCountText(unsigned position, unsigned count, bool searched);

}  // namespace kit::gtk
