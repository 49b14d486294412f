#include "kit/gtk/web/load_watch.h"

namespace kit::gtk::load_watch {

namespace {

constexpr const char* kAddress = "lanque-load-expected";  // owned string
constexpr const char* kTries = "lanque-load-tries";       // count, as a pointer
constexpr int kMostTries = 3;
// Long enough for the web process that replaces the ended one to start.
constexpr guint kAgainAfterMs = 200;

const char* expected(WebKitWebView* view) { return static_cast<const char*>(g_object_get_data(G_OBJECT(view), kAddress)); }
int tries(WebKitWebView* view) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kTries)); }

gboolean loadAgain(gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    // Sent elsewhere, finished after all, or on its way again meanwhile.
    const char* address = expected(view);
    if (!address || webkit_web_view_is_loading(view)) return G_SOURCE_REMOVE;
    g_object_set_data(G_OBJECT(view), kTries, GINT_TO_POINTER(tries(view) + 1));
    webkit_web_view_load_uri(view, address);
    return G_SOURCE_REMOVE;
}

}  // namespace

void expect(WebKitWebView* view, const char* address) {
    g_object_set_data_full(G_OBJECT(view), kAddress, g_strdup(address), g_free);
    g_object_set_data(G_OBJECT(view), kTries, GINT_TO_POINTER(0));
}

void forget(WebKitWebView* view) { g_object_set_data(G_OBJECT(view), kAddress, nullptr); }

void loadChanged(WebKitWebView* view, WebKitLoadEvent event) {
    // A committed page reloads in a new process by itself; a finished load
    // (a failed one included) was refused, not lost.
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) forget(view);
}

const char* loadingChanged(WebKitWebView* view) {
    const char* address = expected(view);
    if (!address || webkit_web_view_is_loading(view) || tries(view) >= kMostTries) return nullptr;
    // Later, not from inside the engine's signal; the finished event that
    // may follow a failure comes first.
    g_timeout_add_full(G_PRIORITY_DEFAULT, kAgainAfterMs, loadAgain, g_object_ref(view), g_object_unref);
    return address;
}

}  // namespace kit::gtk::load_watch
