#include "kit/win32/window.h"

#include <windowsx.h>

#include <string>

#include "base/debug_log.h"
#include "base/startup_trace.h"
#include "kit/picture/picture.h"
#include "kit/rules.h"
#include "base/wide_win32.h"
#include "kit/win32/display.h"
#include "kit/win32/rules.h"
#include "kit/win32/text.h"
#include "kit/win32/tray.h"
#include "kit/win32/win32_kit_impl.h"

namespace kit::win32 {

namespace {

// Menu items' command ids start here, clear of the controls' ids.
constexpr UINT kFirstCommand = 1000;

// The frame bits of the extended style; the rest (taskbar button) stays.
constexpr DWORD kFrameExStyles = WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
// What a window's style keeps when its frame changes.
constexpr DWORD kStateStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;

// "left top right bottom", for the log.
std::string rectText(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

POINT screenPoint(HWND handle, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(handle, &p);
    return p;
}

}  // namespace

Window::Window(Win32Kit& kit, WindowId id, const WindowLayout& layout, Bindings bindings, bool modal)
    : kit_(kit),
      id_(id),
      name_(layout.window.name),
      title_(layout.window.title),
      border_(layout.window.border),
      controlBox_(layout.window.controlBox),
      minimiseBox_(layout.window.minimiseBox),
      maximiseBox_(layout.window.maximiseBox),
      background_(layout.window.background),
      startPosition_(layout.window.startPosition),
      left_(layout.window.left),
      top_(layout.window.top),
      width_(layout.window.width),
      height_(layout.window.height),
      movable_(layout.window.movable),
      dragAnywhere_(layout.window.dragAnywhere),
      escCloses_(layout.window.escCloses),
      pagesKeepEsc_(layout.window.pagesKeepEsc),
      showInTaskbar_(layout.window.showInTaskbar),
      modal_(modal) {
    // The records point into these strings; reserving first keeps them put.
    menuCaptions_.reserve(layout.menu.size());
    for (const MenuRecord& item : layout.menu) {
        menuCaptions_.emplace_back(item.caption);
        MenuRecord copy = item;
        copy.caption = menuCaptions_.back();
        menu_.push_back(copy);
    }
    for (kit::Binding& b : bindings) {
        bindings_.push_back({b.kind, std::string(b.control), std::move(b.handler)});
    }
}

Window::~Window() { tearDown(); }

bool Window::build(const WindowLayout& layout) {
    building_ = true;
    WindowStyle style = windowStyle(border_, title_, controlBox_, minimiseBox_, maximiseBox_);
    // A modal window, and one without a taskbar button, is owned by the
    // program's invisible window: owned windows get no button of their own.
    const bool owned = modal_ || !showInTaskbar_;
    if (!owned) style.exStyle |= WS_EX_APPWINDOW;
    backgroundBrush_.reset(CreateSolidBrush(colourRef(background_, GetSysColor(COLOR_BTNFACE))));
    // Drawn at the scale of the monitor it opens on: the primary one, where
    // it is centred, or the one holding its stored corner.
    const HMONITOR monitor = startPosition_ == StartPosition::Stored
                                 ? MonitorFromPoint({left_, top_}, MONITOR_DEFAULTTOPRIMARY)
                                 : primaryMonitor();
    dpi_ = monitorDpi(monitor);
    guiFont_ = guiFontFor(dpi_);
    // A window's own size is scaled as a whole (its place is where it opens).
    const HWND handle = CreateWindowExW(style.exStyle, kWindowClass, base::widen(title_).c_str(), style.style,
                                        scaled(left_, dpi_), scaled(top_, dpi_), scaled(width_, dpi_),
                                        scaled(height_, dpi_),
                                        owned ? kit_.owner() : nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!handle) {
        building_ = false;
        return false;
    }
    handle_.reset(handle);
    if (!movable_) DeleteMenu(GetSystemMenu(handle, FALSE), SC_MOVE, MF_BYCOMMAND);
    makeMenuBar();

    for (const ControlRecord& record : layout.controls) {
        if (auto control = makeControl(*this, record)) controls_.push_back(std::move(control));
    }
    // Each row goes on top of those after it, so the first ends topmost.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (HWND child = (*it)->handle()) {
            SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    building_ = false;
    return true;
}

void Window::makeMenuBar() {
    const std::vector<MenuGroup> groups = menuBar(menu_);
    if (groups.empty()) return;
    MenuHandle bar(CreateMenu());
    for (const MenuGroup& group : groups) {
        const std::wstring caption = base::widen(group.top.caption);
        const UINT state = (group.top.disabled ? MF_GRAYED : 0) | (group.top.checked ? MF_CHECKED : 0);
        if (group.items.empty()) {
            // A top-level item alone chooses.
            AppendMenuW(bar.get(), MF_STRING | state, commandFor(group.top.caption), caption.c_str());
            continue;
        }
        HMENU items = CreatePopupMenu();
        for (const MenuRecord& item : group.items) {
            AppendMenuW(items, MF_STRING | (item.disabled ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0),
                        commandFor(item.caption), base::widen(item.caption).c_str());
        }
        AppendMenuW(bar.get(), MF_POPUP | state, reinterpret_cast<UINT_PTR>(items), caption.c_str());
    }
    // Like the frame, the bar takes its height from the client area.
    if (SetMenu(handle(), bar.get())) bar.release();
}

UINT Window::commandFor(std::string_view caption) {
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (commands_[i] == caption) return kFirstCommand + static_cast<UINT>(i);
    }
    commands_.emplace_back(caption);
    return kFirstCommand + static_cast<UINT>(commands_.size() - 1);
}

void Window::shutDown() {
    drag_.reset();
    for (auto& control : controls_) control->shutDown();
}

void Window::tearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    tray_.reset();
    shutDown();
    // The child windows go with it.
    handle_.reset();
}

