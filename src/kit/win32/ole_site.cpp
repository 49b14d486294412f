#include "kit/win32/ole_site.h"

#include <exdispid.h>

#include <string>

#include "base/address.h"
#include "base/debug_log.h"
#include "base/wide_win32.h"

namespace kit::win32 {

namespace {

void logDecision(std::string_view what, const std::wstring& address) {
    base::debugLog(G_LOG_DOMAIN, "browser control: " + std::string(what) + ": " + base::narrow(address));
}

}  // namespace

// --- OleSite ---------------------------------------------------------------------

ComPtr<OleSite> makeOleSite(SiteHost& host) { return ComPtr<OleSite>(std::make_unique<OleSite>(host).release()); }

HRESULT OleSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
        *object = static_cast<IOleInPlaceFrame*>(this);
    } else if (IsEqualIID(iid, IID_IOleCommandTarget)) {
        *object = static_cast<IOleCommandTarget*>(this);
    } else if (IsEqualIID(iid, IID_IDocHostUIHandler)) {
        *object = static_cast<IDocHostUIHandler*>(this);
    } else {
        // No IDispatch: the control then takes the default for every
        // ambient property.
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG OleSite::AddRef() { return ++references_; }

ULONG OleSite::Release() {
    const ULONG left = --references_;
    if (left == 0) std::unique_ptr<OleSite> last(this);
    return left;
}

HRESULT OleSite::SaveObject() { return E_NOTIMPL; }
HRESULT OleSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}
HRESULT OleSite::GetContainer(IOleContainer** container) {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}
HRESULT OleSite::ShowObject() { return S_OK; }
HRESULT OleSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT OleSite::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT OleSite::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = host_ ? host_->holder() : nullptr;
    return *window ? S_OK : E_FAIL;
}
HRESULT OleSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT OleSite::CanInPlaceActivate() { return host_ ? S_OK : S_FALSE; }
HRESULT OleSite::OnInPlaceActivate() { return S_OK; }
HRESULT OleSite::OnUIActivate() { return S_OK; }

HRESULT OleSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    const HWND holder = host_ ? host_->holder() : nullptr;
    if (!holder) return E_FAIL;
    // The control fills the holder window.
    GetClientRect(holder, position);
    *clip = *position;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    info->fMDIApp = FALSE;
    info->hwndFrame = GetAncestor(holder, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT OleSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT OleSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT OleSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT OleSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT OleSite::DeactivateAndUndo() { return E_NOTIMPL; }
// The holder decides the control's place (it follows the holder's size).
HRESULT OleSite::OnPosRectChange(LPCRECT) { return S_OK; }

// No toolbars, menus or status bar of the control's are wanted in our windows.
HRESULT OleSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT OleSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT OleSite::SetBorderSpace(LPCBORDERWIDTHS widths) { return widths ? INPLACE_E_NOTOOLSPACE : S_OK; }
HRESULT OleSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT OleSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT OleSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT OleSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT OleSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT OleSite::EnableModeless(BOOL) { return S_OK; }
HRESULT OleSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

HRESULT OleSite::QueryStatus(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT* text) {
    if (!commands && count > 0) return E_POINTER;
    const bool ours = group && IsEqualGUID(*group, kDocHostCommands);
    if (group && !ours) return OLECMDERR_E_UNKNOWNGROUP;
    for (ULONG i = 0; i < count; ++i) {
        const bool served = ours && commands[i].cmdID == OLECMDID_SHOWSCRIPTERROR;
        commands[i].cmdf = served ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
    }
    if (text) {
        text->cwActual = 0;
        if (text->cwBuf > 0) text->rgwz[0] = L'\0';
    }
    return S_OK;
}

HRESULT OleSite::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT* out) {
    if (group && !IsEqualGUID(*group, kDocHostCommands)) return OLECMDERR_E_UNKNOWNGROUP;
    if (!group || id != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    // A page's script error is the page's business: no dialog, and its
    // scripts go on. alert, confirm and prompt are not asked here.
    base::debugLog(G_LOG_DOMAIN, "browser control: script error not shown");
    if (out) {
        VariantClear(out);
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = VARIANT_TRUE;
    }
    return S_OK;
}

// IDocHostUIHandler. Where a method has an answer for "the host adds
// nothing", that is the answer; out-pointers are always cleared.
HRESULT OleSite::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_FALSE; }  // the engine shows its own

HRESULT OleSite::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info) return E_POINTER;
    if (info->cbSize < sizeof(DOCHOSTUIINFO)) return E_INVALIDARG;
    info->dwFlags = kDocHostFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
}

