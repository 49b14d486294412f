// The top-level windows of ours that pages open for themselves
// (window.open, target="_blank"): each holds one browser control of its own
// and goes when closed; the user's browser is never asked.
#pragma once

#include <windows.h>

#include <string>

#include "kit/win32/com_owners.h"
#include "kit/win32/ole_site.h"

namespace kit::win32 {

inline constexpr wchar_t kBrowserPopupClass[] = L"LanqueBrowserPopup";

// A new window, shown, with a browser that has not navigated yet and is
// registered as a browser (window.opener, named windows); its automation
// object, or empty when no window or control can be made. It opens on the
// monitor of `opener`'s window (the primary one without), 800 x 600 CSS
// pixels at that monitor's scale, centred over that top-level window, which
// owns it; its pages zoomed to the scale.
ComPtr<IDispatch> openBrowserPopup(HWND opener = nullptr);

// Closes the window whose control's automation object is `popup`, once the
// queue is next served; nothing when it is none of these windows.
void discardBrowserPopup(IDispatch* popup);

// Carries out what a page asks of its own window (`frame`, one of the above).
void closeBrowserPopup(HWND frame);
// The page's title; without one its address, else the program's title.
void setBrowserPopupTitle(HWND frame, const std::wstring& title);
// The sink the window's control raises its events on (DWebBrowserEvents2).
ComPtr<IDispatch> browserPopupEvents(HWND frame);
// A page's left, top, width or height (DWebBrowserEvents2::WindowSet...),
// in CSS pixels; the window keeps to its monitor's work area.
void placeBrowserPopup(HWND frame, SiteHost::Geometry which, long value);

}  // namespace kit::win32
