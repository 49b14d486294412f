// The tray icon as an XEmbed status icon, for hosts that own the X tray
// selection.
#pragma once

#include <gtk/gtk.h>

#include "kit/gtk/owners.h"
#include "kit/gtk/tray.h"

namespace kit::gtk {

class XEmbedTrayIcon final : public TrayIcon {
public:
    explicit XEmbedTrayIcon(Operation operation) : TrayIcon(std::move(operation)) {}
    ~XEmbedTrayIcon() override;

    void setImage(const picture::Image& image) override;

private:
    static gboolean onPress(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static gboolean onRelease(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static void onPopupMenu(GtkStatusIcon*, guint, guint, gpointer self);

    GObjectPtr<GtkStatusIcon> icon_;
};

// True when an XEmbed tray host owns the tray selection of the screen.
bool xembedHostPresent();

}  // namespace kit::gtk
