// The container side of one hosted browser control: the OLE site it is
// placed in (client site, in-place site, frame, command target and
// document host) and the
// sink for its DWebBrowserEvents2. Both are COM objects the control holds references to,
// so they may outlive the host; the host detaches them when it goes, after
// which they answer without calling back.
#pragma once

#include <windows.h>
#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <oleidl.h>

#include <memory>
#include <string>

#include "kit/win32/com_owners.h"

namespace kit::win32 {

// CGID_DocHostCommandHandler, which mingw's uuid library lacks: the
// engine's questions to its host, the script-error dialog among them.
inline constexpr GUID kDocHostCommands{0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// What the site and the sink ask of the host.
class SiteHost {
public:
    virtual HWND holder() const = 0;
    // A new, not yet navigated browser in a top-level window of ours, as the
    // IDispatch a new-window event hands back; empty when none can be made.
    virtual ComPtr<IDispatch> openPopup() = 0;
    // After the sink answered a new-window request: forget it once the
    // queue is next served (see BrowserEvents::forgetPopup).
    virtual void forgetPopupLater() = 0;
    // A popup handed out for a request that was then refused: close it.
    virtual void discardPopup(IDispatch* popup) = 0;
    // Whether `browser`, as an event names it, is the control itself
    // rather than a frame of its page.
    virtual bool isControl(IDispatch* browser) const = 0;
    // Whether the user's own click or key in the control came just now, so
    // that a hand-over now is theirs rather than the page's. The click is
    // then spent: it answers for one navigation only.
    virtual bool takeClick() = 0;
    // Gives the address to the desktop's handler for its scheme once the
    // control's event has returned; with `ask`, only when the user agrees.
    virtual void handOverLater(const std::wstring& address, bool ask) = 0;
    // `browser` (the control itself, or a frame of its page) is about to
    // leave its document, which still shows.
    virtual void navigationStarting(IDispatch* browser) = 0;
    // A document finished loading in `browser`: the control itself, or one
    // of the frames of its page.
    virtual void documentComplete(IDispatch* browser) = 0;
    // The page asked to close its window; true when the host closes it.
    virtual bool closeRequested() = 0;
    virtual void titleChanged(const std::wstring& title) = 0;
    // The page asked to move or size its window (popups only act on it).
    enum class Geometry { Left, Top, Width, Height };
    virtual void geometryRequested(Geometry which, long value) = 0;

protected:
    ~SiteHost() = default;
};

// The flags the site gives the engine for every document (GetHostInfo):
// no 3-D border of its own, themed scroll bars and form controls, and the
// engine's high-DPI rules (pages at the system's scale, OLECMDID_OPTICAL_ZOOM
// as the whole zoom; see PageZoom).
inline constexpr DWORD kDocHostFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_DPI_AWARE;

class OleSite final : public IOleClientSite,
                       public IOleInPlaceSite,
                       public IOleInPlaceFrame,
                       public IOleCommandTarget,
                       public IDocHostUIHandler {
public:
    explicit OleSite(SiteHost& host) : host_(&host) {}
    OleSite(const OleSite&) = delete;
    OleSite& operator=(const OleSite&) = delete;
    void detach() { host_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
    HRESULT STDMETHODCALLTYPE ShowObject() override;
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override;
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
    // IOleWindow (for both the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnUIActivate() override;
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) override;
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override;
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;
    // IOleInPlaceUIWindow
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT border) override;
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) override;
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override;
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
    // IOleInPlaceFrame
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) override;
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override;
    // Also IDocHostUIHandler's: nothing of ours is modeless.
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, WORD id) override;
    // IOleCommandTarget: the engine asks its host whether to show a page's
    // script error; nothing else is served.
    HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD commands[],
                                          OLECMDTEXT* text) override;
    HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;
    // IDocHostUIHandler: the host's flags (kDocHostFlags); every other
    // question is answered "the engine's own": its context menu, keys,
    // menus, drop target and data objects, no window.external, addresses
    // unchanged, its default settings.
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* at, IUnknown* target, IDispatch* element) override;
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* object, IOleCommandTarget* target,
                                     IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
    HRESULT STDMETHODCALLTYPE HideUI() override;
    HRESULT STDMETHODCALLTYPE UpdateUI() override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL active) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL active) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) override;
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* engines, IDropTarget** replacement) override;
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD reserved, LPWSTR address, LPWSTR* translated) override;
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* data, IDataObject** replacement) override;

private:
    friend struct std::default_delete<OleSite>;  // the last Release frees it
    ~OleSite() = default;
    ULONG references_ = 1;
    SiteHost* host_;
};

class BrowserEvents final : public IDispatch {
public:
    explicit BrowserEvents(SiteHost& host) : host_(&host) {}
    BrowserEvents(const BrowserEvents&) = delete;
    BrowserEvents& operator=(const BrowserEvents&) = delete;
    void detach() {
        host_ = nullptr;
        pendingPopup_.reset();
    }
    // One request for a new window may raise both NewWindow2 and NewWindow3;
    // both get the popup the first one made, or are both refused, until
    // this is called.
    void forgetPopup() {
        pendingPopup_.reset();
        refused_ = false;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: only Invoke is served; the control needs no type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;

private:
    friend struct std::default_delete<BrowserEvents>;
    ~BrowserEvents() = default;
    // `address` only with NewWindow3, which names it.
    void newWindow(VARIANT& popupOut, VARIANT& cancelOut, const std::wstring* address);
    void beforeNavigate(IDispatch* browser, const std::wstring& address, VARIANT_BOOL& cancel);
    ULONG references_ = 1;
    SiteHost* host_;
    ComPtr<IDispatch> pendingPopup_;
    bool refused_ = false;  // the pending request's address may not open a window
};

// A new OleSite / BrowserEvents with its one reference owned by the result.
ComPtr<OleSite> makeOleSite(SiteHost& host);
ComPtr<BrowserEvents> makeBrowserEvents(SiteHost& host);

}  // namespace kit::win32
