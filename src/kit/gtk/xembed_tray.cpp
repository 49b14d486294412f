#include "kit/gtk/xembed_tray.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

#include "kit/gtk/image.h"

// GtkStatusIcon is the XEmbed tray client of GTK 3; it is deprecated in
// favour of each desktop's own protocols, which is this file's business only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace kit::gtk {

XEmbedTrayIcon::~XEmbedTrayIcon() {
    if (!icon_) return;
    g_signal_handlers_disconnect_by_data(icon_.get(), this);
    gtk_status_icon_set_visible(icon_.get(), FALSE);
}

void XEmbedTrayIcon::setImage(const picture::Image& image) {
    GObjectPtr<GdkPixbuf> pixbuf = pixbufFromImage(image);
    if (!pixbuf) {
        // No usable picture: a blank icon still holds the place.
        pixbuf = GObjectPtr<GdkPixbuf>::take(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16));
        gdk_pixbuf_fill(pixbuf.get(), 0);
    }
    if (icon_) {
        gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
        return;
    }
    // Made with its picture: an icon made empty and filled in afterwards
    // upsets GDK's frame bookkeeping when the tray embeds it.
    icon_ = GObjectPtr<GtkStatusIcon>::take(gtk_status_icon_new_from_pixbuf(pixbuf.get()));
    gtk_status_icon_set_name(icon_.get(), "lanque-portal");
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(onPress), this);
    g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(onRelease), this);
    g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(onPopupMenu), this);
}

gboolean XEmbedTrayIcon::onPress(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_2BUTTON_PRESS) {
        static_cast<XEmbedTrayIcon*>(self)->report(TrayEvent::LeftDoubleClick);
    }
    // Presses raise nothing else; handling them here also keeps the status
    // icon from turning a right press into its own popup-menu signal.
    return TRUE;
}

gboolean XEmbedTrayIcon::onRelease(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    if (event->button == GDK_BUTTON_PRIMARY) static_cast<XEmbedTrayIcon*>(self)->report(TrayEvent::LeftRelease);
    else if (event->button == GDK_BUTTON_SECONDARY) static_cast<XEmbedTrayIcon*>(self)->report(TrayEvent::RightRelease);
    return TRUE;
}

void XEmbedTrayIcon::onPopupMenu(GtkStatusIcon*, guint, guint, gpointer self) {
    // Only the keyboard gets here (mouse presses are handled above).
    static_cast<XEmbedTrayIcon*>(self)->report(TrayEvent::RightRelease);
}

bool xembedHostPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    GdkScreen* screen = gdk_display_get_default_screen(display);
    const std::string selection =
        "_NET_SYSTEM_TRAY_S" + std::to_string(XScreenNumberOfScreen(gdk_x11_screen_get_xscreen(screen)));
    return XGetSelectionOwner(gdk_x11_display_get_xdisplay(display),
                              gdk_x11_get_xatom_by_name_for_display(display, selection.c_str())) != None;
}

}  // namespace kit::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
