/*
 * Chooses the tray host for a new icon and passes an icon's events to its operation.
 * StatusNotifierItem is tried first; XEmbed follows when there is no bus or watcher, or when the
 * item cannot be created.
 */
#include "kit/gtk/tray.h"

#include "kit/gtk/sni_tray.h"
#include "kit/gtk/xembed_tray.h"

namespace kit::gtk {

bool TrayIcon::report(TrayEvent event, std::optional<ScreenPoint> menuPoint) {
    // The handler may remove this icon: call a copy, and forget the point
    // only while the icon still exists.
    const Operation operation_copy = operation_;
    // Holds no ownership, so it expires as soon as the icon's destructor releases alive_; after
    // that no member may be touched.
    const std::weak_ptr<bool> alive = alive_;
    menuPoint_ = menuPoint;
    operation_copy(event);
    if (alive.expired()) return false;
    menuPoint_.reset();
    return true;
}

std::unique_ptr<TrayIcon> makeTrayIcon(int serial, TrayIcon::Operation operation) {
    if (GObjectPtr<GDBusConnection> bus = sessionBus(); bus && sniWatcherPresent(bus.get())) {
        // The operation is passed by copy, as the XEmbed icon below still needs it if this fails.
        if (auto icon = SniTrayIcon::create(bus.get(), serial, operation)) {
            g_debug("tray icon: StatusNotifierItem");
            return icon;
        }
    }
    if (xembedHostPresent()) {
        g_debug("tray icon: XEmbed");
        return std::make_unique<XEmbedTrayIcon>(std::move(operation));
    }
    g_debug("no tray host");
    return nullptr;
}

bool trayHostPresent() {
    if (xembedHostPresent()) return true;
    GObjectPtr<GDBusConnection> bus = sessionBus();
    return sniWatcherPresent(bus.get());
}

}  // namespace kit::gtk
