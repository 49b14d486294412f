// Timer: no widget, a GLib timeout that raises the tick event.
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
        tick_.reset(period > 0 ? g_timeout_add(static_cast<guint>(period), onTick, this) : 0);
    }
    void shutDown() override { tick_.reset(); }

private:
    static gboolean onTick(gpointer self) {
        auto& t = *static_cast<Timer*>(self);
        // The handler may stop or restart this timer (removing this source)
        // or run a modal window; the window stays alive until it returns.
        auto hold = t.window().shared_from_this();
        t.window().raise({.kind = EventKind::TimerTick, .control = t.name()});
        return G_SOURCE_CONTINUE;
    }

    SourceId tick_;
};

}  // namespace

std::unique_ptr<Control> makeTimer(Window& window, const ControlRecord& record) {
    return std::make_unique<Timer>(window, record);
}

}  // namespace kit::gtk
