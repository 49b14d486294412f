#include "program/program_paths.h"

#include <windows.h>
#include <shlobj.h>

#include "base/wide_win32.h"

namespace program {

const char kFolderSeparator = '\\';

namespace {

std::wstring moduleFileName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

// A shell folder as it is now; empty when the user has none (never created).
std::string shellFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return base::narrow(folder);
}

}  // namespace

ProgramPaths currentProgramPaths() {
    ProgramPaths paths;
    splitExecutablePath(base::narrow(moduleFileName()), paths.folder, paths.fileName);
    paths.desktopFolder = shellFolder(CSIDL_DESKTOPDIRECTORY);
    paths.runtimeFolder = shellFolder(CSIDL_LOCAL_APPDATA);
    return paths;
}

}  // namespace program
