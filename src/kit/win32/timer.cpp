// Timer: no window of its own; a timer of the top-level window that raises
// the tick event. Windows wakes timers on its own clock (15.6 ms unless a
// program asks for finer), so each wake-up raises the ticks due by then on
// the schedule from the start: a 10 ms timer still ticks 100 times a second.
#include <algorithm>
#include <optional>

#include "kit/rules.h"
#include "kit/win32/control.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

// The performance counter: fine-grained whatever the system clock's step.
std::int64_t monotonicMicroseconds() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? count.QuadPart / frequency.QuadPart * 1'000'000 +
                                        count.QuadPart % frequency.QuadPart * 1'000'000 / frequency.QuadPart
                                  : 0;
}

class Timer final : public Control {
public:
    Timer(Window& window, const ControlRecord& record) : Control(window, record), id_(window.newTimerId()) {
        setTimerPeriod(record.period);
    }

    void setTimerPeriod(int milliseconds) override {
        // Setting it again restarts it with the new period.
        const int period = timerPeriod(milliseconds);
        ++generation_;
        schedule_.reset();
        if (period <= 0) {
            KillTimer(window().handle(), id_);
            return;
        }
        schedule_.emplace(monotonicMicroseconds(), period);
        arm();
    }
    void shutDown() override {
        schedule_.reset();
        KillTimer(window().handle(), id_);
    }

    bool timerTick(UINT_PTR id) override {
        if (id != id_) return false;
        // A handler that runs a modal window serves messages meanwhile; the
        // tick it is handling does not come again until it returns.
        if (ticking_ || !schedule_) return true;
        ticking_ = true;
        const unsigned generation = generation_;
        for (int due = schedule_->takeDue(monotonicMicroseconds()); due > 0; --due) {
            window().raise({.kind = EventKind::TimerTick, .control = name()});
            // Stopped or restarted by the handler: its ticks are over.
            if (generation != generation_) break;
        }
        ticking_ = false;
        if (generation == generation_ && schedule_) arm();
        return true;
    }

private:
    // Due again when the next tick is; the system rounds the wait up to its
    // clock, and the ticks that fall due meanwhile come together.
    void arm() {
        const std::int64_t delayUs = schedule_->delay(monotonicMicroseconds());
        SetTimer(window().handle(), id_, static_cast<UINT>(std::max<std::int64_t>((delayUs + 999) / 1000, 1)),
                 nullptr);
    }

    const UINT_PTR id_;
    std::optional<TickSchedule> schedule_;  // empty while stopped
    unsigned generation_ = 0;               // counts the starts and stops
    bool ticking_ = false;
};

}  // namespace

std::unique_ptr<Control> makeTimer(Window& window, const ControlRecord& record) {
    return std::make_unique<Timer>(window, record);
}

}  // namespace kit::win32
