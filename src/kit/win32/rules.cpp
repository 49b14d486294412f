#include "kit/win32/rules.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/text.h"
#include "base/wide_win32.h"

namespace kit::win32 {

WindowStyle windowStyle(Border border, std::string_view title, bool controlBox, bool minimiseBox,
                        bool maximiseBox) {
    struct Frame {
        DWORD style;
        DWORD exStyle;
    };
    // Sizable frames are thick frames, fixed ones dialog frames; tool
    // windows have the short caption, styles 5 and 6 a sunken client edge.
    static constexpr Frame frames[] = {
        {0, 0},                                  // 0 none
        {WS_THICKFRAME, 0},                      // 1 sizable
        {WS_DLGFRAME, 0},                        // 2 fixed thin dialog frame
        {WS_THICKFRAME, WS_EX_TOOLWINDOW},       // 3 sizable tool window
        {WS_DLGFRAME, WS_EX_TOOLWINDOW},         // 4 fixed tool window
        {WS_THICKFRAME, WS_EX_CLIENTEDGE},       // 5 sizable, sunken client edge
        {WS_DLGFRAME, WS_EX_CLIENTEDGE},         // 6 fixed, sunken client edge
    };
    const auto index = static_cast<std::size_t>(border);
    const Frame frame = index < std::size(frames) ? frames[index] : frames[0];
    WindowStyle s{.style = WS_POPUP | WS_CLIPCHILDREN | frame.style, .exStyle = frame.exStyle};
    if (frame.style != 0 && (!title.empty() || controlBox)) {
        s.style |= WS_CAPTION;
        if (controlBox) s.style |= WS_SYSMENU;
        if (minimiseBox) s.style |= WS_MINIMIZEBOX;
        if (maximiseBox) s.style |= WS_MAXIMIZEBOX;
    }
    return s;
}

COLORREF colourRef(Colour colour, COLORREF systemDefault) {
    // Layout colours are 0x00BBGGRR already, as GDI has them.
    return colour == kSystemDefault ? systemDefault : static_cast<COLORREF>(colour & 0x00FFFFFFu);
}

bool logFont(const Font& font, LOGFONTW& out, int dpi) {
    if (font.face.empty() && font.pixelHeight == 0) return false;
    out = LOGFONTW{};
    // Negative: the character height, not the cell's.
    out.lfHeight = -scaled(std::abs(font.pixelHeight), dpi);
    out.lfWeight = font.weight > 0 ? font.weight : FW_NORMAL;
    out.lfCharSet = DEFAULT_CHARSET;
    out.lfOutPrecision = OUT_DEFAULT_PRECIS;
    out.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    out.lfQuality = DEFAULT_QUALITY;
    out.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::wstring face = base::widen(font.face);
    face.copy(out.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return true;
}

UINT textFormat(HAlign hAlign, VAlign vAlign, bool wrap) {
    UINT format = DT_NOPREFIX;
    switch (hAlign) {
        case HAlign::Left: format |= DT_LEFT; break;
        case HAlign::Centre: format |= DT_CENTER; break;
        case HAlign::Right: format |= DT_RIGHT; break;
    }
    if (wrap) return format | DT_WORDBREAK;
    format |= DT_SINGLELINE;
    switch (vAlign) {
        case VAlign::Top: format |= DT_TOP; break;
        case VAlign::Centre: format |= DT_VCENTER; break;
        case VAlign::Bottom: format |= DT_BOTTOM; break;
    }
    return format;
}

int wrappedTextTop(VAlign vAlign, int top, int bottom, int textHeight) {
    switch (vAlign) {
        case VAlign::Centre: return top + (bottom - top - textHeight) / 2;
        case VAlign::Bottom: return bottom - textHeight;
        case VAlign::Top: break;
    }
    return top;
}

TrayEvent trayEventFor(UINT mouseMessage) {
    switch (mouseMessage) {
        case WM_LBUTTONUP: return TrayEvent::LeftRelease;
        case WM_LBUTTONDBLCLK: return TrayEvent::LeftDoubleClick;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU: return TrayEvent::RightRelease;
        default: return TrayEvent::None;
    }
}

int trayIconSize(int dpi, int smallIconMetric) {
    // A metric far from the 16-pixel icon's scaled size is not believed.
    constexpr int kLargestTrayIcon = 256;
    if (smallIconMetric > 0 && smallIconMetric <= kLargestTrayIcon) return smallIconMetric;
    return scaled(16, dpi > 0 ? dpi : kDesignDpi);
}

namespace {
// The waits between adds the shell refused, in order; the last repeats
// until kTrayAddAttempts adds have failed (about three minutes in all), by
// when a shell that starts has announced its taskbar (TaskbarCreated).
constexpr UINT kTrayRetryDelays[] = {1000, 2000, 3000, 5000};
constexpr int kTrayAddAttempts = 40;
}  // namespace

UINT trayRetryDelayMs(int failedAdds) {
    if (failedAdds <= 0 || failedAdds >= kTrayAddAttempts) return 0;
    constexpr int steps = static_cast<int>(std::size(kTrayRetryDelays));
    return kTrayRetryDelays[std::min(failedAdds, steps) - 1];
}

std::wstring noticeField(std::wstring_view text, std::size_t capacity) {
    if (capacity == 0) return {};
    std::size_t length = std::min(text.size(), capacity - 1);
    // A high surrogate left without its low half would show as a box.
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    return std::wstring(text.substr(0, length));
}

KeyRoute keyRoute(UINT message, WPARAM key, bool usedByView, bool escCloses) {
    if (usedByView) return KeyRoute::Page;
    if (message != WM_KEYDOWN) return KeyRoute::Default;
    if (key == VK_TAB) return KeyRoute::NextTabStop;
    return key == VK_ESCAPE && escCloses ? KeyRoute::Close : KeyRoute::Default;
}

// WM_NCPOINTERUPDATE to WM_POINTERHWHEEL: Windows 8's, past the headers' 7.
constexpr UINT kFirstPointerMessage = 0x0241, kLastPointerMessage = 0x024F;

InputKind inputKind(UINT message, WPARAM key) {
    if (message == WM_KEYDOWN && key == VK_ESCAPE) return InputKind::Escape;
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return InputKind::Key;
    const bool mouse = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                       (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_NCMOUSEHOVER ||
                       message == WM_NCMOUSELEAVE || message == WM_MOUSEHOVER || message == WM_MOUSELEAVE ||
                       message == WM_TOUCH || (message >= kFirstPointerMessage && message <= kLastPointerMessage);
    return mouse ? InputKind::Pointer : InputKind::None;
}

int keyMask(WPARAM mouseKeys, bool altDown) {
    int keys = 0;
    if (mouseKeys & MK_CONTROL) keys |= kCtrl;
    if (mouseKeys & MK_SHIFT) keys |= kShift;
    if (altDown) keys |= kAlt;
    return keys;
}

POINT centredOrigin(SIZE screen, SIZE window) {
    return {(screen.cx - window.cx) / 2, (screen.cy - window.cy) / 2};
}

POINT placedOrigin(const RECT& monitor, const RECT& workArea, SIZE window) {
    const POINT centred = centredOrigin({monitor.right - monitor.left, monitor.bottom - monitor.top}, window);
    const auto inside = [](LONG at, LONG size, LONG first, LONG last) {
        if (size >= last - first) return first;  // too large: its start shows
        return std::clamp(at, first, last - size);
    };
    return {inside(monitor.left + centred.x, window.cx, workArea.left, workArea.right),
            inside(monitor.top + centred.y, window.cy, workArea.top, workArea.bottom)};
}

int scaled(int length, int dpi) { return MulDiv(length, dpi, kDesignDpi); }

RECT scaledPlace(int left, int top, int width, int height, int dpi) {
    return {scaled(left, dpi), scaled(top, dpi), scaled(left + std::max(width, 0), dpi),
            scaled(top + std::max(height, 0), dpi)};
}

int designLength(int pixels, int dpi) { return dpi > 0 ? MulDiv(pixels, kDesignDpi, dpi) : pixels; }

int pageZoomPercent(int dpi) { return scaled(100, dpi); }

void PageZoom::setMonitorScale(int percent) {
    if (percent > 0) monitorScale_ = percent;
}

void PageZoom::shown(int percent) {
    if (percent <= 0 || percent == shown_) return;
    // Kept as a factor, so that it follows the view to a monitor of another
    // scale; hundredths keep a round trip to the same percent.
    userZoom_ = MulDiv(percent, 10000, monitorScale_);
    shown_ = percent;
}

int PageZoom::wanted() const {
    return std::clamp(MulDiv(userZoom_, monitorScale_, 10000), kMinimum, kMaximum);
}

int PageZoom::toSet(int current) {
    const int zoom = wanted();
    // Unknown: the control still shows what it showed last.
    const int showing = current > 0 ? current : shown_;
    shown_ = zoom;
    return showing == zoom ? 0 : zoom;
}

namespace {

// Far beyond any screen, yet clear of overflow in the scaling.
constexpr int kPageLengthLimit = 1 << 20;

int pageLength(int css) { return std::clamp(css, -kPageLengthLimit, kPageLengthLimit); }

}  // namespace

SIZE pageWindowSize(int width, int height, int dpi, const FrameEdges& edges) {
    const auto content = [dpi](int css) { return scaled(std::clamp(css, kPageWindowMinimum, kPageLengthLimit), dpi); };
    return {content(width) + edges.right - edges.left, content(height) + edges.bottom - edges.top};
}

RECT pageWindowRect(const PageWindowPlace& place, const RECT& monitor, const RECT& workArea, int dpi,
                    const FrameEdges& edges, const std::optional<RECT>& opener) {
    const SIZE size = pageWindowSize(place.width, place.height, dpi, edges);
    // The page's corner is measured from the monitor's, in CSS pixels.
    const auto at = [dpi](const std::optional<int>& css, LONG origin) -> std::optional<int> {
        if (!css) return std::nullopt;
        return origin + scaled(pageLength(*css) - pageLength(origin), dpi);
    };
    const auto box = [](const RECT& r) {
        return Rect{r.left, r.top, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
    };
    const Rect placed =
        pageWindowBox({.left = at(place.left, monitor.left), .top = at(place.top, monitor.top), .width = size.cx,
                       .height = size.cy},
                      box(opener.value_or(monitor)), box(workArea));
    return {placed.left, placed.top, placed.left + placed.width, placed.top + placed.height};
}

PageWindowPlace pageWindowPlaceOf(const RECT& outer, const RECT& monitor, int dpi, const FrameEdges& edges) {
    const auto css = [dpi](LONG pixels) { return designLength(pixels, dpi); };
    return {.left = monitor.left + css(outer.left - monitor.left),
            .top = monitor.top + css(outer.top - monitor.top),
            .width = css(outer.right - outer.left - (edges.right - edges.left)),
            .height = css(outer.bottom - outer.top - (edges.bottom - edges.top))};
}

bool beyondDragThreshold(POINT press, POINT now, SIZE threshold) {
    return std::abs(now.x - press.x) > threshold.cx || std::abs(now.y - press.y) > threshold.cy;
}

POINT trayMenuCorner(POINT cursor) { return {cursor.x - 5, cursor.y - 5}; }

ButtonContent buttonContent(SIZE button, SIZE picture, bool hasCaption, bool pressed, bool flat, int dpi) {
    const int w = button.cx, h = button.cy;
    const int shift = pressed ? scaled(1, dpi) : 0;
    // A flat button has no edge, so its picture may reach the border.
    const int inset = flat ? 0 : scaled(2, dpi);
    const int margin = scaled(3, dpi);
    ButtonContent c;
    c.clip = {inset, inset, std::max(inset, w - inset), std::max(inset, h - inset)};
    int textLeft = margin;
    if (picture.cx > 0 && picture.cy > 0) {
        const int px = hasCaption ? margin : (w - picture.cx) / 2;
        const int py = (h - picture.cy) / 2;
        c.picture = {px + shift, py + shift};
        if (hasCaption) textLeft = px + picture.cx + scaled(2, dpi);
    }
    c.caption = {textLeft + shift, margin + shift, std::max(textLeft, w - margin) + shift,
                 std::max(margin, h - margin) + shift};
    return c;
}

std::wstring wideFromCp936(std::string_view cp936) { return base::widen(base::cp936ToUtf8(cp936)); }

bool activatesLinks(UINT message, WPARAM key) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK: return true;
        // Links follow Enter as it goes down, buttons Space as it comes up.
        case WM_KEYDOWN:
        case WM_KEYUP: return key == VK_RETURN || key == VK_SPACE;
        default: return false;
    }
}

bool clickedJustNow(bool hadInput, DWORD inputTick, DWORD nowTick) {
    return hadInput && static_cast<DWORD>(nowTick - inputTick) <= kClickHandOverMs;
}

int historyStep(short appCommand) {
    switch (appCommand) {
        case APPCOMMAND_BROWSER_BACKWARD: return -1;
        case APPCOMMAND_BROWSER_FORWARD: return 1;
        default: return 0;
    }
}

}  // namespace kit::win32
