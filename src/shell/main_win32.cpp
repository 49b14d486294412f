// lanque-portal.exe: the process start-up on Windows.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <cstdlib>

#include "base/startup_trace.h"
#include "base/wide_win32.h"
#include "kit/win32/win32_kit.h"
#include "program/allocation_failure.h"
#include "program/app.h"
#include "program/desktop_shortcut.h"
#include "program/fatal.h"
#include "program/program_paths.h"
#include "settings/download.h"
#include "shell/start.h"
#include "shell/switches.h"

namespace {

bool sameFileName(const std::string& a, const std::string& b) {
    const std::wstring wa = base::widen(a), wb = base::widen(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

// The launcher beside the program is a copy of it. Started under that name
// the program takes its own name, so both lock the same file and only one
// copy runs whichever name started it.
void treatLauncherAsProgram(program::ProgramPaths& paths) {
    const std::string started = paths.folder + program::kFolderSeparator + paths.fileName;
    if (sameFileName(started, program::launcherPath(paths.folder))) paths.fileName = LANQUE_PROGRAM_FILE_NAME;
}

shell::Switches commandLineSwitches() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i) arguments.push_back(base::narrow(words[i]));
    LocalFree(words);
    return shell::readSwitches(arguments);
}

// --log: the kit's and the downloads' notes go to a file in the user's local
// application data, unless LANQUE_DEBUG_LOG already names one.
void logToLocalAppData(const program::ProgramPaths& paths) {
    if (paths.runtimeFolder.empty() || GetEnvironmentVariableW(L"LANQUE_DEBUG_LOG", nullptr, 0) != 0) return;
    const std::wstring folder = base::widen(paths.runtimeFolder + "\\lanque-portal");
    CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(L"LANQUE_DEBUG_LOG", (folder + L"\\debug.log").c_str());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    base::tracePhase("process start");
    program::watchAllocations(nullptr);
    program::ProgramPaths paths = program::currentProgramPaths();
    treatLauncherAsProgram(paths);
    const shell::Switches switches = commandLineSwitches();
    if (switches.log) logToLocalAppData(paths);
    // Asked by an installer before it replaces the program.
    if (const std::optional<int> answer = shell::answerRequest(switches, paths)) return *answer;
    if (!paths.folder.empty()) SetCurrentDirectoryW(base::widen(paths.folder + program::kFolderSeparator).c_str());

    // OLE for the user-interface thread: the web views and the shortcut
    // writer need it. Released at the process's orderly end, after the kit
    // has let go of its web views.
    if (FAILED(OleInitialize(nullptr))) program::fatalError(nullptr, std::nullopt, "无法初始化 OLE");
    std::atexit([] { OleUninitialize(); });

    std::unique_ptr<kit::Kit> kit = kit::makeWin32Kit();
    if (!kit) program::fatalError(nullptr, std::nullopt, "无法初始化窗口");
    program::watchAllocations(kit.get());

    program::App app(*kit,
                     program::Services{.download = settings::downloadBytes,
                                       .exitProcess = program::exitProcess},
                     std::move(paths));
    shell::startProgram(app);
}
