// The window kit: what window code may ask of the desktop.
//
// Window code never sees a toolkit type. It opens windows from layouts, binds
// handlers to events through a table, and changes single properties through
// the operations below. Missing things are quiet: an operation on a window or
// control that does not exist does nothing and a query on one answers 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/layout.h"

namespace kit {

using Text = std::string;                 // CP936 bytes
using Bytes = std::vector<std::uint8_t>;  // downloaded or built-in bytes
using WindowId = int;                     // 0 is no window

enum class EventKind { Created, Tray, LeftPressed, LeftReleased, Clicked, MenuSelected, TimerTick };

// The short name tools print for a kind of event.
constexpr std::string_view eventKindName(EventKind kind) {
    switch (kind) {
        case EventKind::Created: return "created";
        case EventKind::Tray: return "tray";
        case EventKind::LeftPressed: return "pressed";
        case EventKind::LeftReleased: return "released";
        case EventKind::Clicked: return "clicked";
        case EventKind::MenuSelected: return "menu";
        case EventKind::TimerTick: return "tick";
    }
    return "?";
}

// Key-state mask of mouse events.
inline constexpr int kCtrl = 1, kShift = 2, kAlt = 4;

struct Event {
    EventKind kind = EventKind::Created;
    WindowId window = 0;
    std::string control = {};  // control name, or menu caption; empty for window events
    int x = 0, y = 0;     // client coordinates of the control
    int keys = 0;         // kCtrl | kShift | kAlt
    TrayEvent tray = TrayEvent::None;
};

using Handler = std::function<void(const Event&)>;

struct Binding {
    EventKind kind = EventKind::Created;
    std::string_view control = {};  // empty: the window itself
    Handler handler = {};
};
using Bindings = std::vector<Binding>;

// The handler bound to events of this kind from this control (empty for the
// window itself); an empty handler when none is. Kits keep their own copies
// of the bindings, with the names owned.
template <class BindingList>
Handler boundHandler(const BindingList& bindings, EventKind kind, std::string_view control) {
    for (const auto& b : bindings) {
        if (b.kind == kind && b.control == control) return b.handler;
    }
    return {};
}

struct ControlRef {
    WindowId window = 0;
    std::string_view name = {};
};

class Kit {
public:
    virtual ~Kit() = default;

    // Builds the window hidden, raises Created, then shows it by its start
    // position; its web views load their initial addresses after Created,
    // those the handler has not sent elsewhere. Modal: disables the program's other windows and returns only
    // when this one has been destroyed. A window whose layout name is already
    // open is brought forward instead and the call returns at once.
    virtual WindowId openWindow(const WindowLayout& layout, Bindings bindings, bool modal) = 0;
    // Destroyed once the current handler has returned.
    virtual void destroyWindow(WindowId window) = 0;
    virtual void setVisible(WindowId window, bool visible) = 0;
    // Acts while the window is visible; a hidden window only remembers it.
    virtual void setWindowState(WindowId window, WindowState state) = 0;
    // The outer rectangle keeps its place and size.
    virtual void setBorder(WindowId window, Border border) = 0;
    virtual int windowWidth(WindowId window) = 0;
    virtual int windowHeight(WindowId window) = 0;
    virtual void applyRoundCorners(WindowId window, int cornerWidth, int cornerHeight) = 0;

    virtual void setTimerPeriod(ControlRef timer, int milliseconds) = 0;
    virtual int progressPosition(ControlRef bar) = 0;
    virtual void setProgressPosition(ControlRef bar, int position) = 0;
    virtual int progressMaximum(ControlRef bar) = 0;
    virtual void setPicture(ControlRef pictureBox, const Bytes& bytes) = 0;
    virtual void setText(ControlRef label, const Text& text) = 0;
    virtual void navigate(ControlRef webView, const Text& address) = 0;
    virtual void refresh(ControlRef webView) = 0;
    // Gives the web view the keyboard, so typing reaches the field its page
    // has focused; nothing when the view is disabled or hidden.
    virtual void focusWebView(ControlRef webView) = 0;

    // Web addresses only (kit/address.h: http, https, or no scheme, which
    // goes as http); anything else is ignored.
    virtual void openInBrowser(const Text& address) = 0;
    virtual void showMessage(const Text& text, const Text& title) = 0;

    virtual void setTrayIcon(WindowId window, const Bytes& iconFile) = 0;
    virtual void removeTrayIcon(WindowId window) = 0;
    virtual void popupTrayMenu(WindowId window, std::string_view menuItem) = 0;
    // A short notification from the window's tray icon (a balloon, or the
    // desktop's notification service); nothing when the window has no icon
    // or the desktop has nowhere to show one.
    virtual void showTrayNotice(WindowId window, const Text& title, const Text& text) = 0;
    // False when the desktop has nowhere to show a tray icon.
    virtual bool trayAvailable() = 0;

    // Readies in the background what windows opened later need (the web
    // engine and its processes, the fonts), once the windows open now have
    // been drawn, and then runs `programPart`, the program's own readying.
    // Loads no page and asks no server for anything. A kit with nothing worth
    // readying does nothing, not even the program's part.
    virtual void warmUp(std::function<void()> programPart) { (void)programPart; }
    // Runs `work` on a thread of its own and meanwhile goes on serving the
    // program on this one: paints, timers, tray events, the desktop's pings,
    // calls from other programs. Only input to the program's windows is held
    // back. True once `work` has ended; false at once when the user asks a
    // window to close meanwhile (Esc, the desktop's close) or the kit stops:
    // `work` is then abandoned and must own what it touches. A kit that
    // cannot start a thread runs `work` here.
    virtual bool waitFor(std::function<void()> work) = 0;
    // Serves events until no window is left open or stop() is called.
    virtual void run() = 0;
    // No more events from here on; platform services are released.
    virtual void stop() = 0;
};

}  // namespace kit
