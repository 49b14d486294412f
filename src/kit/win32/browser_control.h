// One hosted web browser control and the child window holding it: what
// BrowserHost and the windows pages open for themselves are built on.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <oleidl.h>

#include <deque>
#include <string>

#include "kit/win32/com_owners.h"
#include "kit/win32/ole_site.h"
#include "kit/win32/rules.h"

namespace kit::win32 {

class BrowserControl final : public SiteHost {
public:
    // The holder is made even when the control cannot be (it then shows
    // the window colour); a parent that is no window gives neither.
    BrowserControl(HWND parent, RECT bounds, bool disabled);
    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    bool ok() const { return static_cast<bool>(browser_); }
    HWND window() const { return holder_; }
    void navigate(const std::wstring& address);
    void refresh();
    // The scale of the view's monitor in percent, pageZoomPercent(its dpi):
    // its pages are shown at it, with the user's own zoom on top (PageZoom).
    void setPageZoom(int percent);
    bool translateKey(MSG& message);
    void takeFocus();
    // The control's automation object, as a new-window event hands it back.
    ComPtr<IDispatch> application() const;
    // The address of the page it shows (LocationURL); empty before one.
    std::wstring address() const;
    // Where the control raises its events (DWebBrowserEvents2).
    ComPtr<IDispatch> events() const;
    // Makes the control known to the engine as a browser of its own, so a
    // page's window.opener and named windows reach it.
    void registerAsBrowser();
    // The user's own click or key in the control's windows, at `tick`
    // (see noteUserInput).
    void noteInput(DWORD tick);

    // SiteHost
    HWND holder() const override { return holder_; }
    ComPtr<IDispatch> openPopup() override;
    void forgetPopupLater() override;
    void discardPopup(IDispatch* popup) override;
    bool isControl(IDispatch* browser) const override;
    bool takeClick() override;
    void handOverLater(const std::wstring& address, bool ask) override;
    void navigationStarting(IDispatch* browser) override;
    void documentComplete(IDispatch* browser) override;
    bool closeRequested() override;
    void titleChanged(const std::wstring& title) override;
    void geometryRequested(Geometry which, long value) override;

private:
    static LRESULT CALLBACK holderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool embed();
    void connectEvents();
    void resize(int width, int height);
    void focusControl();
    // Back or forward for a WM_APPCOMMAND; false when it asks for neither.
    bool goInHistory(short command);
    void applyPageZoom();
    // The control's optical zoom now; 0 when it cannot tell.
    int currentPageZoom() const;
    void handOverNext();
    // Takes the control out of the holder and lets go of it; idempotent.
    void shutDown();
    // The top-level window of ours this control fills, when it is a page's
    // own window; null inside a layout.
    HWND popupFrame() const;

    HWND holder_ = nullptr;  // destroyed with this object, unless its parent went first
    ComPtr<OleSite> site_;
    ComPtr<BrowserEvents> events_;
    ComPtr<IOleObject> object_;
    ComPtr<IWebBrowser2> browser_;
    ComPtr<IConnectionPoint> connection_;
    DWORD cookie_ = 0;
    bool zoomed_ = false;  // text size set on a document of the control's
    PageZoom pageZoom_;
    bool hasDocument_ = false;
    struct HandOver {
        std::wstring address;
        bool ask = false;  // the page's own: the user agrees first
    };
    std::deque<HandOver> handOvers_;  // addresses for the desktop, one posted message each
    bool asking_ = false;             // a question of ours is open
    bool hadInput_ = false;
    DWORD inputTick_ = 0;  // of the user's last click or key here
};

}  // namespace kit::win32
