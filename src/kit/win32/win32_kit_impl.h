// kit::Kit on Win32: the window registry, event dispatch, the message loops
// (modal ones nested) and the program-wide services (messages, the shell).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kit/win32/owners.h"
#include "kit/window_table.h"

namespace kit::win32 {

class Window;
class Control;

// Private messages of our windows.
inline constexpr UINT kDestroyMessage = WM_APP + 1;  // destroy the window now
inline constexpr UINT kTrayMessage = WM_APP + 2;     // the tray icon's notifications
inline constexpr UINT kHandOverMessage = WM_APP + 3; // the foreground has moved on: hide now

class Win32Kit final : public WindowTable<Window, Control> {
public:
    Win32Kit();
    ~Win32Kit() override;
    // False when the window classes could not be registered.
    bool ready() const { return ready_; }

    WindowId openWindow(const WindowLayout& layout, Bindings bindings, bool modal) override;

    void setText(ControlRef label, const Text& text) override;
    void navigate(ControlRef webView, const Text& address) override;

    void openInBrowser(const Text& address) override;
    void showMessage(const Text& text, const Text& title) override;

    bool trayAvailable() override;

    bool waitFor(std::function<void()> work) override;
    void run() override;
    void stop() override;

    // Destroys a window now (the deferred part of destroyWindow).
    void destroyNow(WindowId window);
    // A window is asked to close (Esc, WM_CLOSE): true when a wait is
    // running, which then ends instead, as an end asked for.
    bool endWaitOnClose();
    // The invisible tool window that owns modal windows and windows without
    // a taskbar button.
    HWND owner() const { return owner_.get(); }
    // The message taskbars send when they (re)start, to get icons back.
    UINT taskbarCreatedMessage() const { return taskbarCreated_; }

    // True while a window is being opened: built, its created event
    // running, not yet shown.
    bool opening() const { return opening_ > 0; }

    // Serves messages until `done` holds, the kit stops or WM_QUIT comes.
    void serve(const std::function<bool()>& done);
    // A press on a window that a modal window (or a message box) disabled:
    // the window that takes the input comes forward, so that it cannot stay
    // buried under the one it blocks.
    void bringModalForward();

private:
    // Key messages for our windows: web views first, then the Esc rule.
    bool preTranslate(MSG& message);
    // Serves the messages queued now as a wait does: input to our windows
    // held back (kit/rules.h: waitRoute).
    void serveWhileWaiting();
    std::shared_ptr<Window> findByHandle(HWND handle) const;
    // Hides the windows that stayed to hand the foreground over.
    void finishHandOvers();

    bool ready_ = false;
    std::vector<WindowId> modal_;  // the modal windows open, innermost last
    bool quit_ = false;  // WM_QUIT came: every loop ends
    int opening_ = 0;    // windows between build and first show
    int waits_ = 0;           // waitFor calls running
    bool waitEnded_ = false;  // a window was asked to close meanwhile
    WindowHandle owner_;
    UINT taskbarCreated_ = 0;
};

}  // namespace kit::win32
