#include "kit/gtk/web/browser_actions.h"

#include <cmath>
#include <cstdlib>

#include "kit/gtk/owners.h"
#include "kit/gtk/web/browser_keys.h"
#include "kit/gtk/web/find_bar.h"
#include "kit/gtk/web/load_watch.h"
#include "kit/gtk/web/view_window.h"

namespace kit::gtk::browser_actions {

namespace {

constexpr char kLayoutZoom[] = "lanque-layout-zoom";  // thousandths
constexpr char kScrolled[] = "lanque-zoom-scrolled";  // Ctrl + scrolling not zoomed yet

double layoutZoom(WebKitWebView* view) {
    const auto stored = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kLayoutZoom));
    return stored ? stored / 1000.0 : 1.0;
}

void print(WebKitWebView* view) {
    // The desktop's print dialog, owned by the view's window; it returns
    // once the dialog is closed.
    auto operation = GObjectPtr<WebKitPrintOperation>::take(webkit_print_operation_new(view));
    webkit_print_operation_run_dialog(operation.get(), windowOf(GTK_WIDGET(view)));
}

bool act(WebKitWebView* view, BrowserKey key) {
    switch (key) {
        case BrowserKey::None: return false;
        case BrowserKey::Find: find_bar::open(view); return true;
        case BrowserKey::FindNext: find_bar::step(view, true); return true;
        case BrowserKey::FindPrevious: find_bar::step(view, false); return true;
        // The level belongs to the view and stays across its navigations.
        case BrowserKey::ZoomIn:
        case BrowserKey::ZoomOut:
            webkit_web_view_set_zoom_level(
                view, nextZoom(webkit_web_view_get_zoom_level(view), key == BrowserKey::ZoomIn));
            return true;
        case BrowserKey::ZoomReset: webkit_web_view_set_zoom_level(view, layoutZoom(view)); return true;
        case BrowserKey::Back:
            if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
            return true;
        case BrowserKey::Forward:
            if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
            return true;
        case BrowserKey::Print: print(view); return true;
        case BrowserKey::Reload:
            load_watch::forget(view);
            webkit_web_view_reload(view);
            return true;
    }
    return false;
}

gboolean onKeyPress(GtkWidget* view, GdkEventKey* key, gpointer) {
    return act(WEBKIT_WEB_VIEW(view), browserKey(key->keyval, GdkModifierType(key->state)));
}

gboolean onButtonPress(GtkWidget* view, GdkEventButton* button, gpointer) {
    if (button->type != GDK_BUTTON_PRESS) return FALSE;
    return act(WEBKIT_WEB_VIEW(view), browserButton(button->button));
}

gboolean onScroll(GtkWidget* view, GdkEventScroll* scroll, gpointer) {
    if ((scroll->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
    double dy = 0;
    if (scroll->direction == GDK_SCROLL_UP) dy = -1;
    if (scroll->direction == GDK_SCROLL_DOWN) dy = 1;
    if (scroll->direction == GDK_SCROLL_SMOOTH) {
        gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(scroll), nullptr, &dy);
    }
    // Sideways: the page's.
    if (dy == 0) return FALSE;
    // A touchpad scrolls in small parts: a step once they add up to a
    // wheel's notch (thousandths, kept on the view).
    const int notch =
        GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kScrolled)) + static_cast<int>(std::lround(dy * 1000));
    const bool step = std::abs(notch) >= 1000;
    g_object_set_data(G_OBJECT(view), kScrolled, GINT_TO_POINTER(step ? 0 : notch));
    if (step) act(WEBKIT_WEB_VIEW(view), notch < 0 ? BrowserKey::ZoomIn : BrowserKey::ZoomOut);
    return TRUE;
}

}  // namespace

void attach(WebKitWebView* view) {
    g_signal_connect(view, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
    g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), nullptr);
    g_signal_connect(view, "scroll-event", G_CALLBACK(onScroll), nullptr);
}

void setLayoutZoom(WebKitWebView* view, double level) {
    g_object_set_data(G_OBJECT(view), kLayoutZoom, GUINT_TO_POINTER(static_cast<guint>(std::lround(level * 1000))));
    webkit_web_view_set_zoom_level(view, level);
}

}  // namespace kit::gtk::browser_actions
