// kit::Kit on Win32: the window registry, event dispatch, the message loops
// (modal ones nested) and the program-wide services (messages, the shell).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kit/kit.h"
#include "kit/win32/owners.h"

namespace kit::win32 {

class Window;
class Control;

// Private messages of our windows.
inline constexpr UINT kDestroyMessage = WM_APP + 1;  // destroy the window now
inline constexpr UINT kTrayMessage = WM_APP + 2;     // the tray icon's notifications

class Win32Kit final : public Kit {
public:
    Win32Kit();
    ~Win32Kit() override;
    // False when the window classes could not be registered.
    bool ready() const { return ready_; }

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

    void run() override;
    void stop() override;

    // Runs the bound handler; nothing while the window is being built, for a
    // window that is gone, or after stop().
    void dispatch(const Event& event);
    // Destroys a window now (the deferred part of destroyWindow).
    void destroyNow(WindowId window);
    std::shared_ptr<Window> find(WindowId window) const;
    Control* control(ControlRef ref) const;
    bool stopped() const { return stopped_; }
    // The invisible tool window that owns modal windows and windows without
    // a taskbar button.
    HWND owner() const { return owner_.get(); }
    // The message taskbars send when they (re)start, to get icons back.
    UINT taskbarCreatedMessage() const { return taskbarCreated_; }

    // Serves messages until `done` holds, the kit stops or WM_QUIT comes.
    void serve(const std::function<bool()>& done);
    // A press on a window that a modal window (or a message box) disabled:
    // the window that takes the input comes forward, so that it cannot stay
    // buried under the one it blocks.
    void bringModalForward();

private:
    // Key messages for our windows: web views first, then the Esc rule.
    bool preTranslate(MSG& message);
    std::shared_ptr<Window> findByHandle(HWND handle) const;

    bool ready_ = false;
    std::map<WindowId, std::shared_ptr<Window>> windows_;
    WindowId nextId_ = 1;
    std::vector<WindowId> modal_;  // the modal windows open, innermost last
    bool stopped_ = false;
    bool quit_ = false;  // WM_QUIT came: every loop ends
    WindowHandle owner_;
    UINT taskbarCreated_ = 0;
};

}  // namespace kit::win32
