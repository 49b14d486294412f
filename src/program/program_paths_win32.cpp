#include "program/program_paths.h"

#include <windows.h>
#include <shlobj.h>

#include "base/module_file_win32.h"
#include "base/wide_win32.h"

namespace program {

const char kFolderSeparator = '\\';

namespace {

// A shell folder as it is now; empty when the user has none (never created).
std::string shellFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return base::narrow(folder);
}

}  // namespace

ProgramPaths currentProgramPaths() {
    ProgramPaths paths;
    splitExecutablePath(base::narrow(base::moduleFileName()), paths.folder, paths.fileName);
    paths.desktopFolder = shellFolder(CSIDL_DESKTOPDIRECTORY);
    paths.runtimeFolder = shellFolder(CSIDL_LOCAL_APPDATA);
    return paths;
}

}  // namespace program
