#include "kit/win32/browser_control.h"

#include <docobj.h>
#include <ocidl.h>
#include <shellapi.h>

#include <cstdio>
#include <string_view>

#include "base/debug_log.h"
#include "base/wide_win32.h"
#include "kit/win32/browser_host.h"
#include "kit/win32/browser_popup.h"
#include "kit/win32/display.h"
#include "kit/win32/hand_over.h"
#include "kit/win32/rules.h"

namespace kit::win32 {

namespace {

constexpr wchar_t kHolderClass[] = L"LanqueBrowserHolder";
// Posted to the holder after a new-window event: the events of that request
// have all arrived by the time it is served.
constexpr UINT kForgetPopup = WM_APP + 1;
// Posted for each address handed to the desktop: the shell may show a
// dialog or wait on another program, which must not happen inside the
// control's event.
constexpr UINT kHandOver = WM_APP + 2;
// OLECMDID_ZOOM's levels run from 0 (smallest) to 4; 2 is medium.
constexpr LONG kMediumTextSize = 2;

void logFailure(std::string_view what, HRESULT result) {
    char code[16];
    // An HRESULT has 32 bits, so it prints as eight hex digits, such as 80004005, and fits the
    // buffer.
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(result));
    base::debugLog(G_LOG_DOMAIN, std::string("browser control: ") + std::string(what) + " failed (" + code + ")");
}

// False (and logged) when the call failed.
bool check(std::string_view what, HRESULT result) {
    if (SUCCEEDED(result)) return true;
    logFailure(what, result);
    return false;
}

// The same object through any of its interfaces.
bool sameObject(IUnknown* a, IUnknown* b) {
    // COM lets one object hand out different pointers for its different interfaces; only the
    // pointers obtained by asking for IUnknown can be compared for identity.
    if (!a || !b) return false;
    ComPtr<IUnknown> first, second;
    if (FAILED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(first.put()))) ||
        FAILED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(second.put()))))
        return false;
    return first.get() == second.get();
}

}  // namespace

// A new control shows its pages at the system's scale (DOCHOSTUIFLAG_DPI_AWARE).
BrowserControl::BrowserControl(HWND parent, RECT bounds, bool disabled) : pageZoom_(pageZoomPercent(systemDpi())) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = holderProcedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = kHolderClass;
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;

    holder_ = CreateWindowExW(0, kHolderClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN |
                                                        WS_CLIPSIBLINGS,
                              bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, nullptr, instance, this);
    if (!holder_) return;
    // Children of a disabled window get no mouse or keyboard input; the
    // page still draws.
    if (disabled) EnableWindow(holder_, FALSE);
    if (!embed()) {
        shutDown();
        return;
    }
    connectEvents();
}

BrowserControl::~BrowserControl() {
    shutDown();
    // Its last messages clear holder_.
    if (holder_) DestroyWindow(holder_);
}

bool BrowserControl::embed() {
    if (!check("CoCreateInstance(CLSID_WebBrowser)",
               CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(object_.put()))))
        return false;
    site_ = makeOleSite(*this);
    if (!check("SetClientSite", object_->SetClientSite(site_.get()))) return false;
    check("OleSetContainedObject", OleSetContainedObject(object_.get(), TRUE));
    RECT area{};
    GetClientRect(holder_, &area);
    if (!check("DoVerb(OLEIVERB_INPLACEACTIVATE)",
               object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, holder_, &area)))
        return false;
    HRESULT result = S_OK;
    browser_ = object_.query<IWebBrowser2>(&result);
    if (!check("QueryInterface(IWebBrowser2)", result)) return false;
    // On-line whatever the system's offline setting says; not silent, so
    // the engine shows its own dialogs (alert, confirm, prompt,
    // certificates, downloads, file choosers). Script errors the site
    // answers itself (OleSite::Exec).
    check("put_Offline", browser_->put_Offline(VARIANT_FALSE));
    check("put_Silent", browser_->put_Silent(VARIANT_FALSE));
    // Files dropped from the desktop reach the page's drop handlers and file
    // fields only while the control is a drop target; the drop the page
    // leaves to the control, which would open the file, BeforeNavigate2
    // refuses as it refuses every local file.
    check("put_RegisterAsDropTarget", browser_->put_RegisterAsDropTarget(VARIANT_TRUE));
    return true;
}

