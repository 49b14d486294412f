// The Win32 kit's rules that need no window: styles from the border codes,
// colours, fonts, text placement, tray notifications, key masks, where a
// window goes and how a button lays out its content. Kept apart so they are
// tested without a screen.
#pragma once

#include <windows.h>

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
// The web views' page zoom in percent: the pages grow with the rest.
int pageZoomPercent(int dpi);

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

// A CP936 text as the wide APIs take it; invalid bytes become U+FFFD.
std::wstring wideFromCp936(std::string_view cp936);

}  // namespace kit::win32
