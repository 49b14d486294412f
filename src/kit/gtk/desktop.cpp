#include "kit/gtk/desktop.h"

#include <gtk/gtk.h>

#include <string_view>

#include "base/address.h"
#include "base/text.h"
#include "kit/gtk/interface_gl.h"
#include "kit/gtk/owners.h"
#include "kit/rules.h"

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

constexpr char kQuestionRole[] = "hand-over-question";
constexpr char kQuestionAddress[] = "lanque-address";

bool schemeHasApplication(const std::string& address) {
    const std::string scheme = base::handOverScheme(address);
    if (scheme.empty()) return false;
    // Asked of GIO, not left to the launch: no chooser or portal comes up
    // for a scheme nobody registered.
    auto application = GObjectPtr<GAppInfo>::take(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    return static_cast<bool>(application);
}

bool questionOpenFor(GtkWindow* owner) {
    GList* windows = gtk_window_list_toplevels();
    bool open = false;
    for (GList* w = windows; w && !open; w = w->next) {
        GtkWindow* window = GTK_WINDOW(w->data);
        const char* role = gtk_window_get_role(window);
        open = role && std::string_view(role) == kQuestionRole && gtk_window_get_transient_for(window) == owner;
    }
    g_list_free(windows);
    return open;
}

void onQuestionAnswered(GtkDialog* dialog, gint response, gpointer) {
    const auto* address = static_cast<const char*>(g_object_get_data(G_OBJECT(dialog), kQuestionAddress));
    if (response == GTK_RESPONSE_ACCEPT && address) {
        openWithDesktopHandler(address);
    } else {
        g_debug("%s not handed over: the user said no", address ? address : "");
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void askBeforeHandOver(GtkWidget* view, const std::string& address) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    if (!GTK_IS_WINDOW(top) || !gtk_widget_is_toplevel(top)) return;  // a view on no window asks nobody
    GtkWindow* owner = GTK_WINDOW(top);
    // A page that keeps trying does not pile questions up.
    if (questionOpenFor(owner)) {
        g_debug("%s not asked about: a question is open", address.c_str());
        return;
    }
    const kit::HandOverQuestion question = kit::handOverQuestion(base::utf8ToCp936(address));
    const auto utf8 = [](const std::string& text) { return base::cp936ToUtf8(text); };
    GtkWidget* dialog =
        gtk_message_dialog_new(owner, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", utf8(question.message).c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", utf8(question.detail).c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), utf8(question.cancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), utf8(question.open).c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_title(GTK_WINDOW(dialog), utf8(question.title).c_str());
    gtk_window_set_role(GTK_WINDOW(dialog), kQuestionRole);
    // Modal to the view's window only: a page's own window keeps its group.
    gtk_window_group_add_window(gtk_window_get_group(owner), GTK_WINDOW(dialog));
    g_object_set_data_full(G_OBJECT(dialog), kQuestionAddress, g_strdup(address.c_str()), g_free);
    g_signal_connect(dialog, "response", G_CALLBACK(onQuestionAnswered), nullptr);
    gtk_widget_show(dialog);
}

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

void handOverLink(GtkWidget* view, const std::string& address, bool ask) {
    if (!schemeHasApplication(address)) {
        g_debug("no application for %s: nothing done", address.c_str());
        return;
    }
    if (ask) {
        askBeforeHandOver(view, address);
    } else {
        openWithDesktopHandler(address);
    }
}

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
