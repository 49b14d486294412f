// The web views' engine is a module of its own (lanque-web.so, built on
// WebKitGTK), loaded once the first window is on screen: the program itself
// links no WebKitGTK, whose libraries would otherwise be loaded and bound
// before main() runs. The kit sees the module only through this header.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <string_view>

namespace kit::gtk {

// The program's one web engine: persistent data (cookies in a Netscape text
// file), views that share one web process, and the windows pages open.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    // A new view (a floating widget), related to the views alive so they
    // share one web process.
    virtual GtkWidget* newView() = 0;
    // Starts the web and network processes ahead of the first view, through
    // a view that is never shown and loads only a blank page; the views made
    // later are related to it. Asks no server for anything.
    virtual void warmUp() = 0;
};

// What the program lends the module: its start-up trace (kit/startup_trace.h),
// whose clock starts in the program, and the desktop's handlers for the
// schemes pages link to that are not the web's (mailto:, tel:, chat apps).
struct WebHost {
    void (*trace)(std::string_view phase, std::string_view detail) = nullptr;
    // Any absolute address (a saved file's folder too) to its application.
    bool (*handOver)(const std::string& address) = nullptr;
    // A page's link to another program, from `view`: to the application
    // registered for its scheme, at once or after asking the user (`ask`),
    // answered later; nothing when no application is registered.
    void (*handOverLink)(GtkWidget* view, const std::string& address, bool ask) = nullptr;
};

// What the module's entry point hands out. The view operations take views
// the engine made; they need no engine, so a view may outlive it.
struct WebPart {
    int version = 0;  // kWebPartVersion of the module's build
    std::unique_ptr<WebEngine> (*makeEngine)(const WebHost& host, const std::string& cookieFile) = nullptr;
    void (*setTextZoom)(GtkWidget* view, double level) = nullptr;
    void (*load)(GtkWidget* view, const char* address) = nullptr;
    void (*loadHtml)(GtkWidget* view, const char* html) = nullptr;
    void (*reload)(GtkWidget* view) = nullptr;
    bool (*loading)(GtkWidget* view) = nullptr;
    void (*stopLoading)(GtkWidget* view) = nullptr;
};

// Changes with WebPart or WebEngine, so a module left from another build is
// refused rather than called wrongly.
inline constexpr int kWebPartVersion = 3;

// The module's one entry point: `const WebPart* lanque_web_part(void)`.
inline constexpr char kWebPartEntry[] = "lanque_web_part";
using WebPartEntry = const WebPart* (*)();

}  // namespace kit::gtk
