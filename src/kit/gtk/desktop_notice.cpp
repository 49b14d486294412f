#include "kit/gtk/desktop_notice.h"

#include <gio/gio.h>

#include "kit/gtk/owners.h"
#include "kit/gtk/sni_tray.h"

namespace kit::gtk {

namespace {

constexpr char kNoticeName[] = "org.freedesktop.Notifications";
constexpr char kNoticePath[] = "/org/freedesktop/Notifications";
// The menu entry the package installs; services take the program's name and
// icon from it where it exists.
constexpr char kDesktopEntry[] = "io.github.lanque.Portal";
constexpr int kNoticeCallTimeoutMs = 5000;

// The hints: the picture as the service's image-data (iiibiiay), RGBA rows.
GVariant* noticeHints(const picture::Image& icon) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
    if (!icon.empty()) {
        GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon.rgba.data(), icon.rgba.size(), 1);
        GVariant* image = g_variant_new("(iiibii@ay)", icon.width, icon.height, icon.width * 4, TRUE, 8, 4, pixels);
        g_variant_builder_add(&hints, "{sv}", "image-data", image);
    }
    return g_variant_builder_end(&hints);
}

void onSent(GObject* bus, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (answer) g_variant_unref(answer);
    if (!error) return;
    // No service on this desktop is no fault: the icon is still there.
    g_debug("no desktop notice: %s", error->message);
    g_error_free(error);
}

}  // namespace

void sendDesktopNotice(const std::string& title, const std::string& text, const picture::Image& icon) {
    GObjectPtr<GDBusConnection> bus = sessionBus();
    if (!bus) return;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
    // a new notice, no actions, the service's own time on screen.
    GVariant* parameters = g_variant_new("(susss@as@a{sv}i)", title.c_str(), 0u, "", title.c_str(), text.c_str(),
                                         g_variant_new_strv(nullptr, 0), noticeHints(icon), -1);
    // The call holds the bus until it is answered; nothing of ours is left to outlive.
    g_dbus_connection_call(bus.get(), kNoticeName, kNoticePath, kNoticeName, "Notify", parameters,
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNoticeCallTimeoutMs, nullptr, onSent,
                           nullptr);
}

}  // namespace kit::gtk
