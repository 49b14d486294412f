// The program's one web engine: a web context with persistent data (cookies
// in a Netscape text file), views that share one web process, and the
// top-level windows pages open for themselves.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "kit/gtk/owners.h"

namespace kit::gtk {

class WebEngine {
public:
    // Cookies persist to `cookieFile` (none when it is empty).
    explicit WebEngine(const std::string& cookieFile);
    ~WebEngine();
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;

    // A new view (a floating widget), related to the views alive so they
    // share one web process.
    GtkWidget* newView();

private:
    GtkWidget* makeView(WebKitWebView* related);
    static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
    static void onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void onViewDestroyed(GtkWidget* view, gpointer self);
    static void onReadyToShow(WebKitWebView* view, gpointer self);
    static void onClose(WebKitWebView* view, gpointer self);
    static void onPopupDestroyed(GtkWidget* window, gpointer self);

    GObjectPtr<WebKitWebContext> context_;
    std::vector<GtkWidget*> views_;                // alive, in creation order
    std::vector<GObjectPtr<GtkWidget>> popups_;  // windows opened by pages
};

}  // namespace kit::gtk
