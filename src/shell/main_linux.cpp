// lanque-portal: the process start-up.
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "base/startup_trace.h"
#include "kit/gtk/gtk_kit.h"
#include "settings/download.h"
#include "program/allocation_failure.h"
#include "program/app.h"
#include "program/fatal.h"
#include "program/program_paths.h"
#include "shell/start.h"
#include "shell/switches.h"

namespace {

// GLib calls this from the main loop, not inside the signal handler itself, so it may use the kit
// and run the full shutdown. It has no return value to give because endProgram does not come back.
gboolean onTerminate(gpointer data) {
    auto& app = *static_cast<program::App*>(data);
    // An orderly end: the icon would otherwise stay behind in the tray.
    if (app.main != 0) app.kit.removeTrayIcon(app.main);
    program::endProgram(app, 0);
}

}  // namespace

int main(int argc, char** argv) {
    base::tracePhase("process start");
    program::watchAllocations(nullptr);
    program::ProgramPaths paths = program::currentProgramPaths();
    // --end-running needs no display; --log is for Windows, where no
    // terminal shows the debug log (here G_MESSAGES_DEBUG does).
    const shell::Switches switches = shell::readSwitches({argv + 1, argv + argc});
    if (const std::optional<int> answer = shell::answerRequest(switches, paths)) return *answer;
    if (!paths.folder.empty() && ::chdir(paths.folder.c_str()) != 0) {
        // Relative paths are never used; the folder is only the customary one.
    }
    if (!kit::openDisplay(&argc, &argv)) program::fatalError(nullptr, std::nullopt, "无法连接到显示器");
    std::unique_ptr<kit::Kit> kit =
        kit::makeGtkKit(settings::cookieFilePath(), [](kit::Kit& failing, std::string_view message) {
            program::fatalError(&failing, std::nullopt, message);
        });
    if (!kit) program::fatalError(nullptr, std::nullopt, "无法初始化窗口");
    base::tracePhase("GTK ready");
    program::watchAllocations(kit.get());

    program::App app(*kit,
                   program::Services{.download = settings::downloadBytes,
                                   .exitProcess = program::exitProcess},
                   std::move(paths));
    g_unix_signal_add(SIGTERM, onTerminate, &app);
    g_unix_signal_add(SIGINT, onTerminate, &app);
    shell::startProgram(app);
}
