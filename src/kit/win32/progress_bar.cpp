// Progress bar: the common control, smooth, with a thin sunken edge. It
// draws at most full; reading the position gives the value last written.
#include <windows.h>
#include <commctrl.h>

#include "kit/rules.h"
#include "kit/win32/control.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class ProgressBar final : public Control {
public:
    ProgressBar(Window& window, const ControlRecord& record)
        : Control(window, record),
          minimum_(clampProgressValue(record.minimum)),
          maximum_(clampProgressValue(record.maximum)),
          position_(clampProgressValue(record.position)) {
        adopt(createChild(PROGRESS_CLASSW, PBS_SMOOTH, WS_EX_STATICEDGE, record), Mouse::DragSource);
        if (!handle()) return;
        SendMessageW(handle(), PBM_SETRANGE32, static_cast<WPARAM>(minimum_), static_cast<LPARAM>(maximum_));
        SendMessageW(handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    }

    int progressPosition() const override { return position_; }
    void setProgressPosition(int position) override {
        position_ = clampProgressValue(position);
        if (handle()) SendMessageW(handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    }
    int progressMaximum() const override { return maximum_; }

private:
    int minimum_, maximum_, position_;
};

}  // namespace

std::unique_ptr<Control> makeProgressBar(Window& window, const ControlRecord& record) {
    return std::make_unique<ProgressBar>(window, record);
}

}  // namespace kit::win32
