#include "shell/start.h"

#include "program/fatal.h"
#include "settings/download.h"
#include "windows/splash_window.h"

namespace shell {

void startProgram(program::App& app) {
    app.splash = app.kit.openWindow(windows::splashWindowLayout(), windows::splashWindowBindings(app), false);
    if (app.splash == 0) program::fatalError(&app.kit, std::nullopt, "载入启动窗口失败");
    program::answerEndsFromTheStart(app);
    // While the strip fills, so the portal's views find their engine ready
    // and its first download waits only on the server.
    app.kit.warmUp(settings::prepareDownloads);
    app.kit.run();
    program::endProgram(app, 0);
}

}  // namespace shell
