#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/debug_log.h"
#include "settings/download.h"
#include "program/app.h"
#include "program/desktop_shortcut.h"
#include "program/program_paths.h"
#include "program/tray.h"

namespace program {

namespace {

// Every lock a copy of this program file may hold, in the order
// acquireInstanceLock tries them: beside the program, then in the runtime
// folder.
std::vector<std::string> possibleLocks(const ProgramPaths& paths) {
    std::vector<std::string> locks = {lockFilePath(paths.folder, paths.fileName)};
    if (!paths.runtimeFolder.empty())
        locks.push_back(fallbackLockPath(paths.runtimeFolder, paths.folder + kFolderSeparator + paths.fileName));
    return locks;
}

}  // namespace

bool acquireInstanceLock(App& app) {
    using Result = InstanceLock::Result;
    for (const std::string& lock : possibleLocks(app.paths)) {
        const Result result = app.lock.acquire(lock);
        if (result != Result::Unavailable) {
            // A refused copy keeps the path, to call the copy holding it.
            app.lockPath = lock;
            return result == Result::Held;
        }
        // Beside a system-wide install the parent folder is not ours to write:
        // that says nothing about another copy, so the next lock is tried.
        base::debugLog(G_LOG_DOMAIN, "lock file " + lock + " unavailable");
    }
    // With no lock file possible at all, running unguarded beats refusing to
    // start because of a copy that does not exist.
    app.lockPath.clear();
    return true;
}

void answerEndsFromTheStart(App& app) {
    // The first lock's channel: the one an installer calls first. Until the
    // lock is taken there is no portal to bring forward, only an end to obey.
    const std::string lock = possibleLocks(app.paths).front();
    // Where another copy listens, the installer's call is that copy's.
    if (runningCopyListens(lock)) return;
    app.calls.listen(lock, [&app](InstanceCall call) {
        if (call == InstanceCall::End) exitFromTray(app, app.main);
    });
}

void answerSecondStarts(App& app, kit::WindowId window) {
    if (app.lockPath.empty()) return;
    app.calls.listen(app.lockPath, [&app, window](InstanceCall call) {
        if (call == InstanceCall::End)
            exitFromTray(app, window);
        else
            showFromTray(app, window);
    });
}

void bringRunningCopyForward(App& app) {
    // Not this copy's own early channel: the copy holding the lock is called.
    app.calls.close();
    if (!app.lockPath.empty() && !callRunningCopy(app.lockPath))
        base::debugLog(G_LOG_DOMAIN, "the running copy did not answer");
}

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
    updateDesktopShortcut(app.paths.desktopFolder, app.paths.folder);
}

void releaseSettings(App& app) {
    if (app.settingsReleased) return;
    app.settingsReleased = true;
    app.settings = {};
}

settings::Bytes waitForDownload(App& app, const std::string& address) {
    // Shared with the download's thread, which may outlive this call.
    auto body = std::make_shared<settings::Bytes>();
    // Under way from now, before the thread has started it, so that an end
    // asked for meanwhile leaves the download's handles alone.
    auto underway = std::make_shared<settings::UnderwayMark>();
    const bool ended = app.kit.waitFor([body, underway, download = app.services.download, address]() mutable {
        *body = download(address);
        underway.reset();
    });
    if (!ended) endProgram(app, 0);
    return std::move(*body);
}

void exitProcess(int code) {
    if (settings::downloadUnderway()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    std::exit(code);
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
