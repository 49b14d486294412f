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

DesktopShell reachDesktopShell() {
    DesktopShell found;
    const auto failed = [&found](const char* step, HRESULT result) {
        found.failure = std::string(step) + " " + hex(result);
        found.shell.reset();
        return std::move(found);
    };
    IShellWindows* rawWindows = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                      reinterpret_cast<void**>(&rawWindows));
    if (FAILED(result)) return failed("ShellWindows", result);
    const ComPtr<IShellWindows> windows(rawWindows);

    Variant desktop(static_cast<LONG>(CSIDL_DESKTOP));
    Variant none;
    LONG window = 0;
    IDispatch* rawDesktop = nullptr;
    result = windows->FindWindowSW(desktop.get(), none.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &rawDesktop);
    const ComPtr<IDispatch> desktopWindow(rawDesktop);
    // S_FALSE and no object: no shell has registered the desktop.
    if (result != S_OK || !desktopWindow) return failed("FindWindowSW", result == S_OK ? E_FAIL : result);
    GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(window)), &found.process);

    IServiceProvider* rawServices = nullptr;
    result = desktopWindow->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&rawServices));
    if (FAILED(result)) return failed("IServiceProvider", result);
    const ComPtr<IServiceProvider> services(rawServices);
    IShellBrowser* rawBrowser = nullptr;
    result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(&rawBrowser));
    if (FAILED(result)) return failed("IShellBrowser", result);
    const ComPtr<IShellBrowser> browser(rawBrowser);
    IShellView* rawView = nullptr;
    result = browser->QueryActiveShellView(&rawView);
    if (FAILED(result) || !rawView) return failed("QueryActiveShellView", FAILED(result) ? result : E_FAIL);
    const ComPtr<IShellView> view(rawView);
    IDispatch* rawBackground = nullptr;
    result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, reinterpret_cast<void**>(&rawBackground));
    if (FAILED(result)) return failed("GetItemObject", result);
    const ComPtr<IDispatch> background(rawBackground);
    IShellFolderViewDual* rawFolderView = nullptr;
    result = background->QueryInterface(IID_IShellFolderViewDual, reinterpret_cast<void**>(&rawFolderView));
    if (FAILED(result)) return failed("IShellFolderViewDual", result);
    const ComPtr<IShellFolderViewDual> folderView(rawFolderView);
    IDispatch* rawApplication = nullptr;
    result = folderView->get_Application(&rawApplication);
    if (FAILED(result) || !rawApplication) return failed("get_Application", FAILED(result) ? result : E_FAIL);
    const ComPtr<IDispatch> application(rawApplication);
    IShellDispatch2* rawShell = nullptr;
    result = application->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(&rawShell));
    if (FAILED(result)) return failed("IShellDispatch2", result);
    found.shell.reset(rawShell);
    return found;
}

bool startThroughShell(DesktopShell& desktop, const std::wstring& launcher, const std::wstring& folder) {
    // The finish page holds the foreground: it may pass it on to the shell,
    // so that the portal does not open behind the installer.
    if (desktop.process) AllowSetForegroundWindow(desktop.process);
    const std::unique_ptr<OLECHAR, decltype(&SysFreeString)> file(
        SysAllocStringLen(launcher.data(), static_cast<UINT>(launcher.size())), &SysFreeString);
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
    const UserStart route = userStartRoute(elevated, desktop.shell != nullptr);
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
