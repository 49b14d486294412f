// The top-level windows of ours that pages open for themselves
// (window.open, target="_blank"), each holding the page's own view.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::gtk {

// A new window around `view`, the page's new view, opened from `opener`'s
// page; not shown yet. It stays above the opener's top-level window and goes
// with it, yet has a window group of its own, so that a modal window holding
// the program's other windows leaves it usable. Its title is its page's
// (else the page's address, else the program's title) and follows it. It
// shows itself once the page is ready: at the place and size the page asks
// for, else centred over the opener's window, inside the work area; it
// closes when its page closes it.
GtkWidget* makePageWindow(GtkWidget* view, WebKitWebView* opener);

}  // namespace kit::gtk
