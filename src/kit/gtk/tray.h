// The tray icon of a window: an XEmbed status icon. Kept behind this small
// class so another host protocol can take its place.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "kit/gtk/owners.h"
#include "kit/picture/picture.h"

namespace kit::gtk {

class TrayIcon {
public:
    // Called with the tray operation: 1 left release, 2 left double-click,
    // 3 right release or the context-menu key.
    using Operation = std::function<void(int)>;
    explicit TrayIcon(Operation operation);
    // Removes the icon from the tray.
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Replaces the picture; the icon itself stays the same one.
    void setImage(const picture::Image& image);

private:
    static gboolean onPress(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static gboolean onRelease(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static void onPopupMenu(GtkStatusIcon*, guint, guint, gpointer self);
    void report(int operation) const;

    GObjectPtr<GtkStatusIcon> icon_;
    Operation operation_;
};

// True when an XEmbed tray host owns the tray selection of the screen.
bool trayHostPresent();

}  // namespace kit::gtk
