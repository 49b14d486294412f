// Progress bar: the common control, smooth, with a thin sunken edge. It
// draws at most full; reading the position gives the value last written.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include "kit/rules.h"
#include "kit/win32/control.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class ProgressBar final : public Control {
public:
    ProgressBar(Window& window, const ControlRecord& record)
        : Control(window, record), values_(record.minimum, record.maximum, record.position) {
        adopt(createChild(PROGRESS_CLASSW, PBS_SMOOTH, WS_EX_STATICEDGE, record), Mouse::DragSource);
        if (!handle()) return;
        // The visual styles of common controls 6 would draw a segmented,
        // glowing bar; the strip is one continuous bar in the highlight
        // colour, so this bar keeps the classic look.
        SetWindowTheme(handle(), L"", L"");
        SendMessageW(handle(), PBM_SETRANGE32, static_cast<WPARAM>(values_.minimum),
                     static_cast<LPARAM>(values_.maximum));
        SendMessageW(handle(), PBM_SETPOS, static_cast<WPARAM>(values_.position), 0);
    }

    int progressPosition() const override { return values_.position; }
    void setProgressPosition(int position) override {
        values_.setPosition(position);
        if (handle()) SendMessageW(handle(), PBM_SETPOS, static_cast<WPARAM>(values_.position), 0);
    }
    int progressMaximum() const override { return values_.maximum; }

private:
    ProgressValues values_;
};

}  // namespace

std::unique_ptr<Control> makeProgressBar(Window& window, const ControlRecord& record) {
    return std::make_unique<ProgressBar>(window, record);
}

}  // namespace kit::win32
