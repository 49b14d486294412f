// What every window kit does the same way: it keeps its windows by id and
// passes each operation to the window or control it names. An id or name
// that finds nothing makes the operation do nothing (a getter gives 0), as
// the kit's contract says; a missing control is noted for developers (in
// the including library's log domain).
//
// `Window` and `Control` are the platform's own classes; the platform's kit
// derives from this and adds what differs: building windows, the loops,
// text crossing into the platform's encoding, the shell.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/debug_log.h"
#include "kit/kit.h"

namespace kit {

template <class Window, class Control>
class WindowTable : public Kit {
public:
    std::shared_ptr<Window> find(WindowId window) const {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second;
    }

    Control* control(ControlRef ref) const {
        auto window = find(ref.window);
        Control* found = window ? window->control(ref.name) : nullptr;
        if (!found) base::debugLog(G_LOG_DOMAIN, "no control " + std::string(ref.name) + " in window " + std::to_string(ref.window));
        return found;
    }

    bool stopped() const { return stopped_; }

    // Runs the bound handler; nothing while the window is being built, for a
    // window that is gone, or after stop().
    void dispatch(const Event& event) {
        if (stopped_) return;
        auto window = find(event.window);
        if (!window || window->building()) return;
        // A copy: the handler may destroy what holds it.
        const Handler handler = window->handlerFor(event.kind, event.control);
        if (!handler) return;
        dispatching_.push_back(event.window);
        handler(event);
        dispatching_.pop_back();
    }

    void destroyWindow(WindowId window) override {
        if (auto w = find(window)) w->scheduleDestroy();
    }
    void setVisible(WindowId window, bool visible) override {
        if (auto w = find(window)) w->setVisible(visible);
    }
    void setWindowState(WindowId window, WindowState state) override {
        if (auto w = find(window)) w->setState(state);
    }
    void setBorder(WindowId window, Border style) override {
        if (auto w = find(window)) w->setBorder(style);
    }
    int windowWidth(WindowId window) override {
        auto w = find(window);
        return w ? w->width() : 0;
    }
    int windowHeight(WindowId window) override {
        auto w = find(window);
        return w ? w->height() : 0;
    }
    void applyRoundCorners(WindowId window, int cornerWidth, int cornerHeight) override {
        if (auto w = find(window)) w->applyRoundCorners(cornerWidth, cornerHeight);
    }

    void setTimerPeriod(ControlRef timer, int milliseconds) override {
        if (Control* c = control(timer)) c->setTimerPeriod(milliseconds);
    }
    int progressPosition(ControlRef bar) override {
        Control* c = control(bar);
        return c ? c->progressPosition() : 0;
    }
    void setProgressPosition(ControlRef bar, int position) override {
        if (Control* c = control(bar)) c->setProgressPosition(position);
    }
    int progressMaximum(ControlRef bar) override {
        Control* c = control(bar);
        return c ? c->progressMaximum() : 0;
    }
    void setPicture(ControlRef pictureBox, const Bytes& bytes) override {
        if (Control* c = control(pictureBox)) c->setPicture(bytes);
    }
    void refresh(ControlRef webView) override {
        if (Control* c = control(webView)) c->refresh();
    }
    void focusWebView(ControlRef webView) override {
        if (Control* c = control(webView)) c->takeFocus();
    }

    // Nothing after stop(): the program is ending, and an icon or menu
    // would outlive it.
    void setTrayIcon(WindowId window, const Bytes& iconFile) override {
        if (stopped_) return;
        if (auto w = find(window)) w->setTrayIcon(iconFile);
    }
    void removeTrayIcon(WindowId window) override {
        if (auto w = find(window)) w->removeTrayIcon();
    }
    void popupTrayMenu(WindowId window, std::string_view menuItem) override {
        if (stopped_) return;
        if (auto w = find(window)) w->popupMenu(menuItem);
    }
    void showTrayNotice(WindowId window, const Text& title, const Text& text) override {
        if (stopped_) return;
        if (auto w = find(window)) w->showTrayNotice(title, text);
    }

protected:
    // A window of that name that is open already is brought forward and
    // stands for the one asked for: each layout is open at most once.
    WindowId presentOpen(std::string_view name) {
        for (const auto& [id, open] : windows_) {
            if (open->name() == name) {
                open->present();
                return id;
            }
        }
        return 0;
    }

    std::map<WindowId, std::shared_ptr<Window>> windows_;
    WindowId nextId_ = 1;
    std::vector<WindowId> dispatching_;  // windows whose handlers run, innermost last
    bool stopped_ = false;
};

}  // namespace kit
