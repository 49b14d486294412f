// The Win32 kit's rules that need no window: styles from the border codes,
// colours, fonts, text placement, tray notifications, key masks, where a
// window goes and how a button lays out its content. Kept apart so they are
// tested without a screen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "kit/rules.h"

namespace kit::win32 {

struct WindowStyle {
    DWORD style = 0;
    DWORD exStyle = 0;
    bool operator==(const WindowStyle&) const = default;
};
// The top-level window's styles: always a popup window (an overlapped one
// would get a caption whatever we ask), with the frame of its border code
// and a caption only when the frame has a title or a control box.
WindowStyle windowStyle(Border border, std::string_view title, bool controlBox, bool minimiseBox,
                        bool maximiseBox);

// The colour as GDI takes it; the system default is the button face.
COLORREF colourRef(Colour colour, COLORREF systemDefault);

// A layout font: the height is the character height, the character set the
// system's; empty face: false, the caller takes the default GUI font.
// Its pixel height is scaled to `dpi`.
bool logFont(const Font& font, LOGFONTW& out, int dpi = 96);

// DrawText flags for a text aligned in its box: one line cut at the edge,
// or wrapped at word boundaries (vertical placement is then the caller's).
UINT textFormat(HAlign hAlign, VAlign vAlign, bool wrap);
// Where a wrapped text of `textHeight` starts in a box from top to bottom.
int wrappedTextTop(VAlign vAlign, int top, int bottom, int textHeight);

// The tray event of a notification (the mouse message in the callback's
// lParam); None for the presses and moves that raise nothing.
TrayEvent trayEventFor(UINT mouseMessage);

// The side of the tray icon's picture at this dpi: the small-icon metric the
// system gives for that dpi (`smallIconMetric`, 0 where the system cannot
// say), else the 16-pixel icon scaled: 16, 20, 24, 32 at 96, 120, 144, 192.
int trayIconSize(int dpi, int smallIconMetric);

// How long to wait before adding the tray icon again after `failedAdds`
// refused adds in a row (the shell still starting); 0 once it is time to
// give up and wait for the taskbar to announce itself.
UINT trayRetryDelayMs(int failedAdds);

// A text for one of NOTIFYICONDATAW's fixed fields of `capacity` characters
// with its terminating NUL: cut to fit, never inside a surrogate pair.
std::wstring noticeField(std::wstring_view text, std::size_t capacity);

// The key mask of a mouse message: MK_ flags plus whether Alt is down.
int keyMask(WPARAM mouseKeys, bool altDown);

// What the message loop does with a key message for one of our windows,
// after a web view holding the focus was offered it (`usedByView`: its
// control answered S_OK). A key a page uses is the page's, Esc included.
enum class KeyRoute {
    Page,        // taken: nothing more happens
    NextTabStop, // Tab, Shift+Tab: the focus goes round the tab stops
    Close,       // Esc in a window that closes on it
    Default,     // translated and dispatched as usual
};
KeyRoute keyRoute(UINT message, WPARAM key, bool usedByView, bool escCloses);

// The kind of input a queued message is, for the rule of a wait
// (kit/rules.h: waitRoute). Keys and the mouse, over the client area and
// the frame alike; every other message is no input.
InputKind inputKind(UINT message, WPARAM key);

// Top-left corner of a window of this outer size centred on a screen of
// that size.
POINT centredOrigin(SIZE screen, SIZE window);
// Where a window the layout centres goes: centred on its monitor when it
// fits inside the monitor's work area (the monitor less the taskbar), else
// moved only as far as it must to lie inside it; where it is larger than
// the work area, its top-left corner is the work area's, so its top edge and
// the controls along it can always be reached.
POINT placedOrigin(const RECT& monitor, const RECT& workArea, SIZE window);

// Display scale. The layouts are in pixels of a 96-dpi display; on a
// monitor of another scale each length is multiplied by dpi / 96.
inline constexpr int kDesignDpi = 96;
// A length at this dpi, rounded to the nearest pixel (halves away from 0).
int scaled(int length, int dpi);
// A control's rectangle at this dpi: its edges are scaled, not its size,
// so controls that meet in the layout still meet, with no gap or overlap.
RECT scaledPlace(int left, int top, int width, int height, int dpi);
// A length on the screen in the layout's pixels again.
int designLength(int pixels, int dpi);
// A monitor's scale in percent (100 at 96 dpi): the zoom the web views'
// pages need to grow with the rest of the window.
int pageZoomPercent(int dpi);

// The zoom of one web view's pages (OLECMDID_OPTICAL_ZOOM, percent). The
// host declares itself DPI-aware to the engine, so the engine starts each
// page at the system's scale by itself and the optical zoom it is given is
// the whole zoom (100: one CSS pixel per screen pixel), not a factor on top
// of that scale. The engine knows only the system's dpi: a view on a monitor
// of another scale needs the zoom set, once, and nothing else does. A zoom
// the user chose (Ctrl+wheel, Ctrl+plus) is kept across the view's pages
// for the run, and follows the view to another monitor.
class PageZoom {
public:
    // `engineScale`: the scale the engine shows a new page at by itself,
    // pageZoomPercent(system dpi).
    explicit PageZoom(int engineScale) : monitorScale_(engineScale), shown_(engineScale) {}
    // The scale of the monitor the view is on, pageZoomPercent(its dpi).
    void setMonitorScale(int percent);
    // What the control shows (0: unknown), read while the page the user
    // looked at is still there: before the view leaves it, before a new
    // scale is applied. Another zoom than the one last set is the user's.
    void shown(int percent);
    // The zoom to set on the control now, for a new page or a new scale, or
    // 0 when it already shows that (`current`: what the control shows now,
    // 0 when it cannot tell).
    int toSet(int current);
    // The zoom the view's pages are to be shown at.
    int wanted() const;

