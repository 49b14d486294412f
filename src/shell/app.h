// The one application object: what lives for the whole run.
#pragma once

#include <functional>
#include <string>

#include "kit/kit.h"
#include "settings/document.h"
#include "settings/remote_settings.h"
#include "shell/instance_lock.h"

namespace shell {

// UTF-8 on Windows too; converted at each call of the system.
struct ProgramPaths {
    std::string folder;         // the executable's folder, no trailing separator
    std::string fileName;       // the executable's file name
    std::string desktopFolder;  // empty when the user has none
    std::string runtimeFolder;  // for the fallback lock (Windows: local application data)
};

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
    bool settingsReleased = false;
    bool ending = false;
};

// Start-up: splash window, main loop, orderly end. Does not return.
[[noreturn]] void startProgram(App& app);
// True when this process now holds the single-instance lock.
bool acquireInstanceLock(App& app);
// (Re)writes the desktop shortcut to the launcher; failures are ignored.
void ensureDesktopShortcut(App& app);
// No more events, exit routine once, platform services released, exit.
[[noreturn]] void endProgram(App& app, int code);
// The exit routine: forgets the remote settings.
void releaseSettings(App& app);

}  // namespace shell
