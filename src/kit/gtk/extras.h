// Extra operations of the GTK kit for the kit gallery and the GUI tests; the
// program itself never needs them. Each does nothing (or answers false / 0)
// when the kit is not the GTK kit or the window or control does not exist.
#pragma once

#include <string>

#include "kit/kit.h"

namespace kit::gtk {

// Shows a page given as text in a web view (navigate only takes web
// addresses).
void loadHtml(Kit& kit, ControlRef webView, const std::string& html);
// True while any web view of the window is still loading its page.
bool pagesLoading(Kit& kit, WindowId window);
// Saves what the window shows on screen as a PNG file.
bool saveWindowPicture(Kit& kit, WindowId window, const std::string& path);
// The X window id of the window, for tools that drive it from outside.
unsigned long nativeWindowId(Kit& kit, WindowId window);

}  // namespace kit::gtk
