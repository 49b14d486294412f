#include "program/user_start.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <cstdio>
#include <optional>
#include <string>

#include "base/com_owners_win32.h"
#include "base/debug_log.h"
#include "base/wide_win32.h"
#include "program/com_win32.h"
#include "program/desktop_shortcut.h"

namespace program {

using base::ComPtr;
using base::Variant;

namespace {

void note(const std::string& text) { base::debugLog(G_LOG_DOMAIN, "start for the user: " + text); }

std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

// Empty when the token does not say.
std::optional<bool> tokenElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    if (!known) return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

// The shell automation object of the desktop's own shell: its
// IShellDispatch2 lives in the Explorer that runs, unelevated, as the signed-in
// user, and whatever it starts gets that Explorer's token.
struct DesktopShell {
    ComPtr<IShellDispatch2> shell;
    DWORD process = 0;  // the desktop shell's process
    std::string failure;  // the step that failed, when `shell` is empty
};

// Each step's interface, asked for by its IID: mingw-w64 declares no
// __uuidof for most of the shell's automation interfaces.
template <class T>
void** out(ComPtr<T>& owner) {
    return reinterpret_cast<void**>(owner.put());
}

DesktopShell reachDesktopShell() {
    DesktopShell found;
    const auto failed = [&found](const char* step, HRESULT result) {
        found.failure = std::string(step) + " " + hex(result);
        found.shell.reset();
        return std::move(found);
    };
    ComPtr<IShellWindows> windows;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, out(windows));
    if (FAILED(result)) return failed("ShellWindows", result);

    Variant desktop(static_cast<LONG>(CSIDL_DESKTOP));
    Variant none;
    LONG window = 0;
    ComPtr<IDispatch> desktopWindow;
    result = windows->FindWindowSW(desktop.get(), none.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                   desktopWindow.put());
    // S_FALSE and no object: no shell has registered the desktop.
    if (result != S_OK || !desktopWindow) return failed("FindWindowSW", result == S_OK ? E_FAIL : result);
    GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(window)), &found.process);

    ComPtr<IServiceProvider> services;
    result = desktopWindow->QueryInterface(IID_IServiceProvider, out(services));
    if (FAILED(result)) return failed("IServiceProvider", result);
    ComPtr<IShellBrowser> browser;
    result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, out(browser));
    if (FAILED(result)) return failed("IShellBrowser", result);
    ComPtr<IShellView> view;
    result = browser->QueryActiveShellView(view.put());
    if (FAILED(result) || !view) return failed("QueryActiveShellView", FAILED(result) ? result : E_FAIL);
    ComPtr<IDispatch> background;
    result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, out(background));
    if (FAILED(result)) return failed("GetItemObject", result);
    ComPtr<IShellFolderViewDual> folderView;
    result = background->QueryInterface(IID_IShellFolderViewDual, out(folderView));
    if (FAILED(result)) return failed("IShellFolderViewDual", result);
    ComPtr<IDispatch> application;
    result = folderView->get_Application(application.put());
    if (FAILED(result) || !application) return failed("get_Application", FAILED(result) ? result : E_FAIL);
    result = application->QueryInterface(IID_IShellDispatch2, out(found.shell));
    if (FAILED(result)) return failed("IShellDispatch2", result);
    return found;
}

bool startThroughShell(DesktopShell& desktop, const std::wstring& launcher, const std::wstring& folder) {
    // The finish page holds the foreground: it may pass it on to the shell,
    // so that the portal does not open behind the installer.
    if (desktop.process) AllowSetForegroundWindow(desktop.process);
    const base::Bstr file(launcher);
    if (!file) return false;
    Variant arguments, directory(folder), operation(std::wstring(L"open"));
    Variant show(static_cast<LONG>(SW_SHOWNORMAL));
    const HRESULT result =
        desktop.shell->ShellExecute(file.get(), *arguments.get(), *directory.get(), *operation.get(), *show.get());
    if (FAILED(result)) note("the desktop's shell refused it: " + hex(result));
    return SUCCEEDED(result);
}

bool startDirectly(const std::wstring& launcher, const std::wstring& folder) {
    std::wstring commandLine = L"\"" + launcher + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(launcher.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &started)) {
        note("could not start it (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace

int startForUser(const ProgramPaths& paths) {
    const std::string launcher = launcherPath(paths.folder);
    const std::wstring wideLauncher = base::widen(launcher), folder = base::widen(paths.folder);
    // Unknown counts as elevated: the shell's route is right either way.
    const std::optional<bool> known = tokenElevated();
    const bool elevated = known.value_or(true);
    const std::string elevation = known ? "elevated" : "elevation unknown";
    const ComScope com;
    DesktopShell desktop;
    if (elevated && com.usable()) desktop = reachDesktopShell();
    if (elevated && !com.usable()) desktop.failure = "no COM";
    const UserStart route = userStartRoute(elevated, static_cast<bool>(desktop.shell));
    bool started = false;
    switch (route) {
        case UserStart::Directly:
            note("not elevated: started directly, " + launcher);
            started = startDirectly(wideLauncher, folder);
            break;
        case UserStart::ThroughDesktopShell:
            note(elevation + ": handed to the desktop's shell (process " + std::to_string(desktop.process) + "), " +
                 launcher);
            started = startThroughShell(desktop, wideLauncher, folder);
            break;
        case UserStart::Nothing:
            note(elevation + " and the desktop's shell cannot be reached (" + desktop.failure + "): nothing started");
            break;
    }
    return userStartExitCode(route, started);
}

}  // namespace program
