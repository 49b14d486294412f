// Transparent label: one line of text with no background over whatever lies
// beneath, aligned both ways and cut at the control's edge. It takes the
// mouse itself. The window is opaque: it paints what lies beneath it (the
// window's background and the controls under it) and then its text, so the
// result does not depend on the order in which the system paints siblings.
#include "base/wide_win32.h"
#include "kit/win32/control.h"
#include "kit/win32/rules.h"
#include "kit/win32/text.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class TransparentLabel final : public Control {
public:
    TransparentLabel(Window& window, const ControlRecord& record)
        : Control(window, record),
          text_(base::widen(record.text)),
          colour_(record.textColour),
          font_(record.font),
          scaledFont_(fontFor(font_.view(), window.dpi())),
          hAlign_(record.hAlign),
          vAlign_(record.vAlign) {
        adopt(createChild(kControlClass, 0, 0, record), Mouse::Own);
    }

    void setText(const std::wstring& text) override {
        text_ = text;
        if (!handle()) return;
        SetWindowTextW(handle(), text.c_str());
        // Painted afresh over what lies beneath, so the old text goes at once.
        RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }

private:
    bool paints() const override { return true; }
    void paint(HDC dc, const RECT& client) override {
        // Composed off screen, so the text never flickers over the old picture.
        MemoryDcHandle canvas(CreateCompatibleDC(dc));
        BitmapHandle pixels(CreateCompatibleBitmap(dc, client.right, client.bottom));
        if (!canvas || !pixels) return;
        const HGDIOBJ previous = SelectObject(canvas.get(), pixels.get());
        window().paintBeneath(handle(), canvas.get());
        drawText(canvas.get(), text_, scaledFont_ ? scaledFont_.get() : window().guiFont(), colourRef(colour_, GetSysColor(COLOR_BTNTEXT)),
                 {.area = client, .hAlign = hAlign_, .vAlign = vAlign_});
        BitBlt(dc, 0, 0, client.right, client.bottom, canvas.get(), 0, 0, SRCCOPY);
        SelectObject(canvas.get(), previous);
    }

    void scaleChanged() override { scaledFont_ = fontFor(font_.view(), window().dpi()); }

    std::wstring text_;
    Colour colour_;
    KeptFont font_;
    FontHandle scaledFont_;
    HAlign hAlign_;
    VAlign vAlign_;
};

}  // namespace

std::unique_ptr<Control> makeTransparentLabel(Window& window, const ControlRecord& record) {
    return std::make_unique<TransparentLabel>(window, record);
}

}  // namespace kit::win32
