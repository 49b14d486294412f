// A window kit without a display: keeps windows and controls as plain data,
// records every operation in order, and lets a test raise events. A layout
// that repeats a control name, a binding or an operation that names a control
// its window does not have, fails the test.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace testing_kit {

struct ControlState {
    kit::ControlRecord record = {};
    std::string text = {};   // CP936
    kit::Bytes picture = {};
    int position = 0;
    int period = 0;
    std::string address = {};  // last navigation
    int reloads = 0;
};

struct WindowState {
    kit::WindowLayout layout;
    kit::Bindings bindings;
    bool modal = false;
    bool visible = false;
    bool destroyPending = false;
    kit::WindowState state = kit::WindowState::Normal;
    kit::Border border = kit::Border::None;
    bool hasTray = false;
    std::map<std::string, ControlState, std::less<>> controls;
};

class RecordingKit : public kit::Kit {
public:
    // Operations in order, e.g. "navigate(MainWindow.超文本浏览框2, http://x/)".
    std::vector<std::string> log;
    // Runs while a modal window is open, in place of the nested loop; keyed by
    // layout name. Without one the modal call returns with the window open.
    std::map<std::string, std::function<void(kit::WindowId)>, std::less<>> duringModal;
    bool trayHost = true;

    // Raises an event the way the desktop would, then serves pending destroys.
    void raise(kit::Event event);
    void raise(kit::WindowId window, kit::EventKind kind, std::string control = {},
               kit::TrayEvent tray = kit::TrayEvent::None);
    kit::WindowId find(std::string_view layoutName) const;
    WindowState* window(kit::WindowId id);
    ControlState* control(kit::WindowId id, std::string_view name);
    int openCount(std::string_view layoutName) const;
    int trayIconCount() const;
    // Entries of `log` that start with `prefix`.
    std::vector<std::string> logged(std::string_view prefix) const;

    kit::WindowId openWindow(const kit::WindowLayout& layout, kit::Bindings bindings, bool modal) override;
    void destroyWindow(kit::WindowId window) override;
    void setVisible(kit::WindowId window, bool visible) override;
    void setWindowState(kit::WindowId window, kit::WindowState state) override;
    void setBorder(kit::WindowId window, kit::Border border) override;
    int windowWidth(kit::WindowId window) override;
    int windowHeight(kit::WindowId window) override;
    void applyRoundCorners(kit::WindowId window, int cornerWidth, int cornerHeight) override;
    void setTimerPeriod(kit::ControlRef timer, int milliseconds) override;
    int progressPosition(kit::ControlRef bar) override;
    void setProgressPosition(kit::ControlRef bar, int position) override;
    int progressMaximum(kit::ControlRef bar) override;
    void setPicture(kit::ControlRef pictureBox, const kit::Bytes& bytes) override;
    void setText(kit::ControlRef label, const kit::Text& text) override;
    void navigate(kit::ControlRef webView, const kit::Text& address) override;
    void refresh(kit::ControlRef webView) override;
    void focusWebView(kit::ControlRef webView) override;
    void openInBrowser(const kit::Text& address) override;
    void showMessage(const kit::Text& text, const kit::Text& title) override;
    void setTrayIcon(kit::WindowId window, const kit::Bytes& iconFile) override;
    void removeTrayIcon(kit::WindowId window) override;
    void popupTrayMenu(kit::WindowId window, std::string_view menuItem) override;
    void showTrayNotice(kit::WindowId window, const kit::Text& title, const kit::Text& text) override;
    bool trayAvailable() override { return trayHost; }
    void warmUp(std::function<void()>) override { record("warmUp()"); }
    // Runs `work` inline, then `duringWait` (events the desktop raises while
    // the thread waits); answers false when `endDuringWait` is set, as a
    // window asked to close meanwhile would. Not logged.
    bool waitFor(std::function<void()> work) override;
    void run() override;
    void stop() override;

    bool stopped = false;
    bool waiting = false;  // inside waitFor
    int waits = 0;
    std::function<void()> duringWait;
    bool endDuringWait = false;

private:
    void record(std::string entry) { log.push_back(std::move(entry)); }
    std::string nameOf(kit::ControlRef ref) const;
    // The control an operation names; a failure when its window lacks it.
    ControlState* named(kit::ControlRef ref);
    void destroyPending();
    std::map<kit::WindowId, WindowState> windows_;
    kit::WindowId next_ = 1;
    int handlerDepth_ = 0;
};

}  // namespace testing_kit
