#include "kit/gtk/web/page_window.h"

#include <optional>

#include "kit/gtk/owners.h"
#include "kit/gtk/web/view_window.h"
#include "kit/rules.h"

namespace kit::gtk {

namespace {

// What the taskbar and the window switcher show until the page has a
// title or an address.
constexpr char kProgramTitle[] = "岚鹊淘宝互刷软件";
// The content's size when the page asks for none, as browsers give it.
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;

void showTitle(WebKitWebView* view, GParamSpec*, gpointer) {
    GtkWindow* window = windowOf(GTK_WIDGET(view));
    if (!window) return;
    const char* title = webkit_web_view_get_title(view);
    if (!title || !*title) title = webkit_web_view_get_uri(view);
    if (!title || !*title) title = kProgramTitle;
    gtk_window_set_title(window, title);
}

// The opener's window on screen, frame included, and the work area of its
// monitor; without an opener on screen, the primary monitor's.
struct Surroundings {
    Rect opener, work;
};
Surroundings surroundings(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GtkWindow* parent = gtk_window_get_transient_for(window);
    GdkWindow* shown = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
    GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle work{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_workarea(monitor, &work);
    GdkRectangle opener = work;
    if (shown && gdk_window_is_visible(shown)) gdk_window_get_frame_extents(shown, &opener);
    return {{opener.x, opener.y, opener.width, opener.height}, {work.x, work.y, work.width, work.height}};
}

void showWhenReady(WebKitWebView* view, gpointer) {
    GtkWindow* window = windowOf(GTK_WIDGET(view));
    if (!window) return;
    // CSS pixels are the desktop's own here: GTK scales both alike.
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    PageWindowAsk ask{.width = asked.width > 0 ? asked.width : kDefaultWidth,
                      .height = asked.height > 0 ? asked.height : kDefaultHeight};
    // The engine gives 0, 0 for a page that names no place.
    if (asked.x != 0 || asked.y != 0) {
        ask.left = asked.x;
        ask.top = asked.y;
    }
    const Surroundings around = surroundings(window);
    const Rect box = pageWindowBox(ask, around.opener, around.work);
    gtk_window_resize(window, box.width, box.height);
    gtk_window_move(window, box.left, box.top);
    gtk_widget_show_all(GTK_WIDGET(window));
}

void closeWindow(WebKitWebView* view, gpointer) {
    // The page closed its window (window.close()).
    if (GtkWindow* window = windowOf(GTK_WIDGET(view))) gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

GtkWidget* makePageWindow(GtkWidget* view, WebKitWebView* opener) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(window), "web-popup");
    gtk_window_set_default_size(GTK_WINDOW(window), kDefaultWidth, kDefaultHeight);
    gtk_window_set_title(GTK_WINDOW(window), kProgramTitle);
    if (GtkWindow* top = windowOf(GTK_WIDGET(opener))) {
        gtk_window_set_transient_for(GTK_WINDOW(window), top);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
    }
    // After the transient parent: being its child puts a window in the
    // parent's group, and that group's modal window would hold it.
    auto group = GObjectPtr<GtkWindowGroup>::take(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), GTK_WINDOW(window));
    gtk_container_add(GTK_CONTAINER(window), view);
    // Looked up from the view each time: nothing to outlive.
    g_signal_connect(view, "notify::title", G_CALLBACK(showTitle), nullptr);
    g_signal_connect(view, "notify::uri", G_CALLBACK(showTitle), nullptr);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(showWhenReady), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(closeWindow), nullptr);
    return window;
}

}  // namespace kit::gtk
