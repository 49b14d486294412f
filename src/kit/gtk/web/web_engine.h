// The web engine on WebKitGTK: a web context with persistent data (cookies
// in a Netscape text file), views that share one web process, and the
// top-level windows pages open for themselves. Built into the web module only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/gtk/owners.h"
#include "kit/gtk/web/downloads.h"
#include "kit/gtk/web/page_menu.h"
#include "kit/gtk/web_part.h"

namespace kit::gtk {

class WebKitEngine final : public WebEngine {
public:
    // Cookies persist to `cookieFile` (none when it is empty).
    WebKitEngine(const WebHost& host, const std::string& cookieFile);
    ~WebKitEngine() override;
    WebKitEngine(const WebKitEngine&) = delete;
    WebKitEngine& operator=(const WebKitEngine&) = delete;

    GtkWidget* newView() override;
    void warmUp() override;

private:
    GtkWidget* makeView(WebKitWebView* related);
    static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
    static void onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void onViewDestroyed(GtkWidget* view, gpointer self);
    static void onPopupDestroyed(GtkWidget* window, gpointer self);

    void trace(std::string_view phase, std::string_view detail = {}) const;
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void onLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer self);
    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    void decideNavigation(WebKitWebView* view, WebKitNavigationPolicyDecision* decision) const;

    WebHost host_;
    GObjectPtr<WebKitWebContext> context_;
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<PageMenu> pageMenu_;  // uses downloads_
    GObjectPtr<GtkWidget> warm_;                   // the never-shown view, once warmed up
    GObjectPtr<GtkWidget> offscreen_;              // the window it is drawn in
    std::vector<GtkWidget*> views_;                // alive, in creation order
    std::vector<GObjectPtr<GtkWidget>> popups_;  // windows opened by pages
};

}  // namespace kit::gtk
