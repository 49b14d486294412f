// The web module's entry point: the engine and the view operations on
// WebKitGTK, for the kit that loads the module (kit/gtk/web_module.h).
#include <webkit2/webkit2.h>

#include "kit/gtk/web/browser_actions.h"
#include "kit/gtk/web/load_watch.h"
#include "kit/gtk/web/web_engine.h"
#include "kit/gtk/web_part.h"

namespace kit::gtk {
namespace {

WebKitWebView* webView(GtkWidget* view) { return WEBKIT_WEB_VIEW(view); }

constexpr WebPart kPart{
    .version = kWebPartVersion,
    .makeEngine = [](const WebHost& host, const std::string& cookieFile) -> std::unique_ptr<WebEngine> {
        return std::make_unique<WebKitEngine>(host, cookieFile);
    },
    .setTextZoom = [](GtkWidget* view, double level) { browser_actions::setLayoutZoom(webView(view), level); },
    .load =
        [](GtkWidget* view, const char* address) {
            load_watch::expect(webView(view), address);
            webkit_web_view_load_uri(webView(view), address);
        },
    .loadHtml =
        [](GtkWidget* view, const char* html) {
            load_watch::forget(webView(view));
            webkit_web_view_load_html(webView(view), html, nullptr);
        },
    .reload =
        [](GtkWidget* view) {
            load_watch::forget(webView(view));
            webkit_web_view_reload(webView(view));
        },
    .loading = [](GtkWidget* view) -> bool { return webkit_web_view_is_loading(webView(view)); },
    .stopLoading =
        [](GtkWidget* view) {
            load_watch::forget(webView(view));
            webkit_web_view_stop_loading(webView(view));
        },
};

}  // namespace
}  // namespace kit::gtk

extern "C" __attribute__((visibility("default"))) const kit::gtk::WebPart* lanque_web_part() {
    return &kit::gtk::kPart;
}
