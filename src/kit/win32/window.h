// One top-level window built from a layout: a popup window with the frame of
// its border code, its controls as child windows stacked by the layout, and
// the window's state, tray icon and menus.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/win32/control.h"
#include "kit/win32/owners.h"

namespace kit::win32 {

class Win32Kit;
class TrayIcon;

// Our windows' class names.
inline constexpr wchar_t kWindowClass[] = L"LanqueWindow";
inline constexpr wchar_t kControlClass[] = L"LanqueControl";

class Window : public std::enable_shared_from_this<Window> {
public:
    Window(Win32Kit& kit, WindowId id, const WindowLayout& layout, Bindings bindings, bool modal);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the window and its controls, hidden; no event is raised
    // meanwhile. False when the system refused the window.
    bool build(const WindowLayout& layout);
    // The first show, by the start position.
    // Its created event has run: tells the controls.
    void created();
    void showFirst();
    // Ends everything the window runs and destroys it.
    void tearDown();
    // Timers, animations and pages stop; the window stays as it is.
    void shutDown();

    Win32Kit& kit() const { return kit_; }
    WindowId id() const { return id_; }
    const std::string& name() const { return name_; }
    HWND handle() const { return handle_.get(); }
    // The display scale the window is drawn at: dots per inch of its
    // monitor (96 at 100 %).
    int dpi() const { return dpi_; }
    // The system's GUI font at the window's scale.
    HFONT guiFont() const;
    bool building() const { return building_; }
    bool dragAnywhere() const { return dragAnywhere_; }
    bool escCloses() const { return escCloses_; }
    // Whether Esc going down now closes the window: where the keyboard is
    // decides (kit/rules.h: escClosesWindow).
    bool escClosesNow() const;
    Control* control(std::string_view name) const;
    // The handler bound to an event of this window or one of its controls.
    Handler handlerFor(EventKind kind, std::string_view control) const;
    // Raises an event of this window through the kit.
    void raise(Event event) const;
    // A timer id of this window's own, for a timer control.
    UINT_PTR newTimerId() { return nextTimerId_++; }

    // Brings an open window forward (restored if minimised).
    void present();
    void scheduleDestroy();
    // The windows this one disabled when it was opened as a modal window.
    void setDisabledWindows(std::vector<WindowId> windows) { disabledWindows_ = std::move(windows); }
    const std::vector<WindowId>& disabledWindows() const { return disabledWindows_; }

    void setVisible(bool visible);
    // Hidden while it holds the foreground and another window of the
    // program is about to show: it stays until that one has taken the
    // activation from it (Windows lets only the foreground's holder hand it
    // on), then hides.
    void finishHandOver();
    void setState(WindowState state);
    void setBorder(Border border);
    int width() const;
    int height() const;
    void applyRoundCorners(int cornerWidth, int cornerHeight);

    void setTrayIcon(const Bytes& iconFile);
    void removeTrayIcon();
    void showTrayNotice(const Text& title, const Text& text);
    void popupMenu(std::string_view item);

    // The window procedure of kWindowClass.
    static LRESULT CALLBACK windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

    // Paints into `dc` (whose origin is the control's top-left corner) what
    // lies beneath a control: the background and the controls under it.
    void paintBeneath(HWND control, HDC dc) const;
    // A control changed its picture: the transparent labels over it show
    // it again.
    void redrawAbove(const Control& changed) const;

    // A key message for this window: offered to its controls (web views).
    bool translateKey(MSG& message);

    // Drag anywhere: a left press on the background or a drag-source
    // control, `capture` being the window that saw it.
    void dragPressed(const std::string& control, HWND capture, POINT screen);
    // True while a press waits to become a move or a click.
    bool dragPending() const { return drag_.has_value(); }
    // The pointer is here: past the drag threshold the window starts to move.
    void dragMotion(POINT screen);
    // Ends a pending press; true when it was a plain click (no move).
    bool dragReleased();
    // Someone else took the mouse: the press is forgotten.
    void dragLost() { drag_.reset(); }

private:
    struct Binding {
        EventKind kind;
        std::string control;
        Handler handler;
    };
    struct PendingDrag {
        std::string control;
        POINT screen{};
    };

    LRESULT handleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    Control* controlByHandle(HWND handle) const;
    void makeMenuBar();
    UINT commandFor(std::string_view caption);
    void centre();
    // Brings the window to the front and activates it; logged, so tests see
    // whether the program held the foreground when it asked.
    void activate();
    // Takes the place and size of the window and its controls at `dpi`.
    void rescale(int dpi, POINT origin);
    RECT outerRect() const;
    void applyState(WindowState state);

    Win32Kit& kit_;
    const WindowId id_;
    const std::string name_;
    std::string title_;
    Border border_;
    bool controlBox_, minimiseBox_, maximiseBox_;
    Colour background_;
    StartPosition startPosition_;
    int left_, top_, width_, height_;
    bool movable_, dragAnywhere_, escCloses_, pagesKeepEsc_, showInTaskbar_, modal_;
    std::vector<MenuRecord> menu_;
    std::vector<std::string> menuCaptions_;  // owners of the menu records' texts
    std::vector<std::string> commands_;      // menu command id - kFirstCommand -> caption
    std::vector<Binding> bindings_;

    bool building_ = false;
    bool tornDown_ = false;
    bool destroyPosted_ = false;
    bool painted_ = false;  // its first paint traced
    WindowHandle handle_;
    int dpi_ = 96;
    FontHandle guiFont_;
    std::optional<SIZE> corners_;  // the round corners asked for, in layout pixels
    bool handingOver_ = false;
    BrushHandle backgroundBrush_;
    std::vector<std::unique_ptr<Control>> controls_;  // layout order: first on top
    UINT_PTR nextTimerId_ = 1;
    std::optional<WindowState> pendingState_;  // set while hidden
    std::optional<PendingDrag> drag_;
    std::vector<WindowId> disabledWindows_;
    std::unique_ptr<TrayIcon> tray_;
};

}  // namespace kit::win32