// A failure here is logged and leaves a working control without events, so documentComplete() is
// not called and no zoom gets applied.
void BrowserControl::connectEvents() {
    HRESULT result = S_OK;
    const ComPtr<IConnectionPointContainer> points = browser_.query<IConnectionPointContainer>(&result);
    if (!check("QueryInterface(IConnectionPointContainer)", result)) return;
    ComPtr<IConnectionPoint> point;
    if (!check("FindConnectionPoint(DWebBrowserEvents2)",
               points->FindConnectionPoint(DIID_DWebBrowserEvents2, point.put())))
        return;
    events_ = makeBrowserEvents(*this);
    if (!check("Advise", point->Advise(events_.get(), &cookie_))) {
        events_->detach();
        events_.reset();
        return;
    }
    // Kept only once Advise has succeeded, so shutDown() calls Unadvise only with a valid cookie.
    connection_ = point;
}

void BrowserControl::shutDown() {
    // Events are disconnected first, so that closing the control below cannot call back into this
    // object through them.
    if (connection_) {
        check("Unadvise", connection_->Unadvise(cookie_));
        connection_.reset();
    }
    if (events_) {
        events_->detach();
        events_.reset();
    }
    browser_.reset();
    if (object_) {
        HRESULT result = S_OK;
        if (const auto placed = object_.query<IOleInPlaceObject>(&result)) check("InPlaceDeactivate", placed->InPlaceDeactivate());
        // The object is closed while its site is still attached, then told to forget the site, and
        // only after that is the site itself released.
        check("Close", object_->Close(OLECLOSE_NOSAVE));
        check("SetClientSite(null)", object_->SetClientSite(nullptr));
        object_.reset();
    }
    if (site_) {
        // Our reference need not be the last one, so the site is detached from this object before
        // it is released.
        site_->detach();
        site_.reset();
    }
}

void BrowserControl::navigate(const std::wstring& address) {
    if (!browser_) return;
    const Bstr url(address);
    Variant flags, targetFrame, postData, headers;
    check("Navigate", browser_->Navigate(url.get(), flags.get(), targetFrame.get(), postData.get(), headers.get()));
}

void BrowserControl::refresh() {
    if (browser_) check("Refresh", browser_->Refresh());
}

