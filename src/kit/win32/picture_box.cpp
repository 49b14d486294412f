// Picture box: one picture at natural size from the top-left corner, clipped,
// over the background colour; an animated GIF plays when animate is on.
#include "kit/rules.h"
#include "kit/win32/control.h"
#include "kit/win32/image.h"
#include "kit/win32/rules.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

constexpr UINT_PTR kFrameTimer = 1;

class PictureBox final : public Control {
public:
    PictureBox(Window& window, const ControlRecord& record)
        : Control(window, record), background_(record.background), animate_(record.animate) {
        adopt(createChild(kControlClass, 0, 0, record), Mouse::DragSource);
        show(builtinFrames(record.picture));
    }

    // Bytes of no known picture kind clear the picture, silently.
    void setPicture(const Bytes& bytes) override { show(picture::decode(bytes)); }
    void shutDown() override { stopAnimation(); }

private:
    struct Shown {
        Bitmap bitmap;
        int delayMs;
    };

    void show(std::vector<picture::Frame> frames) {
        stopAnimation();
        pictures_ = std::move(frames);
        current_ = 0;
        makeFrames();
        if (animate_ && frames_.size() > 1) scheduleNextFrame();
        redraw();
    }

    // The frames as drawn at the window's scale.
    void makeFrames() {
        frames_.clear();
        for (const picture::Frame& f : pictures_) {
            Bitmap bitmap(f.image, window().dpi());
            if (!bitmap.empty()) frames_.push_back({std::move(bitmap), frameDelayMs(f.delayMs)});
        }
        if (current_ >= frames_.size()) current_ = 0;
    }
    void scaleChanged() override { makeFrames(); }

    void scheduleNextFrame() {
        if (handle()) SetTimer(handle(), kFrameTimer, static_cast<UINT>(frames_[current_].delayMs), nullptr);
    }
    void stopAnimation() {
        if (handle()) KillTimer(handle(), kFrameTimer);
    }

    bool message(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        if (message != WM_TIMER || wParam != kFrameTimer || frames_.empty()) return false;
        current_ = (current_ + 1) % frames_.size();
        scheduleNextFrame();
        redraw();
        result = 0;
        return true;
    }

    bool paints() const override { return true; }
    void paint(HDC dc, const RECT& client) override {
        BrushHandle brush(CreateSolidBrush(colourRef(background_, GetSysColor(COLOR_BTNFACE))));
        FillRect(dc, &client, brush.get());
        if (current_ < frames_.size()) frames_[current_].bitmap.draw(dc, 0, 0);
    }

    Colour background_;
    bool animate_;
    std::vector<picture::Frame> pictures_;  // as decoded
    std::vector<Shown> frames_;
    std::size_t current_ = 0;
};

}  // namespace

std::unique_ptr<Control> makePictureBox(Window& window, const ControlRecord& record) {
    return std::make_unique<PictureBox>(window, record);
}

}  // namespace kit::win32
