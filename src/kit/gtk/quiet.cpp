#include "kit/gtk/quiet.h"

#include <gio/gio.h>

#include <cstring>

#include "kit/gtk/sni_tray.h"

namespace kit::gtk {

namespace {

constexpr char kA11yBusName[] = "org.a11y.Bus";

// GDK thaws a top-level window's updates on every MapNotify, having frozen
// them on the UnmapNotify before. An XEmbed tray host maps the status
// icon's plug window itself, so GDK sees a map with nothing frozen and
// complains once per embedding; the icon draws and works all the same.
constexpr char kEmbedThawAssertion[] = "gdk_window_thaw_toplevel_updates: assertion";

void dropEmbedThawAssertion(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    // Nothing may be logged from in here: GLib ends the program on a
    // message logged from inside a log handler.
    if (message && std::strstr(message, kEmbedThawAssertion) == message) return;
    g_log_default_handler(domain, level, message, nullptr);
}

bool nameOnBus(GDBusConnection* bus, const char* method, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method,
                                                  std::strcmp(method, "NameHasOwner") == 0 ? g_variant_new("(s)", name)
                                                                                           : nullptr,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return false;
    const VariantPtr owned(reply);
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        return has;
    }
    if (!g_variant_is_of_type(reply, G_VARIANT_TYPE("(as)"))) return false;
    const VariantPtr names(g_variant_get_child_value(reply, 0));
    gsize count = 0;
    const gchar** all = g_variant_get_strv(names.get(), &count);
    bool listed = false;
    for (gsize i = 0; i < count && !listed; ++i) listed = std::strcmp(all[i], name) == 0;
    g_free(all);
    return listed;
}

// True when the accessibility bridge would find a bus to talk to.
bool accessibilityBusReachable() {
    if (g_getenv("AT_SPI_BUS_ADDRESS")) return true;
    GObjectPtr<GDBusConnection> bus = sessionBus();
    if (!bus) return false;
    return nameOnBus(bus.get(), "NameHasOwner", kA11yBusName) ||
           nameOnBus(bus.get(), "ListActivatableNames", kA11yBusName);
}

}  // namespace

void quietenToolkit() {
    const auto criticals = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    g_log_set_handler("Gdk", criticals, dropEmbedThawAssertion, nullptr);
    // Without an accessibility bus the bridge (ours and the web engine's)
    // only warns that it cannot reach one; where a bus exists, screen
    // readers keep working.
    if (!g_getenv("NO_AT_BRIDGE") && !accessibilityBusReachable()) {
        g_info("no accessibility bus: bridge off");
        g_setenv("NO_AT_BRIDGE", "1", TRUE);
    }
}

}  // namespace kit::gtk
