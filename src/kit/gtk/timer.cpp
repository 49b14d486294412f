// Timer: no widget, GLib timeouts that raise the tick event, each armed for
// the next tick's time on the schedule, so ticks do not drift.
#include <optional>

#include "kit/gtk/control.h"
#include "kit/gtk/rules.h"
#include "kit/gtk/window.h"

namespace kit::gtk {

namespace {

class Timer final : public Control {
public:
    Timer(Window& window, const ControlRecord& record) : Control(window, record) { setTimerPeriod(record.period); }

    void setTimerPeriod(int milliseconds) override {
        const int period = timerPeriod(milliseconds);
        tick_.reset();
        schedule_.reset();
        if (period == 0) return;
        schedule_.emplace(g_get_monotonic_time(), period);
        arm();
    }
    void shutDown() override {
        tick_.reset();
        schedule_.reset();
    }

private:
    void arm() {
        // GLib waits whole milliseconds; rounding up never fires early.
        const std::int64_t delayUs = schedule_->delay(g_get_monotonic_time());
        tick_.reset(g_timeout_add(static_cast<guint>((delayUs + 999) / 1000), onTick, this));
    }

    static gboolean onTick(gpointer self) {
        auto& t = *static_cast<Timer*>(self);
        // The handler may stop or restart this timer or run a modal window;
        // the window stays alive until it returns.
        auto hold = t.window().shared_from_this();
        t.tick_.forget();  // this source ends here
        // Woken late, it raises every tick due by now, as long as no
        // handler stops or restarts it.
        for (int due = t.schedule_ ? t.schedule_->takeDue(g_get_monotonic_time()) : 0; due > 0; --due) {
            t.window().raise({.kind = EventKind::TimerTick, .control = t.name()});
            if (!t.schedule_ || t.tick_.active()) return G_SOURCE_REMOVE;
        }
        // Still running and not restarted by the handler: the next tick.
        if (t.schedule_ && !t.tick_.active()) t.arm();
        return G_SOURCE_REMOVE;
    }

    SourceId tick_;
    std::optional<TickSchedule> schedule_;  // empty while stopped
};

}  // namespace

std::unique_ptr<Control> makeTimer(Window& window, const ControlRecord& record) {
    return std::make_unique<Timer>(window, record);
}

}  // namespace kit::gtk
