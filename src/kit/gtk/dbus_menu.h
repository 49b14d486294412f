// A popup menu handed to a tray host that draws menus itself: the items are
// exported as a com.canonical.dbusmenu object, the host shows them, and a
// click on one comes back as the same choice our own popup would report.
//
// The items are asked for whenever the host is about to show the menu, so
// the host always shows what the window would pop up at that moment.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/gtk/owners.h"
#include "kit/layout.h"

namespace kit::gtk {

class DbusMenu {
public:
    using Chosen = std::function<void(const std::string& caption)>;
    // Called when the host wants the current items, which come through
    // offer(); false when that also removed this menu.
    using Refresh = std::function<bool()>;

    DbusMenu(GDBusConnection* bus, const char* path, Refresh refresh);
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    bool exported() const { return object_ != 0; }
    // The items the host shows from now on, and where their choice goes.
    void offer(const std::vector<MenuRecord>& items, Chosen chosen);

private:
    enum class Refreshed { Same, Changed, Gone };
    // Asks for the items again.
    Refreshed refresh();
    GVariant* layout(int parent, int depth) const;
    GVariant* itemProperties(int id) const;
    void choose(int id);
    bool known(int id) const;
    static void answerUnknown(GDBusMethodInvocation* invocation, int id);
    static void answerGone(GDBusMethodInvocation* invocation);

    // One handler per method of the menu interface.
    void onGetLayout(GVariant* parameters, GDBusMethodInvocation* invocation);
    void onGetGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation);
    void onGetItemProperty(GVariant* parameters, GDBusMethodInvocation* invocation);
    void onEvent(GVariant* parameters, GDBusMethodInvocation* invocation);
    void onEventGroup(GVariant* parameters, GDBusMethodInvocation* invocation);
    void onAboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation);
    void onAboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation);

    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                   GError**, gpointer self);

    GObjectPtr<GDBusConnection> bus_;
    const std::string path_;
    Refresh refresh_;
    std::vector<MenuRecord> items_;  // item i has the id i + 1; 0 is the root
    Chosen chosen_;
    guint revision_ = 1;
    guint object_ = 0;
    std::string pendingChoice_;
    SourceId report_;
};

}  // namespace kit::gtk
