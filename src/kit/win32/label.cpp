// Label: a rectangle in its background colour, an optional picture tiled from
// the top-left corner, and an optional text.
#include "base/wide_win32.h"
#include "kit/win32/control.h"
#include "kit/win32/image.h"
#include "kit/win32/rules.h"
#include "kit/win32/text.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class Label final : public Control {
public:
    Label(Window& window, const ControlRecord& record)
        : Control(window, record),
          background_(record.background),
          textColour_(record.textColour),
          text_(base::widen(record.text)),
          font_(record.font),
          hAlign_(record.hAlign),
          vAlign_(record.vAlign) {
        const std::vector<picture::Frame> frames = builtinFrames(record.picture);
        if (!frames.empty()) picture_ = frames.front().image;
        scaleChanged();
        adopt(createChild(kControlClass, 0, 0, record), Mouse::DragSource);
    }

    void setText(const std::wstring& text) override {
        text_ = text;
        redraw();
    }

private:
    bool paints() const override { return true; }
    void paint(HDC dc, const RECT& client) override {
        BrushHandle brush(CreateSolidBrush(colourRef(background_, GetSysColor(COLOR_BTNFACE))));
        FillRect(dc, &client, brush.get());
        tile_.tile(dc, client);
        drawText(dc, text_, scaledFont_ ? scaledFont_.get() : window().guiFont(),
                 colourRef(textColour_, GetSysColor(COLOR_BTNTEXT)),
                 {.area = client, .hAlign = hAlign_, .vAlign = vAlign_, .wrap = true});
    }

    void scaleChanged() override {
        // The tile grows with the scale, so the texture keeps its look.
        tile_ = Bitmap(picture_, window().dpi());
        scaledFont_ = fontFor(font_.view(), window().dpi());
    }

    Colour background_, textColour_;
    std::wstring text_;
    KeptFont font_;
    FontHandle scaledFont_;
    HAlign hAlign_;
    VAlign vAlign_;
    picture::Image picture_;
    Bitmap tile_;
};

}  // namespace

std::unique_ptr<Control> makeLabel(Window& window, const ControlRecord& record) {
    return std::make_unique<Label>(window, record);
}

}  // namespace kit::win32
