#include "kit/win32/control.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "base/wide_win32.h"
#include "kit/win32/rules.h"
#include "kit/win32/text.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {
constexpr UINT_PTR kSubclassId = 1;
}

Control::Control(Window& window, const ControlRecord& record)
    : window_(window),
      place_{record.left, record.top, record.left + std::max(record.width, 0), record.top + std::max(record.height, 0)},
      name_(record.name),
      kind_(record.kind),
      cursor_(record.cursor) {}

Control::~Control() {
    if (handle_ && mouse_ != Mouse::Itself) RemoveWindowSubclass(handle_, subclassProc, kSubclassId);
}

HWND Control::createChild(const wchar_t* windowClass, DWORD style, DWORD exStyle, const ControlRecord& record) {
    // Siblings clip each other, so the stacking order decides what shows.
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (record.visible) style |= WS_VISIBLE;
    if (record.disabled) style |= WS_DISABLED;
    if (record.tabStop) style |= WS_TABSTOP;
    // The window text is what assistive technology reads.
    const std::wstring text = base::widen(record.accessibleName.empty() ? record.text : record.accessibleName);
    const RECT at = place();
    return CreateWindowExW(exStyle, windowClass, text.c_str(), style, at.left, at.top, at.right - at.left,
                           at.bottom - at.top, window_.handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
}

RECT Control::place() const {
    return scaledPlace(place_.left, place_.top, place_.right - place_.left, place_.bottom - place_.top,
                       window_.dpi());
}

void Control::rescale() {
    if (handle_) {
        const RECT at = place();
        SetWindowPos(handle_, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    scaleChanged();
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void Control::adopt(HWND handle, Mouse mouse) {
    handle_ = handle;
    mouse_ = mouse;
    if (handle && mouse != Mouse::Itself) {
        SetWindowSubclass(handle, subclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
}

void Control::redraw() const {
    if (!handle_) return;
    InvalidateRect(handle_, nullptr, TRUE);
    window_.redrawAbove(*this);
}

LRESULT CALLBACK Control::subclassProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
    auto& c = *reinterpret_cast<Control*>(self);
    // Handlers may destroy the window; it lives until this message is done.
    const std::shared_ptr<Window> hold = c.window_.weak_from_this().lock();
    switch (message) {
        case WM_NCDESTROY:
            RemoveWindowSubclass(handle, subclassProc, kSubclassId);
            c.handle_ = nullptr;
            return DefSubclassProc(handle, message, wParam, lParam);
        case WM_SETCURSOR:
            if (c.cursor_ == Cursor::Hand && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            if (c.paints()) return 1;  // the paint covers it
            break;
        case WM_PAINT:
            if (c.paints()) {
                PAINTSTRUCT paint;
                const HDC dc = BeginPaint(handle, &paint);
                RECT client;
                GetClientRect(handle, &client);
                c.paint(dc, client);
                EndPaint(handle, &paint);
                return 0;
            }
            break;
        case WM_PRINTCLIENT:
            if (c.paints()) {
                RECT client;
                GetClientRect(handle, &client);
                c.paint(reinterpret_cast<HDC>(wParam), client);
                return 0;
            }
            break;
        default: break;
    }
    LRESULT result = 0;
    if (c.message(message, wParam, lParam, result)) return result;
    bool handled = false;
    result = c.mouse(message, wParam, lParam, handled);
    return handled ? result : DefSubclassProc(handle, message, wParam, lParam);
}

LRESULT Control::mouse(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const auto event = [&](EventKind kind) {
        return Event{.kind = kind, .control = name_, .x = at.x, .y = at.y,
                     .keys = keyMask(wParam, GetKeyState(VK_MENU) < 0)};
    };
    const auto screen = [&] {
        POINT p = at;
        ClientToScreen(handle_, &p);
        return p;
    };
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            handled = true;
            if (mouse_ == Mouse::DragSource && window_.dragAnywhere()) {
                // The press moves the window and never reaches the control.
                window_.dragPressed(name_, handle_, screen());
                return 0;
            }
            // The control's own handling first: a button takes the focus,
            // sinks and holds the mouse. The second press of a double click
            // is a press like the first, so each click of it clicks (an
            // owner-drawn button would otherwise only report the double click).
            const LRESULT result = DefSubclassProc(handle_, WM_LBUTTONDOWN, wParam, lParam);
            if (GetCapture() != handle_) SetCapture(handle_);
            leftDown_ = true;
            window_.raise(event(EventKind::LeftPressed));
            return result;
        }
        case WM_LBUTTONUP: {
            if (window_.dragPending()) {
                handled = true;
                // A press that never moved the window is a click on the control.
                if (window_.dragReleased()) window_.raise(event(EventKind::LeftReleased));
                return 0;
            }
            if (!leftDown_) return 0;
            handled = true;
            leftDown_ = false;
            window_.raise(event(EventKind::LeftReleased));
            // A button's click follows the release.
            const LRESULT result = handle_ ? DefSubclassProc(handle_, message, wParam, lParam) : 0;
            if (handle_ && GetCapture() == handle_) ReleaseCapture();
            return result;
        }
        case WM_MOUSEMOVE:
            if (window_.dragPending()) {
                handled = true;
                window_.dragMotion(screen());
                return 0;
            }
            if (!hovering_) {
                hovering_ = true;
                TRACKMOUSEEVENT track{.cbSize = sizeof(TRACKMOUSEEVENT), .dwFlags = TME_LEAVE, .hwndTrack = handle_,
                                      .dwHoverTime = 0};
                TrackMouseEvent(&track);
                hoverChanged(true);
            }
            return 0;
        case WM_MOUSELEAVE:
            hovering_ = false;
            hoverChanged(false);
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != handle_) {
                // Someone else holds the mouse now: the press is over.
                leftDown_ = false;
                if (window_.dragPending()) window_.dragLost();
            }
            return 0;
        default: return 0;
    }
}

std::unique_ptr<Control> makeControl(Window& window, const ControlRecord& record) {
    switch (record.kind) {
        case ControlKind::Label: return makeLabel(window, record);
        case ControlKind::PictureBox: return makePictureBox(window, record);
        case ControlKind::ProgressBar: return makeProgressBar(window, record);
        case ControlKind::Timer: return makeTimer(window, record);
        case ControlKind::TransparentLabel: return makeTransparentLabel(window, record);
        case ControlKind::Button: return makeButton(window, record);
        case ControlKind::WebView: return makeWebView(window, record);
    }
    return nullptr;
}

}  // namespace kit::win32
