// The menu a right click on a page opens: the program's own entries, in
// Chinese, in place of the engine's (no developer tools). The engine does
// what its stock actions do; opening a link goes to the user's browser and
// saving a link or a picture asks where. Built into the web module only.
#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "kit/gtk/web/downloads.h"
#include "kit/gtk/web_part.h"

namespace kit::gtk {

class PageMenu {
public:
    PageMenu(const WebHost& host, Downloads& downloads) : host_(host), downloads_(downloads) {}
    ~PageMenu();
    PageMenu(const PageMenu&) = delete;
    PageMenu& operator=(const PageMenu&) = delete;

    // Gives the view's pages this menu, for as long as both live.
    void attach(GtkWidget* view);

private:
    static gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  gpointer self);
    static void onViewDestroyed(GtkWidget* view, gpointer self);
    static void onOpenInBrowser(GSimpleAction*, GVariant* address, gpointer self);
    static void onSaveAs(GSimpleAction* action, GVariant* address, gpointer self);

    WebHost host_;
    Downloads& downloads_;
    std::vector<GtkWidget*> views_;
};

}  // namespace kit::gtk
