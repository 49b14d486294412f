#include "kit/win32/browser_popup.h"

#include <memory>
#include <string_view>
#include <vector>

#include "kit/win32/browser_control.h"
#include "kit/win32/browser_host.h"

namespace kit::win32 {

namespace {

// The size a page's window has until the page asks for another.
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// A page's window: owns its control, and is owned by its window (freed when
// the window is destroyed).
struct Popup {
    std::unique_ptr<BrowserControl> control;
};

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

ComPtr<IDispatch> openBrowserPopup() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerPopupClass(instance)) return {};
    // Owned by no window: a modal window of the program, which disables the
    // program's other windows, leaves a page's window usable.
    const HWND frame = CreateWindowExW(0, kBrowserPopupClass, L"", kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                       kDefaultWidth, kDefaultHeight, nullptr, nullptr, instance, nullptr);
    if (!frame) return {};
    auto popup = std::make_unique<Popup>();
    RECT area{};
    GetClientRect(frame, &area);
    popup->control = std::make_unique<BrowserControl>(frame, area, false);
    // Before the engine has the object back, so the page that asked can find
    // its window by name and be its opener.
    popup->control->registerAsBrowser();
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
    if (isPopup(frame)) SetWindowTextW(frame, title.c_str());
}

void placeBrowserPopup(HWND frame, SiteHost::Geometry which, long value) {
    if (!isPopup(frame)) return;
    RECT outer{};
    GetWindowRect(frame, &outer);
    int left = outer.left, top = outer.top, width = outer.right - outer.left, height = outer.bottom - outer.top;
    // A page gives the size of its content; the frame adds its edges.
    RECT client{};
    GetClientRect(frame, &client);
    const int edgeWidth = width - client.right, edgeHeight = height - client.bottom;
    switch (which) {
        case SiteHost::Geometry::Left: left = value; break;
        case SiteHost::Geometry::Top: top = value; break;
        case SiteHost::Geometry::Width: width = static_cast<int>(value) + edgeWidth; break;
        case SiteHost::Geometry::Height: height = static_cast<int>(value) + edgeHeight; break;
    }
    SetWindowPos(frame, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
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
