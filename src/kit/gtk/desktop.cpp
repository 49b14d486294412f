#include "kit/gtk/desktop.h"

#include <gtk/gtk.h>

#include "base/address.h"
#include "kit/gtk/interface_gl.h"
#include "kit/gtk/owners.h"

namespace kit::gtk {

void openWithDefaultBrowser(const std::string& address) {
    const std::string utf8Address = base::webAddress(address);
    if (!utf8Address.empty()) openWithDesktopHandler(utf8Address);
}

bool openWithDesktopHandler(const std::string& utf8Address) {
    GError* error = nullptr;
    GObjectPtr<GAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default()) {
        context = GObjectPtr<GAppLaunchContext>::take(
            G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
        // Ours is forced to X for the web engine; the browser is not.
        g_app_launch_context_unsetenv(context.get(), "GDK_BACKEND");
        interface_gl::releaseFor(context.get(), interface_gl::kEgl);
    }
    if (!g_app_info_launch_default_for_uri(utf8Address.c_str(), context.get(), &error)) {
        GErrorPtr owner(error);
        g_debug("no application took %s: %s", utf8Address.c_str(), error ? error->message : "");
        return false;
    }
    return true;
}

namespace {

// A blue disc bearing a white "i", for themes that have no information icon.
GtkWidget* drawnInformationIcon() {
    constexpr int kSize = 48;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
    ContextPtr cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 0.20, 0.42, 0.80);
    cairo_arc(cr.get(), kSize / 2.0, kSize / 2.0, kSize / 2.0 - 2, 0, 2 * G_PI);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_arc(cr.get(), kSize / 2.0, 14, 3.5, 0, 2 * G_PI);
    cairo_fill(cr.get());
    cairo_rectangle(cr.get(), kSize / 2.0 - 3, 20, 6, 17);
    cairo_fill(cr.get());
    return gtk_image_new_from_surface(surface.get());
}

// GTK 3.24's message dialogs show no icon unless given one. GTK's own
// built-in icons answer for the name too, but only as a tiny picture.
GtkWidget* informationIcon() {
    constexpr int kSize = 48;
    GObjectPtr<GtkIconInfo> info = GObjectPtr<GtkIconInfo>::take(
        gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), "dialog-information", kSize, GtkIconLookupFlags{}));
    const int baseSize = info ? gtk_icon_info_get_base_size(info.get()) : -1;
    if (baseSize == 0 || baseSize >= kSize * 2 / 3) {
        return gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
    }
    g_debug("the icon theme has no information icon of dialog size; drawing one");
    return drawnInformationIcon();
}

}  // namespace

void showInformation(const std::string& utf8Text, const std::string& utf8Title) {
    auto dialog = GObjectPtr<GtkWidget>::retain(gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", utf8Text.c_str()));
    GtkWidget* icon = informationIcon();
    // Deprecated because GNOME's dialogs dropped the icon; it still works and
    // is the only way to put one where the dialog's own layout expects it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog.get()), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(icon);
    gtk_window_set_title(GTK_WINDOW(dialog.get()), utf8Title.c_str());
    gtk_window_set_role(GTK_WINDOW(dialog.get()), "message");
    gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog.get()));
    gtk_widget_destroy(dialog.get());
}

}  // namespace kit::gtk
