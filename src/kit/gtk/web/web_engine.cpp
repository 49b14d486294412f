#include "kit/gtk/web/web_engine.h"

#include <algorithm>
#include <string>

#include "base/address.h"
#include "kit/gtk/interface_gl.h"
#include "kit/gtk/web/browser_actions.h"
#include "kit/gtk/web/drops.h"
#include "kit/gtk/web/load_watch.h"
#include "kit/gtk/web/page_window.h"
#include "kit/gtk/web/paste.h"
#include "kit/gtk/web/scroll_bars.h"
#include "kit/gtk/web/web_sandbox.h"

namespace kit::gtk {

namespace {

std::string userFolder(const char* base) { return std::string(base) + "/lanque-portal"; }

gboolean redrawLater(gpointer view) {
    gtk_widget_queue_draw(GTK_WIDGET(view));
    return G_SOURCE_REMOVE;
}

}  // namespace

// Drawn through GTK, a view whose page finished while the window was still
// being shown sometimes keeps its first, empty paint, and on a busy machine
// its rendered page can arrive after the first extra paint; so ask again a
// little later too. Each timeout holds its own reference to the view.
void WebKitEngine::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    load_watch::loadChanged(view, event);
    if (event != WEBKIT_LOAD_FINISHED) return;
    static_cast<WebKitEngine*>(self)->trace("page loaded",
                                            webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "");
    gtk_widget_queue_draw(GTK_WIDGET(view));
    for (guint delayMs : {300u, 1000u, 3000u}) {
        g_timeout_add_full(G_PRIORITY_DEFAULT, delayMs, redrawLater, g_object_ref(view), g_object_unref);
    }
}

void WebKitEngine::onLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
    if (const char* lost = load_watch::loadingChanged(view)) {
        g_debug("the web process ended under the load of %s; loading it again", lost);
        static_cast<WebKitEngine*>(self)->trace("page load lost", lost);
    }
}

void WebKitEngine::trace(std::string_view phase, std::string_view detail) const {
    if (host_.trace) host_.trace(phase, detail);
}

WebKitEngine::WebKitEngine(const WebHost& host, const std::string& cookieFile) : host_(host) {
    trace("web engine making");
    scroll_bars::useClassic();
    const std::string data = userFolder(g_get_user_data_dir());
    const std::string cache = userFolder(g_get_user_cache_dir());
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::take(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    context_ = GObjectPtr<WebKitWebContext>::take(webkit_web_context_new_with_website_data_manager(manager.get()));
    // The context has looked for its display; its web process needs GL.
    interface_gl::release(interface_gl::kEgl);
    trace("web context made");
    // Pages come from the network: their process runs sandboxed wherever the
    // sandbox can start (before the first web process, or never).
    if (webSandboxUsable()) webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
    trace("web sandbox probed");
    downloads_ = std::make_unique<Downloads>(context_.get(), host_);
    pageMenu_ = std::make_unique<PageMenu>(host_, *downloads_);

    // Cookies go to the Netscape text file the program's own downloads read.
    if (cookieFile.empty()) return;
    GCharPtr folder(g_path_get_dirname(cookieFile.c_str()));
    g_mkdir_with_parents(folder.get(), 0700);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                                 cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
}

WebKitEngine::~WebKitEngine() {
    pageMenu_.reset();
    downloads_.reset();
    if (offscreen_) gtk_widget_destroy(offscreen_.get());
    for (GtkWidget* view : views_) g_signal_handlers_disconnect_by_data(view, this);
    for (auto& popup : popups_) {
        g_signal_handlers_disconnect_by_data(popup.get(), this);
        gtk_widget_destroy(popup.get());
    }
}

GtkWidget* WebKitEngine::newView() { return makeView(views_.empty() ? nullptr : WEBKIT_WEB_VIEW(views_.front())); }

void WebKitEngine::warmUp() {
    if (warm_ || !views_.empty()) return;
    warm_ = GObjectPtr<GtkWidget>::retain(makeView(nullptr));
    trace("web engine's first view made");
    // Drawn off screen, so that the engine's drawing and accessibility
    // start for it too.
    offscreen_ = GObjectPtr<GtkWidget>::retain(gtk_offscreen_window_new());
    gtk_window_set_default_size(GTK_WINDOW(offscreen_.get()), 16, 16);
    gtk_container_add(GTK_CONTAINER(offscreen_.get()), warm_.get());
    gtk_widget_show_all(offscreen_.get());
    // A line of text, written here, starts its process and has it lay out
    // text, so that it finds its fonts now too; no server is asked. Not a
    // script: its result would need a script engine in this process too
    // (some 3 MiB), which nothing else here asks for.
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(warm_.get()), "Aa 岚鹊", nullptr);
    trace("web engine warming up");
}

