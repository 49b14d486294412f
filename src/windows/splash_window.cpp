#include "windows/splash_window.h"

#include "base/startup_trace.h"
#include "program/app.h"
#include "windows/main_window.h"

namespace windows {

using kit::ControlKind;
using namespace splash_controls;

kit::WindowLayout splashWindowLayout() {
    return {
        .window = {.name = "SplashWindow", .left = 50, .top = 50, .width = 203, .height = 14,
                   .border = kit::Border::FixedDialog, .title = "", .controlBox = false, .background = kit::kSystemDefault,
                   .startPosition = kit::StartPosition::Centred, .movable = true, .dragAnywhere = false, .escCloses = true,
                   .showInTaskbar = true},
        .controls = {
            {.kind = ControlKind::ProgressBar, .name = kProgressBar, .left = 0, .top = 0, .width = 196, .height = 8,
             .minimum = 0, .maximum = 100, .position = 0},
            {.kind = ControlKind::Timer, .name = kTimer, .left = 40, .top = 32, .width = 56, .height = 56,
             .period = 0},
        },
        .menu = {},
    };
}

namespace {

void onCreated(program::App& app, const kit::Event& e) {
    app.kit.setTimerPeriod({e.window, kTimer}, 6);
}

void onTimerTick(program::App& app, const kit::Event& e) {
    const kit::ControlRef bar{e.window, kProgressBar};
    bool handedOver = false;
    if (app.kit.progressPosition(bar) == app.kit.progressMaximum(bar)) {
        // Stopped before the modal call, so the portal is opened exactly once.
        app.kit.setTimerPeriod({e.window, kTimer}, 0);
        openMainWindow(app);
        handedOver = true;
    }
    const int position = app.kit.progressPosition(bar) + 1;
    app.kit.setProgressPosition(bar, position);
    if (position % 10 == 0) base::tracePhase("SplashWindow tick", position);
    // The portal is gone without the exit command (Esc closed it). The splash
    // strip is hidden and holds the main loop open, so without this the
    // process would linger invisibly and keep refusing every later start.
    if (handedOver) program::endProgram(app, 0);
}

}  // namespace

kit::Bindings splashWindowBindings(program::App& app) {
    return {
        {kit::EventKind::Created, "", [&app](const kit::Event& e) { onCreated(app, e); }},
        {kit::EventKind::TimerTick, kTimer, [&app](const kit::Event& e) { onTimerTick(app, e); }},
    };
}

}  // namespace windows
