#include "kit/win32/win32_kit.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <system_error>
#include <thread>

#include "base/address.h"
#include "base/debug_log.h"
#include "base/text.h"
#include "base/wide_win32.h"
#include "kit/win32/browser_host.h"
#include "kit/win32/rules.h"
#include "kit/win32/win32_kit_impl.h"
#include "kit/win32/window.h"

namespace kit {

std::unique_ptr<Kit> makeWin32Kit() {
    auto kit = std::make_unique<win32::Win32Kit>();
    if (!kit->ready()) return nullptr;
    return kit;
}

}  // namespace kit

namespace kit::win32 {

namespace {

// Every window and its taskbar button show the program icon, compiled in as
// the icon resource DEFAULT_ICON; a program without it gets the system's.
HICON programIcon(int size) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (auto icon = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, size, size, LR_SHARED))) {
        return icon;
    }
    return static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED));
}

bool registerClasses() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = Window::windowProc;
    window.hInstance = instance;
    window.hIcon = programIcon(GetSystemMetrics(SM_CXICON));
    window.hIconSm = programIcon(GetSystemMetrics(SM_CXSMICON));
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.lpszClassName = kWindowClass;
    // Labels, picture boxes and transparent labels paint themselves; the
    // invisible owner window is one of these too.
    WNDCLASSEXW control{};
    control.cbSize = sizeof control;
    control.lpfnWndProc = DefWindowProcW;
    control.hInstance = instance;
    control.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    control.lpszClassName = kControlClass;
    for (const WNDCLASSEXW* c : {&window, &control}) {
        if (!RegisterClassExW(c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    return true;
}

}  // namespace

Win32Kit::Win32Kit() {
    const INITCOMMONCONTROLSEX controls{.dwSize = sizeof(INITCOMMONCONTROLSEX), .dwICC = ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (!registerClasses()) return;
    owner_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kControlClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    ready_ = owner_.get() != nullptr;
    // Before the first web view.
    enableModernBrowserMode();
    enableHostFeatures();
}

Win32Kit::~Win32Kit() {
    stopped_ = true;
    auto windows = std::move(windows_);
    for (auto& [id, window] : windows) window->tearDown();
    windows.clear();
    closeBrowserPopups();
}

std::shared_ptr<Window> Win32Kit::findByHandle(HWND handle) const {
    for (const auto& [id, window] : windows_) {
        if (window->handle() == handle) return window;
    }
    return nullptr;
}

WindowId Win32Kit::openWindow(const WindowLayout& layout, Bindings bindings, bool modal) {
    if (stopped_) return 0;
    if (const WindowId open = presentOpen(layout.window.name)) return open;
    const WindowId id = nextId_++;
    auto window = std::make_shared<Window>(*this, id, layout, std::move(bindings), modal);
    windows_.emplace(id, window);
    ++opening_;
    // The window is shown, or will never be: the windows that held the
    // foreground for it may go.
    const auto opened = [this] {
        --opening_;
        finishHandOvers();
    };
    if (!window->build(layout)) {
        windows_.erase(id);
        window->tearDown();
        opened();
        return 0;
    }
    dispatch({.kind = EventKind::Created, .window = id});
    // The created handler may have destroyed it already.
    if (!find(id) || stopped_) {
        opened();
        return id;
    }
    window->created();
    if (modal) {
        // Disabled before the window shows, so that it takes the activation.
        std::vector<WindowId> disabled;
        for (const auto& [otherId, other] : windows_) {
            if (otherId == id || !IsWindowEnabled(other->handle())) continue;
            EnableWindow(other->handle(), FALSE);
            disabled.push_back(otherId);
        }
        window->setDisabledWindows(std::move(disabled));
    }
    // Activated while the windows it replaces still hold the foreground.
    window->showFirst();
    opened();
    if (modal) {
        modal_.push_back(id);
        serve([this, id] { return !find(id); });
        std::erase(modal_, id);
    }
    return id;
}

void Win32Kit::finishHandOvers() {
    if (opening_ > 0) return;
    for (const auto& [id, window] : windows_) window->finishHandOver();
}

void Win32Kit::serve(const std::function<bool()>& done) {
    MSG message;
    while (!stopped_ && !quit_ && !done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0) {
            // Every loop ends; the outer ones see the message again.
            quit_ = true;
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        noteUserInput(message);
        if (preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

namespace {

// What the wait and its thread share; the thread may outlive the wait.
struct Waiting {
    std::function<void()> work;
    KernelHandle finished;  // set by the thread once `work` has returned
};

}  // namespace

bool Win32Kit::waitFor(std::function<void()> work) {
    if (stopped_) return false;
    auto waiting = std::make_shared<Waiting>();
    waiting->work = std::move(work);
    waiting->finished.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    bool started = false;
    if (waiting->finished) {
        try {
            std::thread([waiting] {
                waiting->work();
                SetEvent(waiting->finished.get());
            }).detach();
            started = true;
        } catch (const std::system_error&) {
        }
    }
    if (!started) {
        waiting->work();
        return true;
    }
    // Not the windows disabled, as a modal window has it: the strip must
    // still see its Esc. Input is held back here instead.
    ++waits_;
    const HANDLE finished = waiting->finished.get();
    bool done = false;
    while (!done && !stopped_ && !quit_ && !waitEnded_) {
        // Sent messages (WM_NULL pings among them) are served inside the wait.
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &finished, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        done = woke == WAIT_OBJECT_0;
        if (woke == WAIT_FAILED) {
            // Nothing to wait on: the thread's end is all that is left.
            WaitForSingleObject(finished, INFINITE);
            done = true;
        }
        if (!done) serveWhileWaiting();
    }
    if (--waits_ == 0) waitEnded_ = false;
    return done;
}

void Win32Kit::serveWhileWaiting() {
    MSG message;
    while (!stopped_ && !waitEnded_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit_ = true;
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        const InputKind input = inputKind(message.message, message.wParam);
        const std::shared_ptr<Window> target =
            input != InputKind::None && message.hwnd ? findByHandle(GetAncestor(message.hwnd, GA_ROOT)) : nullptr;
        switch (waitRoute(input, target != nullptr, target && target->escCloses())) {
            case WaitRoute::HoldBack: continue;
            case WaitRoute::EndWait: waitEnded_ = true; continue;
            case WaitRoute::Serve: break;
        }
        if (preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool Win32Kit::endWaitOnClose() {
    if (waits_ == 0) return false;
    waitEnded_ = true;
    return true;
}

void Win32Kit::bringModalForward() {
    // The window that takes the input now: a message box, or else the
    // innermost modal window that is not blocked itself.
    HWND front = GetActiveWindow();
    for (auto it = modal_.rbegin(); it != modal_.rend() && !(front && IsWindowEnabled(front)); ++it) {
        if (auto window = find(*it)) front = window->handle();
    }
    if (!front || !IsWindowEnabled(front)) return;
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(front);
}

bool Win32Kit::preTranslate(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd) return false;
    auto window = findByHandle(GetAncestor(message.hwnd, GA_ROOT));
    // Not one of ours: perhaps a window a page opened.
    if (!window) return translatePopupKey(message);
    // A web view with the focus sees its keys first, Esc and Tab included.
    const bool used = window->translateKey(message);
    switch (keyRoute(message.message, message.wParam, used, window->escClosesNow())) {
        case KeyRoute::Page: return true;
        case KeyRoute::NextTabStop: {
            // In stacking order.
            const bool back = GetKeyState(VK_SHIFT) < 0;
            const HWND focus = GetFocus();
            const HWND from = focus && IsChild(window->handle(), focus) ? focus : nullptr;
            if (HWND next = GetNextDlgTabItem(window->handle(), from, back)) SetFocus(next);
            return true;
        }
        case KeyRoute::Close:
            // Asked to close; no window of ours refuses, so it is destroyed.
            PostMessageW(window->handle(), WM_CLOSE, 0, 0);
            return true;
        case KeyRoute::Default: break;
    }
    return false;
}

void Win32Kit::destroyNow(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    const std::shared_ptr<Window> window = it->second;
    windows_.erase(it);
    // Enabled before the window goes, so the activation returns to them.
    for (WindowId disabled : window->disabledWindows()) {
        if (auto other = find(disabled)) EnableWindow(other->handle(), TRUE);
    }
    window->tearDown();
}

void Win32Kit::setText(ControlRef label, const Text& text) {
    if (Control* c = control(label)) c->setText(wideFromCp936(text));
}

void Win32Kit::navigate(ControlRef webView, const Text& address) {
    if (Control* c = control(webView)) c->navigate(base::cp936ToUtf8(address));
}

void Win32Kit::openInBrowser(const Text& address) {
    const std::string web = base::webAddress(base::cp936ToUtf8(address));
    if (web.empty()) return;
    // The user's program for web addresses opens it; its answer is ignored.
    ShellExecuteW(nullptr, L"open", base::widen(web).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Kit::showMessage(const Text& text, const Text& title) {
    if (stopped_) return;
    // Made while a window handing over still holds the foreground, the box
    // takes it; that window then goes (Window: WM_ACTIVATE).
    MessageBoxW(nullptr, wideFromCp936(text).c_str(), wideFromCp936(title).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

bool Win32Kit::trayAvailable() {
    // The taskbar's window holds the notification area.
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

void Win32Kit::run() {
    if (stopped_ || windows_.empty()) return;
    serve([this] { return windows_.empty(); });
}

void Win32Kit::stop() {
    if (stopped_) return;
    stopped_ = true;
    for (auto& [id, window] : windows_) {
        window->removeTrayIcon();
        window->shutDown();
    }
    // The web views are gone; the pages' own windows go too, before OLE.
    closeBrowserPopups();
    // Wakes the loop that waits for a message, so that it sees the stop.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace kit::win32
