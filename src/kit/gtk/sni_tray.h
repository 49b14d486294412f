// The tray icon as a StatusNotifierItem on the session bus: an object at
// /StatusNotifierItem under a bus name of its own, registered with the
// desktop's watcher and registered again whenever a new watcher appears.
// Hosts that draw the menu themselves find it under the item's Menu
// property: it holds what the window pops up on a right click (RightRelease).
// Hosts that call ContextMenu get our own popup at their point. Activate and
// the secondary (middle-click) activations all raise LeftRelease.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "kit/gtk/dbus_menu.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/tray.h"

namespace kit::gtk {

class SniTrayIcon final : public TrayIcon {
public:
    // Null when the bus will not give us a name or take the object.
    static std::unique_ptr<SniTrayIcon> create(GDBusConnection* bus, int serial, Operation operation);
    SniTrayIcon(GDBusConnection* bus, std::string busName, Operation operation);
    // Unexports the item and gives up its name, which takes it off the watcher.
    ~SniTrayIcon() override;

    void setImage(const picture::Image& image) override;
    bool takeMenu(const std::vector<MenuRecord>& items, MenuChosen chosen) override;

private:
    bool exportItem();
    void registerWithWatcher();
    GVariant* property(const gchar* name) const;

    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                   GError**, gpointer self);
    static void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
    static void onRegistered(GObject* bus, GAsyncResult* result, gpointer self);

    GObjectPtr<GDBusConnection> bus_;
    const std::string busName_;
    VariantPtr pixmap_;  // a(iiay)
    guint object_ = 0;
    guint watch_ = 0;
    std::unique_ptr<DbusMenu> menu_;
    bool collectingMenu_ = false;
    GObjectPtr<GCancellable> pending_;
    SourceId retry_;
    int retries_ = 0;
};

// The session bus, when the environment names one (never started on demand).
GObjectPtr<GDBusConnection> sessionBus();
// True when a StatusNotifierWatcher owns its name on `bus`.
bool sniWatcherPresent(GDBusConnection* bus);

}  // namespace kit::gtk
