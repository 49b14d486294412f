// lanque-portal: the process start-up.
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "kit/gtk/gtk_kit.h"
#include "settings/download.h"
#include "shell/allocation_failure.h"
#include "shell/app.h"
#include "shell/fatal.h"
#include "shell/program_paths.h"

namespace {

gboolean onTerminate(gpointer data) {
    auto& app = *static_cast<shell::App*>(data);
    // An orderly end: the icon would otherwise stay behind in the tray.
    if (app.main != 0) app.kit.removeTrayIcon(app.main);
    shell::endProgram(app, 0);
}

}  // namespace

int main(int argc, char** argv) {
    shell::watchAllocations(nullptr);
    shell::ProgramPaths paths = shell::currentProgramPaths();
    if (!paths.folder.empty() && ::chdir(paths.folder.c_str()) != 0) {
        // Relative paths are never used; the folder is only the customary one.
    }
    if (!kit::openDisplay(&argc, &argv)) shell::fatalError(nullptr, std::nullopt, "无法连接到显示器");
    std::unique_ptr<kit::Kit> kit = kit::makeGtkKit();
    if (!kit) shell::fatalError(nullptr, std::nullopt, "无法初始化窗口");
    shell::watchAllocations(kit.get());

    shell::App app(*kit,
                   shell::Services{.download = settings::downloadBytes,
                                   .exitProcess = [](int code) { std::exit(code); }},
                   std::move(paths));
    g_unix_signal_add(SIGTERM, onTerminate, &app);
    g_unix_signal_add(SIGINT, onTerminate, &app);
    shell::startProgram(app);
}
