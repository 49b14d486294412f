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
    // Starts the web and network processes ahead of the first view, through
    // a view that is never shown and loads only a blank page; the views made
    // later are related to it. Asks no server for anything.
    void warmUp();

private:
    GtkWidget* makeView(WebKitWebView* related);
    static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
    static void onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void onViewDestroyed(GtkWidget* view, gpointer self);
    static void onReadyToShow(WebKitWebView* view, gpointer self);
    static void onClose(WebKitWebView* view, gpointer self);
    static void onPopupDestroyed(GtkWidget* window, gpointer self);

    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<GtkWidget> warm_;                   // the never-shown view, once warmed up
    GObjectPtr<GtkWidget> offscreen_;              // the window it is drawn in
    std::vector<GtkWidget*> views_;                // alive, in creation order
    std::vector<GObjectPtr<GtkWidget>> popups_;  // windows opened by pages
};

}  // namespace kit::gtk
