/*
 * Finds the executable through its /proc link and asks GLib for the user's folders.
 */
#include "program/program_paths.h"

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace program {

const char kFolderSeparator = '/';

ProgramPaths currentProgramPaths() {
    ProgramPaths paths;
    std::error_code error;
    // With an error code passed, a failed read gives an empty path instead of throwing, and folder
    // and file name both end up empty.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    splitExecutablePath(executable, paths.folder, paths.fileName);
    if (const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP)) paths.desktopFolder = desktop;
    paths.runtimeFolder = g_get_user_runtime_dir();
    return paths;
}

}  // namespace program