    static constexpr int kMinimum = 10, kMaximum = 1000;  // the optical zoom's range

private:
    int monitorScale_;
    int userZoom_ = 10000;  // the user's own factor in hundredths of a percent
    int shown_;             // what the control was last seen or set to show
};

// A window a page opens for itself (window.open, target="_blank"). The page
// speaks in CSS pixels: the size of its content and the place of the
// window's outer corner; the window takes them times its monitor's scale.
struct PageWindowPlace {
    // The outer corner, measured from the monitor's own corner, which keeps
    // its place; none: centred on the monitor.
    std::optional<int> left, top;
    int width = 800, height = 600;  // the content, less the frame
    bool operator==(const PageWindowPlace&) const = default;
};
// The content is never smaller than this (CSS pixels), as in browsers.
inline constexpr int kPageWindowMinimum = 100;
// The frame's edges as AdjustWindowRectExForDpi makes them of an empty
// rectangle at the same dpi: left and top negative, right and bottom positive.
using FrameEdges = RECT;
// The outer size of a window whose content is this many CSS pixels.
SIZE pageWindowSize(int width, int height, int dpi, const FrameEdges& edges);
// The window's outer rectangle on a monitor of this scale: never larger than
// the work area and never starting off it (kit::pageWindowBox); without a
// place of its own, centred over `opener` (the opening page's top-level
// window), or on the monitor when there is none.
RECT pageWindowRect(const PageWindowPlace& place, const RECT& monitor, const RECT& workArea, int dpi,
                    const FrameEdges& edges, const std::optional<RECT>& opener = std::nullopt);
// What a page would ask for to have the window where it is now (moved by the
// user, or onto another monitor): its corner and content size in CSS pixels.
PageWindowPlace pageWindowPlaceOf(const RECT& outer, const RECT& monitor, int dpi, const FrameEdges& edges);

// True once the pointer has left the drag rectangle around the press.
bool beyondDragThreshold(POINT press, POINT now, SIZE threshold);

// A tray menu's corner: right-aligned to the cursor, 5 pixels left of and
// above it.
POINT trayMenuCorner(POINT cursor);

// Where a button draws its picture and its caption. Alone, the picture is
// centred both ways; with a caption it stands at the left and the caption
// takes the rest. Pressed, the content moves one pixel right and down.
struct ButtonContent {
    POINT picture{};
    RECT caption{};
    RECT clip{};  // a raised button's content stays inside its edge
};
// Its margins and the pressed shift grow with the display scale (`dpi`).
ButtonContent buttonContent(SIZE button, SIZE picture, bool hasCaption, bool pressed, bool flat, int dpi = 96);

// The browser control's navigation event does not say whether the user
// asked for it; the user's own input to the control does. A press or
// release of the left button, or Enter or Space going down or up, in the
// control's windows counts as a click for hand-overs that come within this
// many milliseconds; later ones are the page's own.
inline constexpr DWORD kClickHandOverMs = 1000;
bool activatesLinks(UINT message, WPARAM key);
// `inputTick` and `nowTick` are GetTickCount values (MSG::time): they wrap
// after 49.7 days, so only their difference counts.
bool clickedJustNow(bool hadInput, DWORD inputTick, DWORD nowTick);

// A CP936 text as the wide APIs take it; invalid bytes become U+FFFD.
std::wstring wideFromCp936(std::string_view cp936);

// The step in a web view's history a WM_APPCOMMAND asks for (the command of
// GET_APPCOMMAND_LPARAM): the mouse's side buttons and the keyboard's
// browser keys come as these. -1 back, 1 forward, 0 none.
int historyStep(short appCommand);

}  // namespace kit::win32
