// bench-one-view [--software] URL: the yardstick for the portal's start-up
// and memory. One window holding one web view on URL and nothing else; it
// prints "bench-one-view: ready" once the page has loaded and the window has
// drawn after that, and runs until it is closed or killed. --software draws
// the page without GL compositing (hardware acceleration policy "never"), as
// the portal's views do.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

// The size of the portal's content view, which shows the same page.
constexpr int kWidth = 982;
constexpr int kHeight = 440;

struct Progress {
    GtkWidget* window = nullptr;
    bool loaded = false;
    bool told = false;
};

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& progress = *static_cast<Progress*>(data);
    if (event != WEBKIT_LOAD_FINISHED) return;
    progress.loaded = true;
    // The next frame of the window is the one that shows the loaded page.
    gtk_widget_queue_draw(progress.window);
}

gboolean onDrawn(GtkWidget*, cairo_t*, gpointer data) {
    auto& progress = *static_cast<Progress*>(data);
    if (progress.loaded && !progress.told) {
        progress.told = true;
        std::printf("bench-one-view: ready\n");
        std::fflush(stdout);
    }
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool software = argc == 3 && std::strcmp(argv[1], "--software") == 0;
    if (argc != 2 && !software) {
        std::fprintf(stderr, "usage: bench-one-view [--software] URL\n");
        return 2;
    }
    const char* url = argv[argc - 1];

    Progress progress;
    progress.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(progress.window), "bench-one-view");
    gtk_window_set_default_size(GTK_WINDOW(progress.window), kWidth, kHeight);
    g_signal_connect(progress.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect_after(progress.window, "draw", G_CALLBACK(onDrawn), &progress);

    GtkWidget* view = webkit_web_view_new();
    if (software) {
        g_object_set(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), "hardware-acceleration-policy",
                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    }
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &progress);
    gtk_container_add(GTK_CONTAINER(progress.window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);

    gtk_widget_show_all(progress.window);
    gtk_main();
    return 0;
}