Control* Window::control(std::string_view name) const {
    for (const auto& c : controls_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

Control* Window::controlByHandle(HWND handle) const {
    if (!handle) return nullptr;
    for (const auto& c : controls_) {
        if (c->handle() == handle) return c.get();
    }
    return nullptr;
}

Handler Window::handlerFor(EventKind kind, std::string_view control) const {
    return boundHandler(bindings_, kind, control);
}

void Window::raise(Event event) const {
    event.window = id_;
    kit_.dispatch(event);
}

void Window::created() {
    for (auto& control : controls_) control->windowCreated();
}

HFONT Window::guiFont() const {
    return guiFont_ ? guiFont_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void Window::showFirst() {
    if (startPosition_ == StartPosition::Minimised) {
        // A window that starts minimised comes back from the taskbar centred.
        centre();
    }
    applyState(stateAtStart(startPosition_));
    activate();
    const RECT outer = outerRect();
    const MonitorArea area = monitorArea(primaryMonitor());
    base::debugLog(G_LOG_DOMAIN, "shown " + name_ + " at " + rectText(outer) + " dpi " + std::to_string(dpi_) +
                               " monitor " + rectText(area.monitor) + " work " + rectText(area.work));
}

void Window::present() {
    if (!IsWindowVisible(handle())) return;
    if (IsIconic(handle())) ShowWindow(handle(), SW_RESTORE);
    activate();
}

void Window::activate() {
    const HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    if (foreground) GetWindowThreadProcessId(foreground, &process);
    base::debugLog(G_LOG_DOMAIN, "activating " + name_ + "; the foreground is " +
                               (foreground == handle()               ? "its own"
                                : process == GetCurrentProcessId() ? "the program's"
                                : foreground                        ? "another program's"
                                                                    : "nobody's"));
    SetWindowPos(handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(handle());
}

void Window::finishHandOver() {
    if (!handingOver_) return;
    handingOver_ = false;
    if (tornDown_ || !IsWindowVisible(handle())) return;
    ShowWindow(handle(), SW_HIDE);
    base::debugLog(G_LOG_DOMAIN, "hid " + name_ + " after handing the foreground over");
}

void Window::scheduleDestroy() {
    if (tornDown_ || destroyPosted_) return;
    // Served once the running handler has returned.
    destroyPosted_ = PostMessageW(handle(), kDestroyMessage, 0, 0);
}

void Window::setVisible(bool visible) {
    if (tornDown_) return;
    const bool shown = IsWindowVisible(handle());
    if (!visible) {
        if (!shown || handingOver_) return;
        // Hiding the foreground window would hand the foreground to another
        // program, and the window about to show could not take it back.
        if (kit_.opening() && GetForegroundWindow() == handle()) {
            handingOver_ = true;
            return;
        }
        // A minimised window stays minimised while hidden.
        ShowWindow(handle(), SW_HIDE);
        base::debugLog(G_LOG_DOMAIN, "hid " + name_);
        return;
    }
    if (handingOver_) {
        handingOver_ = false;
        return;
    }
    if (shown) return;
    if (pendingState_) {
        applyState(*std::exchange(pendingState_, std::nullopt));
    } else {
        ShowWindow(handle(), SW_SHOW);
    }
}

void Window::setState(WindowState state) {
    if (tornDown_ || state < WindowState::Normal || state > WindowState::Maximised) return;
    if (!IsWindowVisible(handle())) {
        // Only remembered; it acts when the window is shown.
        pendingState_ = state;
        return;
    }
    applyState(state);
}

// The one place a window state is carried out, shown or about to be.
void Window::applyState(WindowState state) {
    const HWND h = handle();
    switch (state) {
        case WindowState::Minimised: ShowWindow(h, SW_MINIMIZE); return;
        case WindowState::Maximised: ShowWindow(h, SW_MAXIMIZE); return;
        case WindowState::Normal:
        case WindowState::Centre: break;
    }
    if (IsIconic(h) || IsZoomed(h)) ShowWindow(h, SW_RESTORE);
    if (state == WindowState::Centre) centre();
    const bool shown = IsWindowVisible(h);
    if (!shown) ShowWindow(h, SW_SHOW);
    // Centred on request (the tray's click) it also comes to the front:
    // the user asked for it, and it may lie under other programs' windows.
    if (shown && state == WindowState::Centre) activate();
}

void Window::centre() {
    const RECT outer = outerRect();
    const MonitorArea area = monitorArea(primaryMonitor());
    const POINT at = placedOrigin(area.monitor, area.work, {outer.right - outer.left, outer.bottom - outer.top});
    SetWindowPos(handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::rescale(int dpi, POINT origin) {
    if (tornDown_ || dpi <= 0) return;
    dpi_ = dpi;
    guiFont_ = guiFontFor(dpi_);
    // The outer size is the layout's at the new scale, whatever the frame.
    SetWindowPos(handle(), nullptr, origin.x, origin.y, scaled(width_, dpi_), scaled(height_, dpi_),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (auto& control : controls_) control->rescale();
    if (corners_) applyRoundCorners(corners_->cx, corners_->cy);
    RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

RECT Window::outerRect() const {
    RECT r{};
    // A minimised window answers with the rectangle it comes back to.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (IsIconic(handle()) && GetWindowPlacement(handle(), &placement)) return placement.rcNormalPosition;
    GetWindowRect(handle(), &r);
    return r;
}

int Window::width() const {
    const RECT r = outerRect();
    return designLength(r.right - r.left, dpi_);
}

int Window::height() const {
    const RECT r = outerRect();
    return designLength(r.bottom - r.top, dpi_);
}

void Window::setBorder(Border style) {
    if (tornDown_ || style < Border::None || style > Border::FixedSunken || style == border_) return;
    const HWND h = handle();
    // The outer rectangle stays; the client area takes what the frame gives up.
    const RECT outer = outerRect();
    border_ = style;
    const WindowStyle frame = windowStyle(border_, title_, controlBox_, minimiseBox_, maximiseBox_);
    const auto current = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    const auto currentEx = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
    SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(frame.style | (current & kStateStyles)));
    SetWindowLongPtrW(h, GWL_EXSTYLE, static_cast<LONG_PTR>(frame.exStyle | (currentEx & ~kFrameExStyles)));
    SetWindowPos(h, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Window::applyRoundCorners(int cornerWidth, int cornerHeight) {
    if (tornDown_) return;
    corners_ = SIZE{cornerWidth, cornerHeight};
    // Cut in the window's own pixels, so the corners stay round at any scale.
    const RECT outer = outerRect();
    RegionHandle region(CreateRoundRectRgn(0, 0, outer.right - outer.left, outer.bottom - outer.top,
                                           scaled(cornerWidth, dpi_), scaled(cornerHeight, dpi_)));
    if (!region) return;
    // From here the window owns the region; only a refused one is ours to delete.
    if (SetWindowRgn(handle(), region.get(), TRUE)) region.release();
}

void Window::setTrayIcon(const Bytes& iconFile) {
    if (tornDown_) return;
    if (!tray_) tray_ = std::make_unique<TrayIcon>(handle(), newTimerId());
    tray_->show(picture::iconImage(iconFile));
}

void Window::removeTrayIcon() { tray_.reset(); }

void Window::showTrayNotice(const Text& title, const Text& text) {
    if (tornDown_ || !tray_) return;
    tray_->showNotice(wideFromCp936(title), wideFromCp936(text));
}

void Window::popupMenu(std::string_view item) {
    if (tornDown_) return;
    const std::vector<MenuRecord> items = popupItems(menu_, item);
    if (items.empty()) return;
    MenuHandle menu(CreatePopupMenu());
    for (const MenuRecord& r : items) {
        AppendMenuW(menu.get(), MF_STRING | (r.disabled ? MF_GRAYED : 0) | (r.checked ? MF_CHECKED : 0),
                    commandFor(r.caption), base::widen(r.caption).c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINT corner = trayMenuCorner(cursor);
    // Without the foreground the menu would not close when clicked away
    // from; the empty message afterwards lets it close properly. The chosen
    // item comes as a posted WM_COMMAND, after the menu has closed.
    SetForegroundWindow(handle());
    TrackPopupMenu(menu.get(), TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, corner.x, corner.y, 0, handle(),
                   nullptr);
    PostMessageW(handle(), WM_NULL, 0, 0);
}

void Window::paintBeneath(HWND control, HDC dc) const {
    RECT area{};
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&area), 2);
    const RECT all{0, 0, area.right - area.left, area.bottom - area.top};
    FillRect(dc, &all, backgroundBrush_.get());
    // The controls beneath, from the lowest up, each printed at its place
    // and no further. A web view's page cannot be printed: the background
    // stands for it.
    for (auto it = controls_.rbegin(); it != controls_.rend() && (*it)->handle() != control; ++it) {
        const HWND beneath = (*it)->handle();
        if (!beneath || (*it)->kind() == ControlKind::WebView || !IsWindowVisible(beneath)) continue;
        RECT place{}, overlap{};
        GetWindowRect(beneath, &place);
        MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&place), 2);
        if (!IntersectRect(&overlap, &place, &area)) continue;
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, overlap.left - area.left, overlap.top - area.top, overlap.right - area.left,
                          overlap.bottom - area.top);
        SetViewportOrgEx(dc, place.left - area.left, place.top - area.top, nullptr);
        SendMessageW(beneath, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        RestoreDC(dc, saved);
    }
}

void Window::redrawAbove(const Control& changed) const {
    RECT place{};
    if (!changed.handle() || !GetWindowRect(changed.handle(), &place)) return;
    for (const auto& c : controls_) {
        if (c.get() == &changed) return;  // the rest lie beneath it
        RECT over{}, overlap{};
        if (c->kind() == ControlKind::TransparentLabel && c->handle() && GetWindowRect(c->handle(), &over) &&
            IntersectRect(&overlap, &over, &place)) {
            InvalidateRect(c->handle(), nullptr, FALSE);
        }
    }
}

bool Window::translateKey(MSG& message) {
    for (const auto& c : controls_) {
        if (c->translateKey(message)) return true;
    }
    return false;
}

void Window::dragPressed(const std::string& control, HWND capture, POINT screen) {
    drag_ = PendingDrag{control, screen};
    SetCapture(capture);
}

void Window::dragMotion(POINT screen) {
    if (!drag_) return;
    if (!beyondDragThreshold(drag_->screen, screen, {GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)})) {
        return;
    }
    // The window first catches up with the pointer, then the system moves
    // it on from here as if its caption had been grabbed.
    const POINT start = drag_->screen;
    drag_.reset();
    ReleaseCapture();
    RECT outer{};
    GetWindowRect(handle(), &outer);
    SetWindowPos(handle(), nullptr, outer.left + screen.x - start.x, outer.top + screen.y - start.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

bool Window::dragReleased() {
    const bool click = drag_.has_value();
    drag_.reset();
    if (GetCapture()) ReleaseCapture();
    return click;
}

LRESULT CALLBACK Window::windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (!self) return DefWindowProcW(handle, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        // Destroyed by someone else (its owner, say): the kit forgets it.
        if (!self->tornDown_) {
            self->handle_.release();
            self->kit_.destroyNow(self->id_);
        }
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    // Handlers may destroy the window; it lives until this message is done.
    const std::shared_ptr<Window> hold = self->weak_from_this().lock();
    return self->handleMessage(handle, message, wParam, lParam);
}

LRESULT Window::handleMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(h, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, backgroundBrush_.get());
            return 1;
        }
        case WM_LBUTTONDOWN:
            // The background: on a drag-anywhere window the press starts a move.
            if (dragAnywhere_) dragPressed({}, h, screenPoint(h, lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (drag_) dragMotion(screenPoint(h, lParam));
            return 0;
        case WM_LBUTTONUP:
            if (drag_) dragReleased();
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != h) drag_.reset();
            return 0;
        case WM_COMMAND:
            if (lParam != 0) {
                if (Control* c = controlByHandle(reinterpret_cast<HWND>(lParam))) c->command(HIWORD(wParam));
            } else if (HIWORD(wParam) == 0 && LOWORD(wParam) >= kFirstCommand &&
                       LOWORD(wParam) - kFirstCommand < commands_.size()) {
                raise({.kind = EventKind::MenuSelected, .control = commands_[LOWORD(wParam) - kFirstCommand]});
            }
            return 0;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (Control* c = controlByHandle(item->hwndItem)) return c->drawItem(*item);
            return FALSE;
        }
        case WM_TIMER:
            if (tray_ && tray_->timerTick(wParam)) return 0;
            for (const auto& c : controls_) {
                if (c->timerTick(wParam)) return 0;
            }
            break;
        case WM_SETCURSOR:
            // A press on a window a modal window disabled.
            if (static_cast<short>(LOWORD(lParam)) == HTERROR && (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN) &&
                !IsWindowEnabled(h)) {
                kit_.bringModalForward();
            }
            break;
        case WM_CLOSE:
            // While a window waits, a close (Esc, taskkill) is the user asking for the end.
            if (!kit_.endWaitOnClose()) scheduleDestroy();
            return 0;
        case kDestroyMessage:
            kit_.destroyNow(id_);  // may free this window once the message is done
            return 0;
        case WM_ACTIVATE:
            // Another window (the program's next one, or its message box)
            // has the foreground now: a window handing over may go.
            if (handingOver_ && LOWORD(wParam) == WA_INACTIVE) PostMessageW(h, kHandOverMessage, 0, 0);
            break;
        case kHandOverMessage:
            finishHandOver();
            return 0;
        case WM_PAINT:
            if (!painted_ && IsWindowVisible(h)) {
                // Traced once painted, as on Linux; the controls paint on their own.
                const LRESULT result = DefWindowProcW(h, message, wParam, lParam);
                painted_ = true;
                base::tracePhase(name_, "first paint");
                return result;
            }
            break;
        case WM_DPICHANGED: {
            // Moved onto a monitor of another scale: the system suggests
            // where; the size is the layout's at the new scale.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            rescale(HIWORD(wParam), {suggested->left, suggested->top});
            if (tray_) tray_->rescale();
            return 0;
        }
        case WM_DISPLAYCHANGE:
            // The taskbar's monitor may have another scale now.
            if (tray_) tray_->rescale();
            break;
        case kTrayMessage:
            if (const TrayEvent event = trayEventFor(static_cast<UINT>(lParam)); event != TrayEvent::None) {
                raise({.kind = EventKind::Tray, .tray = event});
            }
            return 0;
        default:
            if (message == kit_.taskbarCreatedMessage() && tray_) tray_->taskbarCreated();
            break;
    }
    return DefWindowProcW(h, message, wParam, lParam);
}

bool Window::escClosesNow() const {
    // A web view's keyboard lies in the control's own windows inside it.
    const HWND focus = GetFocus();
    bool inView = false;
    for (const auto& c : controls_) {
        const HWND view = c->kind() == ControlKind::WebView ? c->handle() : nullptr;
        if (focus && view && (focus == view || IsChild(view, focus))) inView = true;
    }
    return escClosesWindow({.escCloses = escCloses_, .pagesKeepEsc = pagesKeepEsc_},
                           inView ? EscFocus::WebView : EscFocus::Window);
}

}  // namespace kit::win32