// True means the control used the key. Only keyboard messages qualify, and only while the holder
// is enabled and the focus is on it or inside it.
bool BrowserControl::translateKey(MSG& message) {
    if (!object_ || !holder_ || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    if (!IsWindowEnabled(holder_)) return false;
    const HWND focus = GetFocus();
    // IsChild is false for a window compared with itself, hence the separate test for the holder.
    if (!focus || (focus != holder_ && !IsChild(holder_, focus))) return false;
    HRESULT result = S_OK;
    const ComPtr<IOleInPlaceActiveObject> active = object_.query<IOleInPlaceActiveObject>(&result);
    if (!check("QueryInterface(IOleInPlaceActiveObject)", result)) return false;
    // S_FALSE: the control did not use the key.
    return active->TranslateAccelerator(&message) == S_OK;
}

ComPtr<IDispatch> BrowserControl::application() const {
    if (!browser_) return {};
    ComPtr<IDispatch> application;
    if (!check("get_Application", browser_->get_Application(application.put()))) return {};
    return application;
}

std::wstring BrowserControl::address() const {
    BSTR location = nullptr;
    if (!browser_ || FAILED(browser_->get_LocationURL(&location))) return {};
    std::wstring text = location ? std::wstring(location, SysStringLen(location)) : std::wstring();
    SysFreeString(location);
    return text;
}

ComPtr<IDispatch> BrowserControl::events() const { return ComPtr<IDispatch>::retain(events_.get()); }

void BrowserControl::registerAsBrowser() {
    if (browser_) check("put_RegisterAsBrowser", browser_->put_RegisterAsBrowser(VARIANT_TRUE));
}

ComPtr<IDispatch> BrowserControl::openPopup() { return openBrowserPopup(holder_); }

void BrowserControl::discardPopup(IDispatch* popup) { discardBrowserPopup(popup); }

bool BrowserControl::isControl(IDispatch* browser) const { return browser_ && sameObject(browser, browser_.get()); }

bool BrowserControl::takeClick() {
    const bool clicked = clickedJustNow(hadInput_, inputTick_, GetTickCount());
    hadInput_ = false;
    return clicked;
}

void BrowserControl::noteInput(DWORD tick) {
    hadInput_ = true;
    inputTick_ = tick;
}

void BrowserControl::handOverLater(const std::wstring& address, bool ask) {
    handOvers_.push_back({address, ask});
    if (holder_ && PostMessageW(holder_, kHandOver, 0, 0)) return;
    handOvers_.pop_back();
    base::debugLog(G_LOG_DOMAIN, "browser control: nothing handed over, the view is going");
}

void BrowserControl::handOverNext() {
    if (handOvers_.empty()) return;
    const HandOver next = std::move(handOvers_.front());
    handOvers_.pop_front();
    // Nothing at all for a scheme no program has: no question, and no
    // offer from the shell to look for one.
    if (!schemeHasProgram(next.address)) {
        base::debugLog(G_LOG_DOMAIN, "browser control: no program for " + base::narrow(next.address));
        return;
    }
    if (next.ask) {
        // A page that keeps trying does not pile questions up.
        if (asking_) {
            base::debugLog(G_LOG_DOMAIN, "browser control: a question is open; not asked: " +
                                             base::narrow(next.address));
            return;
        }
        asking_ = true;
        const HWND holder = holder_;
        const bool agreed = userAgreesToHandOver(GetAncestor(holder, GA_ROOT), next.address);
        // The question's loop may have closed the view's window, and this
        // control with it.
        if (!IsWindow(holder) || reinterpret_cast<BrowserControl*>(GetWindowLongPtrW(holder, GWLP_USERDATA)) != this)
            return;
        asking_ = false;
        if (!agreed) {
            base::debugLog(G_LOG_DOMAIN, "browser control: the user kept the page: " + base::narrow(next.address));
            return;
        }
    }
    startSchemeProgram(next.address);
}

void noteUserInput(const MSG& message) {
    if (!activatesLinks(message.message, message.wParam)) return;
    for (HWND w = message.hwnd; w && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD); w = GetAncestor(w, GA_PARENT)) {
        wchar_t name[64] = {};
        if (!GetClassNameW(w, name, static_cast<int>(std::size(name))) || std::wstring_view(name) != kHolderClass)
            continue;
        if (auto* control = reinterpret_cast<BrowserControl*>(GetWindowLongPtrW(w, GWLP_USERDATA)))
            control->noteInput(message.time);
        return;
    }
}

void BrowserControl::forgetPopupLater() {
    // If the message cannot be posted, the popup is forgotten at once rather than kept.
    if (!holder_ || !PostMessageW(holder_, kForgetPopup, 0, 0)) {
        if (events_) events_->forgetPopup();
    }
}

void BrowserControl::navigationStarting(IDispatch* browser) {
    // The page the user looked at still shows: whatever zoom it has now,
    // the next one keeps.
    if (hasDocument_ && browser_ && sameObject(browser, browser_.get())) pageZoom_.shown(currentPageZoom());
}

void BrowserControl::documentComplete(IDispatch* browser) {
    // The event also fires for frames within a page; only the one for the top-level browser
    // counts.
    if (!browser_ || !sameObject(browser, browser_.get())) return;
    hasDocument_ = true;
    // The page zoom belongs to each page: set again for every one.
    applyPageZoom();
    if (zoomed_) return;
    // The text size belongs to a document, so it is set once there is one;
    // the control keeps it for the pages after.
    Variant level(kMediumTextSize);
    // A failed call leaves zoomed_ false, so the next completed page tries again.
    zoomed_ = check("ExecWB(OLECMDID_ZOOM)",
                    browser_->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, level.get(), nullptr));
}

void BrowserControl::setPageZoom(int percent) {
    if (hasDocument_) pageZoom_.shown(currentPageZoom());
    pageZoom_.setMonitorScale(percent);
    if (hasDocument_) applyPageZoom();
}

int BrowserControl::currentPageZoom() const {
    if (!browser_) return 0;
    Variant zoom;
    // Asked without a value, the command answers with the zoom it has.
    if (FAILED(browser_->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, zoom.get())))
        return 0;
    return V_VT(zoom.get()) == VT_I4 ? static_cast<int>(V_I4(zoom.get())) : 0;
}

