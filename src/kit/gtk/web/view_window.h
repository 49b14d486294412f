// The top-level window a view stands in. Built into the web module only.
#pragma once

#include <gtk/gtk.h>

namespace kit::gtk {

// Null while the widget is in no window (a view being made, or one its
// window has let go of): dialogs and notices then have no owner.
inline GtkWindow* windowOf(GtkWidget* widget) {
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    return top && GTK_IS_WINDOW(top) && gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

}  // namespace kit::gtk