HRESULT OleSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) {
    return S_FALSE;  // the engine's own; the frame has no room for toolbars anyway
}
HRESULT OleSite::HideUI() { return S_OK; }
HRESULT OleSite::UpdateUI() { return S_OK; }
HRESULT OleSite::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT OleSite::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT OleSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
// Not used here: the engine handles its keys (find, zoom, copy, F5).
HRESULT OleSite::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

HRESULT OleSite::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    if (key) *key = nullptr;  // the engine's settings of the user
    return S_FALSE;
}
HRESULT OleSite::GetDropTarget(IDropTarget*, IDropTarget** replacement) {
    if (replacement) *replacement = nullptr;
    return E_NOTIMPL;  // the engine's own
}
HRESULT OleSite::GetExternal(IDispatch** external) {
    if (external) *external = nullptr;
    return E_NOTIMPL;  // pages get no object of ours
}
HRESULT OleSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
    if (translated) *translated = nullptr;
    return S_FALSE;  // unchanged
}
HRESULT OleSite::FilterDataObject(IDataObject*, IDataObject** replacement) {
    if (replacement) *replacement = nullptr;
    return S_FALSE;  // unchanged
}

// --- BrowserEvents ---------------------------------------------------------------

namespace {

// Arguments arrive last first: the event's first parameter is the last entry.
VARIANT* argument(DISPPARAMS* parameters, UINT position) {
    if (!parameters || !parameters->rgvarg || position >= parameters->cArgs) return nullptr;
    return &parameters->rgvarg[parameters->cArgs - 1 - position];
}

bool hasType(const VARIANT* value, VARTYPE type) { return value && V_VT(value) == type; }

// A text argument, by value or inside a VARIANT by reference.
bool readText(const VARIANT* value, std::wstring& out) {
    if (hasType(value, VT_VARIANT | VT_BYREF)) value = V_VARIANTREF(value);
    if (!hasType(value, VT_BSTR)) return false;
    const BSTR text = V_BSTR(value);
    out.assign(text ? text : L"", text ? SysStringLen(text) : 0);
    return true;
}

// A number argument, by value or by reference.
bool readLong(const VARIANT* value, long& out) {
    if (hasType(value, VT_I4)) out = V_I4(value);
    else if (hasType(value, VT_I4 | VT_BYREF) && V_I4REF(value)) out = *V_I4REF(value);
    else return false;
    return true;
}

}  // namespace

ComPtr<BrowserEvents> makeBrowserEvents(SiteHost& host) {
    return ComPtr<BrowserEvents>(std::make_unique<BrowserEvents>(host).release());
}

HRESULT BrowserEvents::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, DIID_DWebBrowserEvents2))
        return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG BrowserEvents::AddRef() { return ++references_; }

ULONG BrowserEvents::Release() {
    const ULONG left = --references_;
    if (left == 0) std::unique_ptr<BrowserEvents> last(this);
    return left;
}

HRESULT BrowserEvents::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT BrowserEvents::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}
HRESULT BrowserEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT BrowserEvents::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) {
    if (!host_) return S_OK;
    switch (id) {
        case DISPID_NEWWINDOW2:  // (IDispatch** ppDisp, VARIANT_BOOL* Cancel)
        case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, DWORD flags, BSTR context, BSTR url)
        {
            VARIANT* popup = argument(parameters, 0);
            VARIANT* cancel = argument(parameters, 1);
            std::wstring address;
            const bool named = id == DISPID_NEWWINDOW3 && readText(argument(parameters, 4), address);
            if (hasType(popup, VT_DISPATCH | VT_BYREF) && hasType(cancel, VT_BOOL | VT_BYREF))
                newWindow(*popup, *cancel, named ? &address : nullptr);
            break;
        }
        // (IDispatch* pDisp, VARIANT* URL, Flags, TargetFrameName, PostData, Headers, VARIANT_BOOL* Cancel)
        case DISPID_BEFORENAVIGATE2:
        {
            const VARIANT* browser = argument(parameters, 0);
            VARIANT* cancel = argument(parameters, 6);
            std::wstring address;
            if (hasType(browser, VT_DISPATCH)) host_->navigationStarting(V_DISPATCH(browser));
            if (hasType(browser, VT_DISPATCH) && readText(argument(parameters, 1), address) &&
                hasType(cancel, VT_BOOL | VT_BYREF) && V_BOOLREF(cancel))
                beforeNavigate(V_DISPATCH(browser), address, *V_BOOLREF(cancel));
            break;
        }
        case DISPID_DOCUMENTCOMPLETE:  // (IDispatch* pDisp, VARIANT* URL)
        {
            const VARIANT* browser = argument(parameters, 0);
            if (hasType(browser, VT_DISPATCH)) host_->documentComplete(V_DISPATCH(browser));
            break;
        }
        case DISPID_WINDOWCLOSING:  // (VARIANT_BOOL IsChildWindow, VARIANT_BOOL* Cancel)
        {
            VARIANT* cancel = argument(parameters, 1);
            if (!hasType(cancel, VT_BOOL | VT_BYREF) || !V_BOOLREF(cancel)) break;
            // The control never closes anything of ours itself: the host
            // does, or the page stays.
            host_->closeRequested();
            *V_BOOLREF(cancel) = VARIANT_TRUE;
            break;
        }
        case DISPID_TITLECHANGE:  // (BSTR Text)
        {
            const VARIANT* title = argument(parameters, 0);
            if (hasType(title, VT_BSTR) && V_BSTR(title))
                host_->titleChanged(std::wstring(V_BSTR(title), SysStringLen(V_BSTR(title))));
            break;
        }
        case DISPID_WINDOWSETLEFT:
        case DISPID_WINDOWSETTOP:
        case DISPID_WINDOWSETWIDTH:
        case DISPID_WINDOWSETHEIGHT: {
            long value = 0;
            if (!readLong(argument(parameters, 0), value)) break;
            const auto which = id == DISPID_WINDOWSETLEFT  ? SiteHost::Geometry::Left
                               : id == DISPID_WINDOWSETTOP ? SiteHost::Geometry::Top
                               : id == DISPID_WINDOWSETWIDTH ? SiteHost::Geometry::Width
                                                             : SiteHost::Geometry::Height;
            host_->geometryRequested(which, value);
            break;
        }
        default: break;
    }
    return S_OK;
}

