// The one application object, what lives for the whole run, and the verbs of
// the program's life that the windows call.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "kit/kit.h"
#include "program/instance_call.h"
#include "program/instance_lock.h"
#include "program/program_paths.h"
#include "settings/document.h"
#include "settings/remote_settings.h"

namespace program {

// What the program needs from the operating system beyond the window kit;
// tests substitute both.
struct Services {
    settings::Downloader download;
    std::function<void(int)> exitProcess;  // must not return
};

struct App {
    App(kit::Kit& k, Services s, ProgramPaths p) : kit(k), services(std::move(s)), paths(std::move(p)) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    kit::Kit& kit;
    Services services;
    ProgramPaths paths;
    settings::RemoteSettings settings = {};
    kit::WindowId splash = 0;
    kit::WindowId main = 0;
    InstanceLock lock = {};
    std::string lockPath;  // the lock this copy holds or was refused; empty when none could be made
    InstanceCalls calls = {};
    bool trayNoticeShown = false;  // the first hide to the tray tells where the portal went, once a run
    bool settingsReleased = false;
    bool ending = false;
};

// True when this process now holds the single-instance lock.
bool acquireInstanceLock(App& app);
// From the start, before the lock is taken: an installer asking the copy of
// this program file to end reaches it, even while its first download runs.
// Not when another copy already listens there.
void answerEndsFromTheStart(App& app);
// The copy holding the lock shows `window` whenever a second start calls it,
// and ends in order when an installer asks it to.
void answerSecondStarts(App& app, kit::WindowId window);
// True when a copy of this program file runs (and listens for calls).
bool copyRuns(const ProgramPaths& paths);
// Asks the copy of this program file that runs, if any, to end in order, and
// waits up to `patience` for it; true when none runs any more.
bool endRunningCopies(const ProgramPaths& paths, std::chrono::milliseconds patience);
// A copy refused the lock asks the one holding it to come forward.
void bringRunningCopyForward(App& app);
// Writes the desktop shortcut to the launcher when it is missing or differs;
// failures are ignored.
void ensureDesktopShortcut(App& app);
// No more events, exit routine once, platform services released, exit.
[[noreturn]] void endProgram(App& app, int code);
// The exit routine: forgets the remote settings.
void releaseSettings(App& app);
// app.services.download of `address`, run off the window thread while the
// window that asked waits (kit::Kit::waitFor). The user asking a window to
// close meanwhile ends the program, the download abandoned.
settings::Bytes waitForDownload(App& app, const std::string& address);
// The process's own end, for Services::exitProcess: an orderly exit, or, with
// a download abandoned on its thread, one that leaves the handles it uses to
// die with the process rather than freeing them under it.
[[noreturn]] void exitProcess(int code);

}  // namespace program
