// kit::Kit on GTK 3: the window registry, event dispatch, modal loops and
// the program-wide services (web engine, theme, messages, the shell).
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <vector>

#include "kit/kit.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/theme.h"

namespace kit::gtk {

class Window;
class Control;
class WebEngine;

class GtkKit final : public Kit {
public:
    explicit GtkKit(std::string cookieFile);
    ~GtkKit() override;

    WindowId openWindow(const WindowLayout& layout, Bindings bindings, bool modal) override;
    void destroyWindow(WindowId window) override;
    void setVisible(WindowId window, bool visible) override;
    void setWindowState(WindowId window, WindowState state) override;
    void setBorder(WindowId window, Border style) override;
    int windowWidth(WindowId window) override;
    int windowHeight(WindowId window) override;
    void applyRoundCorners(WindowId window, int cornerWidth, int cornerHeight) override;

    void setTimerPeriod(ControlRef timer, int milliseconds) override;
    int progressPosition(ControlRef bar) override;
    void setProgressPosition(ControlRef bar, int position) override;
    int progressMaximum(ControlRef bar) override;
    void setPicture(ControlRef pictureBox, const Bytes& bytes) override;
    void setText(ControlRef label, const Text& text) override;
    void navigate(ControlRef webView, const Text& address) override;
    void refresh(ControlRef webView) override;

    void openInBrowser(const Text& address) override;
    void showMessage(const Text& text, const Text& title) override;

    void setTrayIcon(WindowId window, const Bytes& iconFile) override;
    void removeTrayIcon(WindowId window) override;
    void popupTrayMenu(WindowId window, std::string_view menuItem) override;
    bool trayAvailable() override;

    void warmUp() override;
    void run() override;
    void stop() override;

    // Runs the bound handler; nothing while the window is being built, for a
    // window that is gone, or after stop().
    void dispatch(const Event& event);
    // Destroys a window now (the deferred part of destroyWindow).
    void destroyNow(WindowId window);
    std::shared_ptr<Window> find(WindowId window) const;
    Control* control(ControlRef ref) const;
    const Theme& theme() const { return theme_; }
    // The program's one web engine, made on first use.
    WebEngine& web();
    // A window has drawn itself.
    void windowDrawn();
    bool stopped() const { return stopped_; }

private:
    static gboolean onWarmUpStep(gpointer self);
    // Before a window's first show: its web views' pages, for a moment.
    void awaitPages(const Window& window);
    // Runs a nested main loop until it is quit; stop() quits every one.
    void runLoop(GMainLoop* loop);
    // The window a modal window opened now is kept above.
    GtkWindow* opener() const;

    Theme theme_;
    std::map<WindowId, std::shared_ptr<Window>> windows_;
    WindowId nextId_ = 1;
    std::vector<GMainLoop*> loops_;        // running, innermost last
    std::vector<WindowId> dispatching_;    // windows whose handlers run, innermost last
    GMainLoop* runLoop_ = nullptr;   // the one run() serves
    bool stopped_ = false;
    std::string cookieFile_;
    std::unique_ptr<WebEngine> web_;
    bool warmUpWanted_ = false;  // by warmUp, at the next paint
    std::size_t warmUpStep_ = 0;
    SourceId warmUp_;
};

}  // namespace kit::gtk
