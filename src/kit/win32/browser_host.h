// The web view's engine on Windows: the system web browser control
// (CLSID_WebBrowser, driven through IWebBrowser2) hosted in place in a child
// window of ours. Made on-line and not silent; text size medium once its
// first document is there. A page's request for a new window gets a
// top-level window of ours with a control of its own. Addresses a page
// goes to are judged by base::pageNavigation: other programs' schemes go to
// the desktop's handler (at once after a click, else once the user agreed),
// local files and the system's own tools nowhere.
//
// OLE must be initialised on the thread (OleInitialize) before a host is
// made; without it, or without the control, ok() is false and every call
// does nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace kit::win32 {

class BrowserControl;

class BrowserHost {  // one browser control filling a child window
public:
    // Creates the control inside `parent` at the rectangle; host.ok()==false when the system has none.
    // A disabled host shows its page but takes no input.
    BrowserHost(HWND parent, RECT bounds, bool disabled);
    ~BrowserHost();
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    bool ok() const;
    // Navigate with no flags (the page enters the history), no target
    // frame, no post data and no extra headers.
    void navigate(const std::wstring& address);  // address already passed through base::viewAddress
    void refresh();
    // The scale of the monitor the view is on, pageZoomPercent(its dpi):
    // pages are shown at it, with the user's own zoom on top, and the
    // engine's own scaling is never multiplied by it (see PageZoom).
    void setPageZoom(int percent);
    // True when the control has the keyboard focus and used the key (for the Esc rule: offered to the browser first).
    bool translateKey(MSG& message);
    // The keyboard to the page (the control's own window), unless it is
    // there already; nothing while the host is disabled or hidden.
    void takeFocus();
    HWND window() const;  // the child window holding the control; null only when `parent` was no window

private:
    std::unique_ptr<BrowserControl> control_;
};

// Asks the control for the newest document mode the system has when it runs
// in this executable (the per-user browser-emulation setting, keyed by the
// executable's file name); without it the control renders as an old engine
// would. Call once at start, before the first host.
void enableModernBrowserMode();

// Turns on, for this process, what the engine does for its own browser
// only (a hosting program must ask): no navigation click sound, and the
// protections that keep a page from reaching beyond its zone. None that
// would stop a download, a pop-up or a page's dialog. Call once at start,
// before the first host.
void enableHostFeatures();


// The program's message loop shows each message here before it is
// dispatched: the user's clicks and keys in a control's windows let that
// control's page hand an address over without asking (kClickHandOverMs).
void noteUserInput(const MSG& message);
// The program's message loop offers each key message of a page's own window
// here first: true when that window's control used it.
bool translatePopupKey(MSG& message);
// Closes the windows pages opened; call before OLE is released at the end.
void closeBrowserPopups();

}  // namespace kit::win32