void BrowserEvents::beforeNavigate(IDispatch* browser, const std::wstring& address, VARIANT_BOOL& cancel) {
    const std::string narrowed = base::narrow(address);
    const base::PageNavigation verdict = base::pageNavigation(narrowed);
    const bool top = host_->isControl(browser);
    if (verdict == base::PageNavigation::Load) {
        // A click that brings another page is spent on it: that page may
        // not hand over in the click's name as it loads.
        if (top && base::isWebAddress(narrowed)) host_->takeClick();
        return;
    }
    // The view stays where it is; only the page itself, never a frame of
    // it, may start another program.
    cancel = VARIANT_TRUE;
    const base::HandOverStep step = base::handOverStep(top ? verdict : base::PageNavigation::Refuse,
                                                       top && host_->takeClick());
    if (step == base::HandOverStep::Refuse) {
        logDecision(top ? "navigation refused" : "navigation in a frame refused", address);
        return;
    }
    const bool ask = step == base::HandOverStep::Ask;
    logDecision(ask ? "navigation to be asked about" : "navigation handed over", address);
    host_->handOverLater(address, ask);
}

void BrowserEvents::newWindow(VARIANT& popupOut, VARIANT& cancelOut, const std::wstring* address) {
    IDispatch** popup = V_DISPATCHREF(&popupOut);
    VARIANT_BOOL* cancel = V_BOOLREF(&cancelOut);
    if (!popup || !cancel) return;
    if (address && !refused_) {
        const base::PageNavigation verdict = base::pageNavigation(base::narrow(*address));
        if (verdict != base::PageNavigation::Load) {
            // The request's other event may already have made a window.
            const bool forgetting = static_cast<bool>(pendingPopup_);
            if (pendingPopup_) {
                host_->discardPopup(pendingPopup_.get());
                pendingPopup_.reset();
            }
            refused_ = true;
            const base::HandOverStep step = base::handOverStep(verdict, host_->takeClick());
            if (step == base::HandOverStep::Refuse) {
                logDecision("new window refused", *address);
            } else {
                const bool ask = step == base::HandOverStep::Ask;
                logDecision(ask ? "new window to be asked about" : "new window handed over", *address);
                host_->handOverLater(*address, ask);
            }
            if (!forgetting) host_->forgetPopupLater();
        }
    }
    if (refused_) {
        *cancel = VARIANT_TRUE;
        return;
    }
    if (!pendingPopup_) {
        pendingPopup_ = host_->openPopup();
        if (pendingPopup_) host_->forgetPopupLater();
    }
    if (!pendingPopup_) {
        // Without a window of ours the page gets none: never the control's
        // own browser window.
        *cancel = VARIANT_TRUE;
        return;
    }
    if (*popup) (*popup)->Release();
    *popup = ComPtr<IDispatch>(pendingPopup_).detach();
    *cancel = VARIANT_FALSE;
}

}  // namespace kit::win32
