#include "kit/gtk/web/scroll_bars.h"

#include <gtk/gtk.h>

namespace kit::gtk::scroll_bars {

void useClassic() {
    // Set by the application, the value outranks the desktop's (GTK's
    // settings sources), so a session that turns overlay scrolling on later
    // does not bring the dead band back.
    GtkSettings* settings = gtk_settings_get_default();
    if (settings) g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
}

}  // namespace kit::gtk::scroll_bars
