// kit::Kit on GTK 3: the window registry, event dispatch, modal loops and
// the program-wide services (web engine, theme, messages, the shell).
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <vector>

#include "kit/gtk/gtk_kit.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/stand_in_theme.h"
#include "kit/gtk/theme.h"
#include "kit/gtk/web_part.h"
#include "kit/window_table.h"

namespace kit::gtk {

class Window;
class Control;

class GtkKit final : public WindowTable<Window, Control> {
public:
    GtkKit(std::string cookieFile, KitFailure fail);
    ~GtkKit() override;

    WindowId openWindow(const WindowLayout& layout, Bindings bindings, bool modal) override;

    void setText(ControlRef label, const Text& text) override;
    void navigate(ControlRef webView, const Text& address) override;

    void openInBrowser(const Text& address) override;
    void showMessage(const Text& text, const Text& title) override;

    bool trayAvailable() override;

    void warmUp(std::function<void()> programPart) override;
    bool waitFor(std::function<void()> work) override;
    void run() override;
    void stop() override;

    // Destroys a window now (the deferred part of destroyWindow).
    void destroyNow(WindowId window);
    // A window is asked to close (Esc, the desktop's close): true when a
    // wait is running, which then ends instead, as an end asked for.
    bool endWaitOnClose();
    const Theme& theme() const { return theme_; }
    // The web module, loaded on first use; a module that is missing or does
    // not load ends the program through the kit's failure handler.
    const WebPart& webPart();
    // The program's one web engine, made on first use.
    WebEngine& web();
    // A window has drawn itself.
    void windowDrawn();
    // Ends the stand-in theme: before anything is built that GTK's full
    // theme draws (menus, message boxes, a window beside the first).
    void useFullTheme();

private:
    static gboolean onWarmUpStep(gpointer self);
    // The event handler while waitFor runs: input to our windows held back.
    static void onEventWhileWaiting(GdkEvent* event, gpointer self);
    static gboolean onFirstPaintShown(gpointer self);
    // Runs a nested main loop until it is quit; stop() quits every one.
    void runLoop(GMainLoop* loop);
    // The window a modal window opened now is kept above.
    GtkWindow* opener() const;

    StandInTheme standIn_;  // before the theme is first read
    Theme theme_;
    SourceId fullTheme_;
    std::vector<GMainLoop*> loops_;        // running, innermost last
    GMainLoop* runLoop_ = nullptr;   // the one run() serves
    std::string cookieFile_;
    KitFailure fail_;
    const WebPart* webPart_ = nullptr;  // the module's, loaded for good
    std::unique_ptr<WebEngine> web_;
    bool warmUpWanted_ = false;  // by warmUp, at the next paint
    std::size_t warmUpStep_ = 0;
    SourceId warmUp_;
    std::function<void()> programWarmUp_;
    int waits_ = 0;          // waitFor calls running
    bool waitEnded_ = false; // a window was asked to close meanwhile
};

}  // namespace kit::gtk
