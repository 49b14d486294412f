/*
 * Each call narrows the abstract kit to GtkKit, then looks up the control or window by its id. A
 * failed step gives a null that the next test catches, so stale ids need no check by the caller.
 */
#include "kit/gtk/extras.h"

#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/window.h"

// Last: Xlib defines macros (None, Status) that clash with names above.
#include <gdk/gdkx.h>

namespace kit::gtk {

namespace {

GtkKit* gtkKit(Kit& kit) { return dynamic_cast<GtkKit*>(&kit); }

}  // namespace

void loadHtml(Kit& kit, ControlRef webView, const std::string& html) {
    GtkKit* k = gtkKit(kit);
    if (Control* c = k ? k->control(webView) : nullptr) c->loadHtml(html);
}

bool pagesLoading(Kit& kit, WindowId window) {
    GtkKit* k = gtkKit(kit);
    auto w = k ? k->find(window) : nullptr;
    // One control still loading is enough for true; an unknown window answers false.
    return w && w->anyControl([](const Control& c) { return c.loading(); });
}

bool saveWindowPicture(Kit& kit, WindowId window, const std::string& path) {
    GtkKit* k = gtkKit(kit);
    auto w = k ? k->find(window) : nullptr;
    GdkWindow* native = w ? gtk_widget_get_window(w->toplevel()) : nullptr;
    // The GDK window is null until the toplevel is realized, and an unmapped one has nothing on
    // screen to read.
    if (!native || !gdk_window_is_visible(native)) return false;
    auto pixbuf = GObjectPtr<GdkPixbuf>::take(
        gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native), gdk_window_get_height(native)));
    return pixbuf && gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", nullptr, nullptr);
}

unsigned long nativeWindowId(Kit& kit, WindowId window) {
    GtkKit* k = gtkKit(kit);
    auto w = k ? k->find(window) : nullptr;
    GdkWindow* native = w ? gtk_widget_get_window(w->toplevel()) : nullptr;
    // X never gives a window the id 0, so 0 can stand for failure.
    return native ? gdk_x11_window_get_xid(native) : 0;
}

}  // namespace kit::gtk
