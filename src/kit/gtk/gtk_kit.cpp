#include "kit/gtk/gtk_kit.h"

#include <gtk/gtk.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "base/startup_trace.h"
#include "base/text.h"
#include "kit/gtk/control.h"
#include "kit/gtk/desktop.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/image.h"
#include "kit/gtk/interface_gl.h"
#include "kit/gtk/quiet.h"
#include "kit/gtk/text.h"
#include "kit/gtk/tray.h"
#include "kit/gtk/web_module.h"
#include "kit/gtk/window.h"
#include "kit/rules.h"
#include "resources/resources.h"

namespace kit {

bool openDisplay(int* argc, char*** argv) {
    gdk_set_allowed_backends("x11");
    // The web engine's processes draw for our X windows, so under a Wayland
    // session they must take X too (the user's browser gets the session's
    // own choice back, see openWithDefaultBrowser).
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gtk::quietenToolkit();
    base::tracePhase("accessibility bus probed");
    // WM_CLASS of every window.
    g_set_prgname("lanque-portal");
    gtk::interface_gl::holdBack(gtk::interface_gl::kGdk);
    gtk::interface_gl::holdBack(gtk::interface_gl::kEgl);  // released by the web engine
    const bool opened = gtk_init_check(argc, argv);
    // Programs started from here (a link's application) find GL as usual.
    gtk::interface_gl::release(gtk::interface_gl::kGdk);
    base::tracePhase("display open");
    return opened;
}

std::unique_ptr<Kit> makeGtkKit(std::string cookieFile, KitFailure fail) {
    return std::make_unique<gtk::GtkKit>(std::move(cookieFile), std::move(fail));
}

}  // namespace kit