GtkWidget* WebKitEngine::makeView(WebKitWebView* related) {
    GtkWidget* view = nullptr;
    if (related) {
        view = webkit_web_view_new_with_related_view(related);
    } else {
        view = webkit_web_view_new_with_context(context_.get());
        // Related views share these settings.
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
        // Composited (GL) drawing paints a view over the overlapping siblings
        // that stand above it in the layout; drawing through GTK keeps the
        // layout's stacking, and the views here are small, static pages.
        // Zoom scales the whole page, as a browser's does, so that a page
        // laid out to fixed sizes keeps its proportions.
        g_object_set(settings, "javascript-can-open-windows-automatically", TRUE, "zoom-text-only", FALSE,
                     "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    }
    views_.push_back(view);
    g_signal_connect(view, "destroy", G_CALLBACK(onViewDestroyed), this);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onTerminated), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view, "notify::is-loading", G_CALLBACK(onLoadingChanged), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    browser_actions::attach(WEBKIT_WEB_VIEW(view));
    drops::accept(WEBKIT_WEB_VIEW(view));
    paste::serve(WEBKIT_WEB_VIEW(view));
    pageMenu_->attach(view);
    return view;
}

// Pages reach the web through the engine; a link to mail, chat or a phone
// goes to the desktop's application for it instead of an error page (a
// page's own, after the user agreed), and a
// response the engine cannot show is saved rather than dropped.
gboolean WebKitEngine::onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            static_cast<WebKitEngine*>(self)->decideNavigation(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                return FALSE;  // shown, unless sent as an attachment (the engine saves those)
            webkit_policy_decision_download(decision);
            return TRUE;
        default: return FALSE;
    }
}

void WebKitEngine::decideNavigation(WebKitWebView* view, WebKitNavigationPolicyDecision* decision) const {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view uri = address ? address : "";
    // A page may not start programs on its own, as it loads or from a
    // timer, without the user agreeing; a click of theirs is enough.
    const bool clicked = webkit_navigation_action_is_user_gesture(action);
    switch (base::handOverStep(base::pageNavigation(uri), clicked)) {
        case base::HandOverStep::Load: webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision)); return;
        case base::HandOverStep::Refuse: g_debug("a page's navigation to %s refused", address); break;
        case base::HandOverStep::HandOverNow:
        case base::HandOverStep::Ask:
            g_debug("%s for the desktop (%s)", address, clicked ? "clicked" : "the page's own: asking");
            if (host_.handOverLink) host_.handOverLink(GTK_WIDGET(view), std::string(uri), !clicked);
            break;
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
}

void WebKitEngine::onViewDestroyed(GtkWidget* view, gpointer self) {
    auto& engine = *static_cast<WebKitEngine*>(self);
    // A load lost just before is not started again in a view that is gone.
    load_watch::forget(WEBKIT_WEB_VIEW(view));
    g_signal_handlers_disconnect_by_data(view, self);
    std::erase(engine.views_, view);
}

void WebKitEngine::onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    // The shared web process went down and took every view with it; each
    // view loads its page again in a new one.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* uri = webkit_web_view_get_uri(view);
    g_debug("web process ended (%d); reloading %s", static_cast<int>(reason), uri ? uri : "");
    webkit_web_view_reload(view);
}

GtkWidget* WebKitEngine::onCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
    auto& engine = *static_cast<WebKitEngine*>(self);
    // The page's new window is one of ours, not the user's browser.
    GtkWidget* popup = engine.makeView(view);
    auto window = GObjectPtr<GtkWidget>::retain(makePageWindow(popup, view));
    g_signal_connect(window.get(), "destroy", G_CALLBACK(onPopupDestroyed), self);
    engine.popups_.push_back(std::move(window));
    return popup;
}

void WebKitEngine::onPopupDestroyed(GtkWidget* window, gpointer self) {
    auto& engine = *static_cast<WebKitEngine*>(self);
    std::erase_if(engine.popups_, [window](const GObjectPtr<GtkWidget>& p) { return p.get() == window; });
}

}  // namespace kit::gtk
