// Timer: no window of its own; a timer of the top-level window that raises
// the tick event.
#include "kit/rules.h"
#include "kit/win32/control.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class Timer final : public Control {
public:
    Timer(Window& window, const ControlRecord& record) : Control(window, record), id_(window.newTimerId()) {
        setTimerPeriod(record.period);
    }

    void setTimerPeriod(int milliseconds) override {
        // Setting it again restarts it with the new period.
        const int period = timerPeriod(milliseconds);
        if (period > 0) SetTimer(window().handle(), id_, static_cast<UINT>(period), nullptr);
        else KillTimer(window().handle(), id_);
    }
    void shutDown() override { KillTimer(window().handle(), id_); }

    bool timerTick(UINT_PTR id) override {
        if (id != id_) return false;
        // A handler that runs a modal window serves messages meanwhile; the
        // tick it is handling does not come again until it returns.
        if (ticking_) return true;
        ticking_ = true;
        window().raise({.kind = EventKind::TimerTick, .control = name()});
        ticking_ = false;
        return true;
    }

private:
    const UINT_PTR id_;
    bool ticking_ = false;
};

}  // namespace

std::unique_ptr<Control> makeTimer(Window& window, const ControlRecord& record) {
    return std::make_unique<Timer>(window, record);
}

}  // namespace kit::win32