void BrowserControl::applyPageZoom() {
    if (!browser_) return;
    // Nothing is set while the control already shows the zoom: the engine's
    // own scale is never multiplied by ours.
    const int zoom = pageZoom_.toSet(currentPageZoom());
    if (zoom == 0) return;
    Variant percent(static_cast<LONG>(zoom));
    check("ExecWB(OLECMDID_OPTICAL_ZOOM)",
          browser_->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, percent.get(), nullptr));
}

bool BrowserControl::closeRequested() {
    const HWND frame = popupFrame();
    // Only the local handle is used after this call, so the result does not depend on this object
    // outliving its popup.
    if (frame) closeBrowserPopup(frame);
    return frame != nullptr;
}

void BrowserControl::titleChanged(const std::wstring& title) {
    if (const HWND frame = popupFrame()) setBrowserPopupTitle(frame, title);
}

void BrowserControl::geometryRequested(Geometry which, long value) {
    if (const HWND frame = popupFrame()) placeBrowserPopup(frame, which, value);
}

// The class name of the root window tells a popup from a layout. For any other root the result is
// null, and the close, title and geometry requests leave that window alone.
HWND BrowserControl::popupFrame() const {
    const HWND root = holder_ ? GetAncestor(holder_, GA_ROOT) : nullptr;
    wchar_t name[64] = {};
    if (!root || !GetClassNameW(root, name, static_cast<int>(std::size(name)))) return nullptr;
    return std::wstring_view(name) == kBrowserPopupClass ? root : nullptr;
}

void BrowserControl::resize(int width, int height) {
    HRESULT result = S_OK;
    if (!object_) return;
    const ComPtr<IOleInPlaceObject> placed = object_.query<IOleInPlaceObject>(&result);
    if (!check("QueryInterface(IOleInPlaceObject)", result)) return;
    // The rectangle is in the holder's client coordinates, so the control starts at 0,0 and fills
    // it.
    const RECT area{0, 0, width, height};
    check("SetObjectRects", placed->SetObjectRects(&area, &area));
}

// Focus that lands on the holder is passed on to the page by activating the control's user
// interface.
void BrowserControl::focusControl() {
    if (!object_ || !holder_) return;
    RECT area{};
    GetClientRect(holder_, &area);
    check("DoVerb(OLEIVERB_UIACTIVATE)", object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_.get(), 0, holder_, &area));
}

void BrowserControl::takeFocus() {
    if (!object_ || !holder_ || !IsWindowEnabled(holder_) || !IsWindowVisible(holder_)) return;
    const HWND focus = GetFocus();
    if (focus && IsChild(holder_, focus)) return;  // in the page already
    // WM_SETFOCUS UI-activates the control, which takes the focus into its
    // own window; one that is active already may leave it with us (Wine's
    // does), so it goes on to the innermost window, where the page's keys go.
    SetFocus(holder_);
    if (GetFocus() != holder_) return;
    HWND inner = GetWindow(holder_, GW_CHILD);
    while (HWND next = inner ? GetWindow(inner, GW_CHILD) : nullptr) inner = next;
    if (inner) SetFocus(inner);
}

bool BrowserControl::goInHistory(short command) {
    const int step = historyStep(command);
    if (step == 0 || !browser_) return false;
    // Fails at either end of the history, where there is nowhere to go.
    check(step < 0 ? "GoBack" : "GoForward", step < 0 ? browser_->GoBack() : browser_->GoForward());
    return true;
}

LRESULT CALLBACK BrowserControl::holderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<BrowserControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_SIZE: self->resize(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_SETFOCUS: self->focusControl(); return 0;
        case kForgetPopup:
            if (self->events_) self->events_->forgetPopup();
            return 0;
        case kHandOver: self->handOverNext(); return 0;
        case WM_APPCOMMAND:
            // The mouse's side buttons (DefWindowProc makes them this) and the
            // keyboard's browser keys come up from the control's windows when
            // the control leaves them.
            if (self->goInHistory(GET_APPCOMMAND_LPARAM(lParam))) return TRUE;
            break;
        case WM_DESTROY:
            // The parent is going first: take the control out while its
            // windows still exist.
            self->shutDown();
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->holder_ = nullptr;
            break;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kit::win32
