#include "kit/win32/browser_popup.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/win32/browser_control.h"
#include "kit/win32/browser_host.h"
#include "kit/win32/display.h"
#include "kit/win32/rules.h"

namespace kit::win32 {

namespace {

constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Windows 10 1703 on asks a top-level window for its size at a new scale
// before it moves it; the headers name it for that version only.
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

// A page's window: owns its control, and is owned by its window (freed when
// the window is destroyed).
struct Popup {
    std::unique_ptr<BrowserControl> control;
    PageWindowPlace place;       // what the page asked for, in CSS pixels
    int dpi = kDesignDpi;        // the scale it is laid out at
    std::optional<RECT> opener;  // the opening page's top-level window, as it was then
};

// What the taskbar and Alt+Tab show until the page has a title or an address.
constexpr wchar_t kProgramTitle[] = L"岚鹊淘宝互刷软件";

// The frame's edges at this dpi. AdjustWindowRectExForDpi (Windows 10 1607
// on) is looked up by name; before it, frames do not grow with the scale.
FrameEdges frameEdges(int dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const AdjustForDpi adjust = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT edges{};
    if (!adjust || !adjust(&edges, kFrameStyle, FALSE, 0, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&edges, kFrameStyle, FALSE, 0);
    return edges;
}

struct Screen {
    MonitorArea area;
    int dpi;
};
Screen screenOf(HMONITOR monitor) { return {monitorArea(monitor), monitorDpi(monitor)}; }

RECT rectFor(const Popup& popup, const Screen& screen) {
    return pageWindowRect(popup.place, screen.area.monitor, screen.area.work, screen.dpi, frameEdges(screen.dpi),
                          popup.opener);
}

// Lays the window out again after the page asked for another place or size:
// on the monitor it is on, at the scale Windows last gave the window.
void layOut(HWND frame, Popup& popup) {
    const Screen screen{monitorArea(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST)), popup.dpi};
    const RECT outer = rectFor(popup, screen);
    SetWindowPos(frame, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where the window is now, as the page would ask for it: what a later
// request of the page's changes only a part of.
void keepPlace(HWND frame, Popup& popup) {
    RECT outer{};
    GetWindowRect(frame, &outer);
    const MonitorArea area = monitorArea(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST));
    popup.place = pageWindowPlaceOf(outer, area.monitor, popup.dpi, frameEdges(popup.dpi));
}

void takeScale(Popup& popup, int dpi) {
    popup.dpi = dpi;
    if (popup.control) popup.control->setPageZoom(pageZoomPercent(dpi));
}

Popup* popupOf(HWND frame) { return reinterpret_cast<Popup*>(GetWindowLongPtrW(frame, GWLP_USERDATA)); }

bool isPopup(HWND window) {
    wchar_t name[64] = {};
    return window && GetClassNameW(window, name, static_cast<int>(std::size(name))) &&
           std::wstring_view(name) == kBrowserPopupClass;
}

LRESULT CALLBACK popupProcedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    Popup* popup = popupOf(frame);
    switch (message) {
        case WM_SIZE:
            if (popup && popup->control && popup->control->window())
                MoveWindow(popup->control->window(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case kGetDpiScaledSize:
            // The content keeps its size in CSS pixels; only the frame's
            // edges differ at the new scale, so it is not scaled as a whole.
            // Windows passes the size the window is about to have here.
            if (popup && wParam > 0 && lParam) {
                auto& size = *reinterpret_cast<SIZE*>(lParam);
                const FrameEdges now = frameEdges(popup->dpi);
                const int dpi = static_cast<int>(wParam);
                size = pageWindowSize(designLength(size.cx - (now.right - now.left), popup->dpi),
                                      designLength(size.cy - (now.bottom - now.top), popup->dpi), dpi, frameEdges(dpi));
                return TRUE;
            }
            break;
        case WM_DPICHANGED:
            // On a monitor of another scale: the rectangle Windows suggests,
            // and the pages zoomed to the new scale.
            if (popup) {
                const auto* suggested = reinterpret_cast<const RECT*>(lParam);
                takeScale(*popup, HIWORD(wParam));
                SetWindowPos(frame, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                keepPlace(frame, *popup);
            }
            return 0;
        case WM_EXITSIZEMOVE:
            // Moved or sized by the user: a page's later request starts there.
            if (popup) keepPlace(frame, *popup);
            break;
        case WM_SETFOCUS:
            if (popup && popup->control && popup->control->window()) SetFocus(popup->control->window());
            return 0;
        case WM_DESTROY:
            // The control goes while its windows still exist.
            if (popup) popup->control.reset();
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
            std::unique_ptr<Popup>{popup};
            break;
        default: break;
    }
    return DefWindowProcW(frame, message, wParam, lParam);
}

// A named CALLBACK, not a lambda: 32-bit Windows calls it as __stdcall.
BOOL CALLBACK collectPopup(HWND window, LPARAM list) {
    if (isPopup(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> threadPopups() {
    std::vector<HWND> frames;
    EnumThreadWindows(GetCurrentThreadId(), collectPopup, reinterpret_cast<LPARAM>(&frames));
    return frames;
}

bool registerPopupClass(HINSTANCE instance) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = popupProcedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = kBrowserPopupClass;
    // The program's icon, as on every window of ours (none in a test).
    type.hIcon = LoadIconW(instance, L"DEFAULT_ICON");
    return RegisterClassExW(&type) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

ComPtr<IDispatch> openBrowserPopup(HWND opener) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerPopupClass(instance)) return {};
    auto popup = std::make_unique<Popup>();
    // On the monitor the opening window is on, at its scale; made there, so
    // Windows gives the window that monitor's dpi from the start.
    const HWND root = opener ? GetAncestor(opener, GA_ROOT) : nullptr;
    const Screen screen = screenOf(root ? MonitorFromWindow(root, MONITOR_DEFAULTTOPRIMARY) : primaryMonitor());
    popup->dpi = screen.dpi;
    // Centred over the opening window until the page says where it goes.
    if (RECT over{}; root && GetWindowRect(root, &over)) popup->opener = over;
    const RECT outer = rectFor(*popup, screen);
    // Owned by the opening window: above it, hidden while it is minimised,
    // destroyed with it. A modal window disables only the kit's own windows,
    // and disabling an owner leaves its owned windows usable. Owned windows
    // get no taskbar button unless forced onto the taskbar: each page's
    // window keeps its own, as in a browser.
    const HWND frame =
        CreateWindowExW(WS_EX_APPWINDOW, kBrowserPopupClass, kProgramTitle, kFrameStyle, outer.left, outer.top,
                        outer.right - outer.left, outer.bottom - outer.top, root, nullptr, instance, nullptr);
    if (!frame) return {};
    RECT area{};
    GetClientRect(frame, &area);
    popup->control = std::make_unique<BrowserControl>(frame, area, false);
    // Before the engine has the object back, so the page that asked can find
    // its window by name and be its opener.
    popup->control->registerAsBrowser();
    takeScale(*popup, popup->dpi);
    ComPtr<IDispatch> application = popup->control->application();
    SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(popup.release()));
    if (!application) {
        DestroyWindow(frame);
        return {};
    }
    ShowWindow(frame, SW_SHOWNORMAL);
    return application;
}

void discardBrowserPopup(IDispatch* popup) {
    for (const HWND frame : threadPopups()) {
        const Popup* p = popupOf(frame);
        if (p && p->control && p->control->isControl(popup)) closeBrowserPopup(frame);
    }
}

void closeBrowserPopup(HWND frame) {
    // Posted: the page's control is still inside its own event.
    if (isPopup(frame)) PostMessageW(frame, WM_CLOSE, 0, 0);
}

void setBrowserPopupTitle(HWND frame, const std::wstring& title) {
    if (!isPopup(frame)) return;
    // A page without a title of its own is named by its address.
    std::wstring shown = title;
    if (const Popup* popup = popupOf(frame); shown.empty() && popup && popup->control)
        shown = popup->control->address();
    SetWindowTextW(frame, shown.empty() ? kProgramTitle : shown.c_str());
}

ComPtr<IDispatch> browserPopupEvents(HWND frame) {
    const Popup* popup = isPopup(frame) ? popupOf(frame) : nullptr;
    return popup && popup->control ? popup->control->events() : ComPtr<IDispatch>{};
}

void placeBrowserPopup(HWND frame, SiteHost::Geometry which, long value) {
    Popup* popup = isPopup(frame) ? popupOf(frame) : nullptr;
    if (!popup) return;
    // CSS pixels: the outer corner, and the size of the content.
    const int css = static_cast<int>(std::clamp<long>(value, -(1L << 20), 1L << 20));
    switch (which) {
        case SiteHost::Geometry::Left: popup->place.left = css; break;
        case SiteHost::Geometry::Top: popup->place.top = css; break;
        case SiteHost::Geometry::Width: popup->place.width = css; break;
        case SiteHost::Geometry::Height: popup->place.height = css; break;
    }
    layOut(frame, *popup);
}

bool translatePopupKey(MSG& message) {
    const HWND frame = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (!isPopup(frame)) return false;
    Popup* popup = popupOf(frame);
    return popup && popup->control && popup->control->translateKey(message);
}

void closeBrowserPopups() {
    for (const HWND frame : threadPopups()) DestroyWindow(frame);
}

}  // namespace kit::win32