namespace kit::gtk {

GtkKit::GtkKit(std::string cookieFile, KitFailure fail)
    : theme_(Theme::fromDesktop()), cookieFile_(std::move(cookieFile)), fail_(std::move(fail)) {
    // A theme of the user's own was loaded in full already.
    if (!StandInTheme::inUse()) standIn_.end();
    // Every window and its taskbar button show the program icon.
    if (GObjectPtr<GdkPixbuf> icon = pixbufFromImage(picture::iconImage(resources::builtin("program.ico")))) {
        gtk_window_set_default_icon(icon.get());
    }
}

GtkKit::~GtkKit() {
    stopped_ = true;
    warmUp_.reset();
    fullTheme_.reset();
    // Windows first: their web views go before the engine.
    auto windows = std::move(windows_);
    for (auto& [id, window] : windows) window->tearDown();
    windows.clear();
    web_.reset();
}

const WebPart& GtkKit::webPart() {
    if (webPart_) return *webPart_;
    std::string failure;
    webPart_ = loadWebPart(failure);
    if (!webPart_) {
        // The failure names the file.
        const std::string message = "无法载入网页组件：" + failure;
        // Nothing of the program goes on behind the box (a timer that opens
        // a window with web views would ask for the module again).
        warmUp_.reset();
        auto windows = std::move(windows_);
        for (auto& [id, window] : windows) window->tearDown();
        if (fail_) fail_(*this, message);
        g_error("%s", message.c_str());
    }
    base::tracePhase("web module loaded");
    return *webPart_;
}

WebEngine& GtkKit::web() {
    if (!web_) {
        const WebHost host{
            .trace = [](std::string_view phase, std::string_view detail) { base::tracePhase(phase, detail); },
            .handOver = openWithDesktopHandler,
            .handOverLink = handOverLink,
        };
        web_ = webPart().makeEngine(host, cookieFile_);
        base::tracePhase("web engine made");
    }
    return *web_;
}

void GtkKit::warmUp(std::function<void()> programPart) {
    if (stopped_ || web_) return;
    warmUpWanted_ = true;
    programWarmUp_ = std::move(programPart);
}

void GtkKit::windowDrawn() {
    // Once this paint is out, ahead of the warm-up.
    if (standIn_.standing() && !fullTheme_.active()) fullTheme_.reset(g_idle_add(onFirstPaintShown, this));
    if (!warmUpWanted_) return;
    warmUpWanted_ = false;
    // Idle, after this paint, and one step at a time, so that timers get
    // their turn in between.
    warmUp_.reset(g_idle_add(onWarmUpStep, this));
}

gboolean GtkKit::onWarmUpStep(gpointer self) {
    using Step = void (*)(GtkKit&);
    static constexpr Step kSteps[] = {
        // The web module (WebKitGTK and its libraries), the engine, then its
        // processes, which start while the fonts load here.
        [](GtkKit& kit) { kit.webPart(); },
        [](GtkKit& kit) { kit.web(); },
        [](GtkKit& kit) { kit.web().warmUp(); },
        [](GtkKit& kit) { warmUpFonts(kit.theme()); },
        [](GtkKit& kit) {
            if (auto part = std::exchange(kit.programWarmUp_, nullptr)) part();
        },
    };
    auto& kit = *static_cast<GtkKit*>(self);
    kSteps[kit.warmUpStep_++](kit);
    if (kit.warmUpStep_ < std::size(kSteps)) return G_SOURCE_CONTINUE;
    kit.warmUp_.forget();
    base::tracePhase("warmed up");
    return G_SOURCE_REMOVE;
}

gboolean GtkKit::onFirstPaintShown(gpointer self) {
    auto& kit = *static_cast<GtkKit*>(self);
    kit.fullTheme_.forget();
    kit.useFullTheme();
    return G_SOURCE_REMOVE;
}

void GtkKit::useFullTheme() {
    if (!standIn_.end()) return;
    // From the full theme itself from now on; the colours lent until now
    // were its own.
    theme_ = Theme::fromDesktop();
    for (const auto& [id, window] : windows_) gtk_widget_queue_draw(window->toplevel());
    base::tracePhase("theme in full");
}

GtkWindow* GtkKit::opener() const {
    // The window whose handler is running, else the one the user works in.
    for (auto it = dispatching_.rbegin(); it != dispatching_.rend(); ++it) {
        if (auto w = find(*it); w && gtk_widget_get_visible(w->toplevel())) return GTK_WINDOW(w->toplevel());
    }
    for (const auto& [id, w] : windows_) {
        if (gtk_window_is_active(GTK_WINDOW(w->toplevel()))) return GTK_WINDOW(w->toplevel());
    }
    return nullptr;
}

WindowId GtkKit::openWindow(const WindowLayout& layout, Bindings bindings, bool modal) {
    if (stopped_) return 0;
    if (const WindowId open = presentOpen(layout.window.name)) return open;
    // The stand-in is for a first window without a menu bar: GTK sizes a
    // menu bar by the theme it is built under.
    if (!windows_.empty() || !layout.menu.empty()) useFullTheme();
    const WindowId id = nextId_++;
    auto window = std::make_shared<Window>(*this, id, layout, std::move(bindings), modal);
    windows_.emplace(id, window);
    base::tracePhase(layout.window.name, "building");
    window->build(layout);
    base::tracePhase(layout.window.name, "built");
    if (modal) {
        // Above the window it blocks, so a click there cannot bury it.
        gtk_window_set_transient_for(GTK_WINDOW(window->toplevel()), opener());
        gtk_window_set_modal(GTK_WINDOW(window->toplevel()), TRUE);
    }
    dispatch({.kind = EventKind::Created, .window = id});
    base::tracePhase(layout.window.name, "created event done");
    // The created handler may have destroyed it already.
    if (!find(id) || stopped_) return id;
    window->created();
    window->showFirst();
    base::tracePhase(layout.window.name, "show asked");
    if (modal) {
        MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
        window->setModalLoop(loop.get());
        runLoop(loop.get());
        window->setModalLoop(nullptr);
    }
    return id;
}

void GtkKit::runLoop(GMainLoop* loop) {
    loops_.push_back(loop);
    g_main_loop_run(loop);
    std::erase(loops_, loop);
}

void GtkKit::destroyNow(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    const std::shared_ptr<Window> window = it->second;
    windows_.erase(it);
    window->tearDown();
    if (windows_.empty() && runLoop_) g_main_loop_quit(runLoop_);
}

void GtkKit::setText(ControlRef label, const Text& text) {
    if (Control* c = control(label)) c->setText(base::cp936ToUtf8(text));
}

void GtkKit::navigate(ControlRef webView, const Text& address) {
    if (Control* c = control(webView)) c->navigate(base::cp936ToUtf8(address));
}

void GtkKit::openInBrowser(const Text& address) { openWithDefaultBrowser(base::cp936ToUtf8(address)); }

void GtkKit::showMessage(const Text& text, const Text& title) {
    if (stopped_) return;
    useFullTheme();
    showInformation(base::cp936ToUtf8(text), base::cp936ToUtf8(title));
}

bool GtkKit::trayAvailable() { return trayHostPresent(); }

void GtkKit::run() {
    if (stopped_ || windows_.empty()) return;
    MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    GMainLoop* outer = std::exchange(runLoop_, loop.get());
    runLoop(loop.get());
    runLoop_ = outer;
}

namespace {

InputKind inputKind(const GdkEvent* event) {
    switch (event->type) {
        case GDK_KEY_PRESS: return event->key.keyval == GDK_KEY_Escape ? InputKind::Escape : InputKind::Key;
        case GDK_KEY_RELEASE: return InputKind::Key;
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_MOTION_NOTIFY:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH: return InputKind::Pointer;
        default: return InputKind::None;
    }
}

// What the wait and its thread share; the thread may outlive the wait.
struct Waiting {
    std::function<void()> work;
    std::atomic<bool> done{false};
};

}  // namespace

void GtkKit::onEventWhileWaiting(GdkEvent* event, gpointer self) {
    auto& kit = *static_cast<GtkKit*>(self);
    const InputKind input = inputKind(event);
    const Window* target = nullptr;
    if (input != InputKind::None && event->any.window) {
        GdkWindow* top = gdk_window_get_toplevel(event->any.window);
        for (const auto& [id, w] : kit.windows_) {
            if (gtk_widget_get_window(w->toplevel()) == top) target = w.get();
        }
    }
    switch (waitRoute(input, target != nullptr, target && target->escCloses())) {
        case WaitRoute::Serve: gtk_main_do_event(event); return;
        case WaitRoute::HoldBack: return;
        case WaitRoute::EndWait: kit.waitEnded_ = true; return;
    }
}

bool GtkKit::endWaitOnClose() {
    if (waits_ == 0) return false;
    waitEnded_ = true;
    return true;
}

bool GtkKit::waitFor(std::function<void()> work) {
    if (stopped_) return false;
    auto waiting = std::make_shared<Waiting>();
    waiting->work = std::move(work);
    try {
        std::thread([waiting] {
            waiting->work();
            waiting->done = true;
            g_main_context_wakeup(nullptr);
        }).detach();
    } catch (const std::system_error&) {
        waiting->work();
        return true;
    }
    if (waits_++ == 0) gdk_event_handler_set(onEventWhileWaiting, this, nullptr);
    while (!waiting->done && !waitEnded_ && !stopped_) g_main_context_iteration(nullptr, TRUE);
    const bool done = waiting->done;
    if (--waits_ == 0) {
        // What GTK set at its start: every event to GTK.
        gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
        waitEnded_ = false;
    }
    return done;
}

void GtkKit::stop() {
    stopped_ = true;
    warmUp_.reset();
    fullTheme_.reset();
    for (auto& [id, window] : windows_) window->removeTrayIcon();
    for (GMainLoop* loop : loops_) g_main_loop_quit(loop);
    web_.reset();
}

}  // namespace kit::gtk
