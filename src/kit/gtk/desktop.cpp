#define G_LOG_DOMAIN "lanque-kit"

#include "kit/gtk/desktop.h"

#include <gtk/gtk.h>

#include "kit/address.h"
#include "kit/gtk/owners.h"

namespace kit::gtk {

void openWithDefaultBrowser(const std::string& address) {
    const std::string utf8Address = kit::webAddress(address);
    if (utf8Address.empty()) return;
    GError* error = nullptr;
    GObjectPtr<GAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default()) {
        context = GObjectPtr<GAppLaunchContext>::take(
            G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
        // Ours is forced to X for the web engine; the browser is not.
        g_app_launch_context_unsetenv(context.get(), "GDK_BACKEND");
    }
    if (!g_app_info_launch_default_for_uri(utf8Address.c_str(), context.get(), &error)) {
        GErrorPtr owner(error);
        g_debug("no browser took %s: %s", utf8Address.c_str(), error ? error->message : "");
    }
}

void showInformation(const std::string& utf8Text, const std::string& utf8Title) {
    auto dialog = GObjectPtr<GtkWidget>::retain(gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", utf8Text.c_str()));
    gtk_window_set_title(GTK_WINDOW(dialog.get()), utf8Title.c_str());
    gtk_window_set_role(GTK_WINDOW(dialog.get()), "message");
    gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog.get()));
    gtk_widget_destroy(dialog.get());
}

}  // namespace kit::gtk
