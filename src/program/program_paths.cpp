/*
 * Cuts an executable path at its last separator; a path without one is all file name and leaves
 * the folder empty.
 */
#include "program/program_paths.h"

namespace program {

void splitExecutablePath(const std::string& path, std::string& folder, std::string& fileName) {
    const std::size_t separator = path.rfind(kFolderSeparator);
    if (separator == std::string::npos) {
        folder.clear();
        fileName = path;
        return;
    }
    folder = path.substr(0, separator);
    fileName = path.substr(separator + 1);
}

}  // namespace program
