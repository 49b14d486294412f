#include <cstdlib>

#include "settings/debug_log.h"
#include "settings/download.h"
#include "shell/app.h"
#include "shell/desktop_shortcut.h"
#include "shell/fatal.h"
#include "shell/program_paths.h"
#include "windows/splash_window.h"

namespace shell {

void startProgram(App& app) {
    app.splash = app.kit.openWindow(windows::splashWindowLayout(), windows::splashWindowBindings(app), false);
    if (app.splash == 0) fatalError(&app.kit, std::nullopt, "载入启动窗口失败");
    app.kit.run();
    endProgram(app, 0);
}

bool acquireInstanceLock(App& app) {
    using Result = InstanceLock::Result;
    Result result = app.lock.acquire(lockFilePath(app.paths.folder, app.paths.fileName));
    if (result == Result::Unavailable && !app.paths.runtimeFolder.empty()) {
        // Beside a system-wide install the parent folder is not ours to write:
        // that says nothing about another copy, so lock in the runtime folder.
        settings::debugLog("lock file beside the program unavailable, using the runtime folder");
        result = app.lock.acquire(
            fallbackLockPath(app.paths.runtimeFolder, app.paths.folder + kFolderSeparator + app.paths.fileName));
    }
    // With no lock file possible at all, running unguarded beats refusing to
    // start because of a copy that does not exist.
    return result != Result::Busy;
}

void ensureDesktopShortcut(App& app) {
    writeDesktopShortcut(app.paths.desktopFolder, app.paths.folder);
}

void releaseSettings(App& app) {
    if (app.settingsReleased) return;
    app.settingsReleased = true;
    app.settings = {};
}

void endProgram(App& app, int code) {
    if (!app.ending) {
        app.ending = true;
        app.kit.stop();
        releaseSettings(app);
        settings::releaseDownloads();
    }
    app.services.exitProcess(code);
    std::abort();  // exitProcess never returns
}

}  // namespace shell
