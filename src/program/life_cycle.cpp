#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/debug_log.h"
#include "settings/download.h"
#include "program/app.h"
#include "program/desktop_shortcut.h"
#include "program/program_paths.h"
#include "program/tray.h"

namespace program {

bool acquireInstanceLock(App& app) {
    using Result = InstanceLock::Result;
    app.lockPath = lockFilePath(app.paths.folder, app.paths.fileName);
    Result result = app.lock.acquire(app.lockPath);
    if (result == Result::Unavailable && !app.paths.runtimeFolder.empty()) {
        // Beside a system-wide install the parent folder is not ours to write:
        // that says nothing about another copy, so lock in the runtime folder.
        base::debugLog(G_LOG_DOMAIN, "lock file beside the program unavailable, using the runtime folder");
        app.lockPath =
            fallbackLockPath(app.paths.runtimeFolder, app.paths.folder + kFolderSeparator + app.paths.fileName);
        result = app.lock.acquire(app.lockPath);
    }
    if (result == Result::Unavailable) app.lockPath.clear();
    // With no lock file possible at all, running unguarded beats refusing to
    // start because of a copy that does not exist.
    return result != Result::Busy;
}

void answerSecondStarts(App& app, kit::WindowId window) {
    if (app.lockPath.empty()) return;
    app.calls.listen(app.lockPath, [&app, window](InstanceCall call) {
        if (call == InstanceCall::End) exitFromTray(app, window);
        showFromTray(app, window);
    });
}

void bringRunningCopyForward(App& app) {
    if (!app.lockPath.empty() && !callRunningCopy(app.lockPath))
        base::debugLog(G_LOG_DOMAIN, "the running copy did not answer");
}

namespace {

// Either lock a copy of this program file may hold, as acquireInstanceLock
// tries them.
std::vector<std::string> possibleLocks(const ProgramPaths& paths) {
    std::vector<std::string> locks = {lockFilePath(paths.folder, paths.fileName)};
    if (!paths.runtimeFolder.empty())
        locks.push_back(fallbackLockPath(paths.runtimeFolder, paths.folder + kFolderSeparator + paths.fileName));
    return locks;
}

}  // namespace

bool copyRuns(const ProgramPaths& paths) {
    const std::vector<std::string> locks = possibleLocks(paths);
    return std::any_of(locks.begin(), locks.end(), runningCopyListens);
}

bool endRunningCopies(const ProgramPaths& paths, std::chrono::milliseconds patience) {
    bool ended = true;
    for (const std::string& lock : possibleLocks(paths)) ended = endRunningCopy(lock, patience) && ended;
    return ended;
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
        app.calls.close();
        app.kit.stop();
        releaseSettings(app);
        settings::releaseDownloads();
    }
    app.services.exitProcess(code);
    std::abort();  // exitProcess never returns
}

}  // namespace program
