// A control on a window: the common part (child window, cursor, mouse
// events, drag anywhere) and the per-kind operations, which do nothing on a
// control of another kind.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "kit/kit.h"

namespace kit::win32 {

class Window;

class Control {
public:
    Control(Window& window, const ControlRecord& record);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    // Null for controls without a window (timers, a web view the system
    // could not make). Child windows go with their top-level window.
    HWND handle() const { return handle_; }

    virtual void setPicture(const Bytes&) {}
    virtual void setText(const std::wstring&) {}
    virtual void setTimerPeriod(int /*milliseconds*/) {}
    virtual int progressPosition() const { return 0; }
    virtual void setProgressPosition(int) {}
    virtual int progressMaximum() const { return 0; }
    virtual void navigate(const std::string& /*utf8*/) {}
    virtual void refresh() {}
    // Web views: the keyboard goes to the page.
    virtual void takeFocus() {}
    // The window's created event has run.
    virtual void windowCreated() {}
    // The window moved to a monitor of another scale: the control takes its
    // place and size at the window's new dpi, and redraws.
    void rescale();
    // The window is going away or the kit stops: end timers, animations and
    // web pages now.
    virtual void shutDown() {}

    // Messages the top-level window receives on the control's behalf; each
    // answers false when the message is not the control's.
    virtual bool timerTick(UINT_PTR /*timerId*/) { return false; }
    virtual void command(WORD /*notification*/) {}
    virtual bool drawItem(const DRAWITEMSTRUCT&) { return false; }
    // A key message while the window is active: true when the control used it.
    virtual bool translateKey(MSG&) { return false; }

protected:
    // How left-button presses reach the control.
    enum class Mouse {
        Own,         // pressed and released events, whatever the window's settings
        DragSource,  // on a drag-anywhere window a press moves the window instead
        Itself,      // the child window handles the mouse itself (web views)
    };
    // A child window of the top-level window at the record's place, visible
    // and enabled as the record says. Null when the system refuses it.
    HWND createChild(const wchar_t* windowClass, DWORD style, DWORD exStyle, const ControlRecord& record);
    // The control's rectangle in the window's client area, at its dpi.
    RECT place() const;
    // Takes the control's child window and, unless the window handles the
    // mouse itself, listens to its messages.
    void adopt(HWND handle, Mouse mouse);

    // Our own window class's controls paint themselves here.
    virtual bool paints() const { return false; }
    virtual void paint(HDC, const RECT& /*client*/) {}
    // Messages of the child window for the kind itself; true when handled,
    // with the result in `result`.
    virtual bool message(UINT, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }
    // Hooks for controls that react to the pointer themselves (buttons).
    virtual void hoverChanged(bool /*hovering*/) {}
    // The window's dpi changed: fonts and pictures are made again for it.
    virtual void scaleChanged() {}

    Window& window() const { return window_; }
    // Repaints the control now.
    void redraw() const;

private:
    static LRESULT CALLBACK subclassProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    LRESULT mouse(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    Window& window_;
    RECT place_{};  // left, top, right, bottom in the layout's pixels
    std::string name_;
    ControlKind kind_;
    Cursor cursor_;
    Mouse mouse_ = Mouse::Itself;
    HWND handle_ = nullptr;
    bool leftDown_ = false;
    bool hovering_ = false;
};

std::unique_ptr<Control> makeLabel(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makePictureBox(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeProgressBar(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeTimer(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeTransparentLabel(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeButton(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeWebView(Window& window, const ControlRecord& record);

std::unique_ptr<Control> makeControl(Window& window, const ControlRecord& record);

}  // namespace kit::win32
