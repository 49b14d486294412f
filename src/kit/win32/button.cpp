// Button: an owner-drawn push button in the system button colours with the
// default GUI font. Style 0 is flat (a thin raised frame while hovered or
// pressed), style 1 a raised button that sinks while pressed and shows a
// black frame while focused. The caption is centred and wraps; the picture
// is drawn masked (its top-left pixel's colour is transparent); the content
// moves one pixel right and down while pressed.
#include "base/wide_win32.h"
#include "kit/win32/control.h"
#include "kit/win32/image.h"
#include "kit/win32/rules.h"
#include "kit/win32/text.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class Button final : public Control {
public:
    Button(Window& window, const ControlRecord& record)
        : Control(window, record), flat_(record.buttonStyle == ButtonStyle::Flat), caption_(base::widen(record.text)) {
        const std::vector<picture::Frame> frames = builtinFrames(record.picture);
        // Masked before it is scaled, so its edges blend with what is
        // beneath rather than with the transparent colour.
        if (!frames.empty()) masked_ = picture::maskTopLeft(frames.front().image);
        adopt(createChild(L"BUTTON", BS_OWNERDRAW, 0, record), Mouse::Own);
        scaleChanged();
    }

    void setText(const std::wstring& text) override {
        caption_ = text;
        if (handle()) SetWindowTextW(handle(), text.c_str());
        redraw();
    }

    void command(WORD notification) override {
        // Press and release over the button, or the space bar.
        if (notification == BN_CLICKED) window().raise({.kind = EventKind::Clicked, .control = name()});
    }

    bool drawItem(const DRAWITEMSTRUCT& item) override {
        const HDC dc = item.hDC;
        const RECT whole = item.rcItem;
        const bool pressed = item.itemState & ODS_SELECTED;
        const bool focused = item.itemState & ODS_FOCUS;
        const bool disabled = item.itemState & ODS_DISABLED;
        FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = whole;
        if (flat_) {
            if (hover_ || pressed) DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
        } else {
            if (focused) {
                // The focused button's black frame, the edge inside it.
                FrameRect(dc, &edge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                InflateRect(&edge, -1, -1);
            }
            if (pressed) FrameRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
            else DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        }

        const SIZE size{whole.right - whole.left, whole.bottom - whole.top};
        const int dpi = window().dpi();
        const ButtonContent content = buttonContent(size, picture_.size(), !caption_.empty(), pressed, flat_, dpi);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, content.clip.left, content.clip.top, content.clip.right, content.clip.bottom);
        picture_.draw(dc, content.picture.x, content.picture.y);
        drawText(dc, caption_, window().guiFont(), GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT),
                 {.area = content.caption, .hAlign = HAlign::Centre, .vAlign = VAlign::Centre, .wrap = true});
        RestoreDC(dc, saved);

        const int focusInset = scaled(4, dpi);
        if (focused && !flat_ && size.cx > 2 * focusInset && size.cy > 2 * focusInset) {
            RECT dotted = whole;
            InflateRect(&dotted, -focusInset, -focusInset);
            DrawFocusRect(dc, &dotted);
        }
        return true;
    }

private:
    void hoverChanged(bool hovering) override {
        if (hover_ == hovering) return;
        hover_ = hovering;
        if (flat_) redraw();
    }

    void scaleChanged() override {
        picture_ = Bitmap(masked_, window().dpi());
        if (handle()) SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(window().guiFont()), FALSE);
    }

    bool flat_;
    std::wstring caption_;
    picture::Image masked_;
    Bitmap picture_;
    bool hover_ = false;
};

}  // namespace

std::unique_ptr<Control> makeButton(Window& window, const ControlRecord& record) {
    return std::make_unique<Button>(window, record);
}

}  // namespace kit::win32
