#include "kit/win32/hand_over.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "base/address.h"
#include "base/debug_log.h"
#include "base/text.h"
#include "base/wide_win32.h"
#include "kit/rules.h"
#include "kit/win32/rules.h"

namespace kit::win32 {

namespace {

// comctl32 6's TaskDialogIndirect, looked up by name: the version 5 a
// program without our manifest gets lacks it.
using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

TaskDialogFunction taskDialog() {
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    return controls ? reinterpret_cast<TaskDialogFunction>(
                          reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                    : nullptr;
}

// ASSOCF_IS_PROTOCOL (Windows 8 and later; our headers target 7): the name
// is a scheme, so the user's choice of program for it is read too.
constexpr ASSOCF kIsProtocol = static_cast<ASSOCF>(0x00001000);

}  // namespace

bool schemeHasProgram(const std::wstring& address) {
    const std::wstring scheme = base::widen(base::handOverScheme(base::narrow(address)));
    if (scheme.empty()) return false;
    // Either answers for the programs that register a command; apps that
    // register through a package answer for the executable.
    for (const ASSOCSTR what : {ASSOCSTR_COMMAND, ASSOCSTR_EXECUTABLE}) {
        wchar_t found[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        HRESULT result = AssocQueryStringW(kIsProtocol, what, scheme.c_str(), L"open", found, &size);
        // Windows 7 does not know the flag; the scheme's class answers alone.
        if (result == E_INVALIDARG) {
            size = MAX_PATH;
            result = AssocQueryStringW(ASSOCF_NONE, what, scheme.c_str(), L"open", found, &size);
        }
        if (SUCCEEDED(result) || result == E_POINTER) return true;
    }
    return false;
}

bool userAgreesToHandOver(HWND owner, const std::wstring& address) {
    const kit::HandOverQuestion question = kit::handOverQuestion(base::utf8ToCp936(base::narrow(address)));
    const std::wstring title = wideFromCp936(question.title), message = wideFromCp936(question.message),
                       detail = wideFromCp936(question.detail), open = wideFromCp936(question.open),
                       cancel = wideFromCp936(question.cancel);
    if (const TaskDialogFunction show = taskDialog()) {
        const TASKDIALOG_BUTTON buttons[] = {{IDOK, open.c_str()}, {IDCANCEL, cancel.c_str()}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        // Esc and the close box answer as 取消 does.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = title.c_str();
        config.pszMainInstruction = message.c_str();
        config.pszContent = detail.c_str();
        config.cButtons = static_cast<UINT>(std::size(buttons));
        config.pButtons = buttons;
        config.nDefaultButton = IDOK;
        int pressed = 0;
        if (SUCCEEDED(show(&config, &pressed, nullptr, nullptr))) return pressed == IDOK;
        base::debugLog(G_LOG_DOMAIN, "browser control: the task dialog failed; asking with a message box");
    }
    const std::wstring text = message + L"\n\n" + detail;
    return MessageBoxW(owner, text.c_str(), title.c_str(), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1) == IDOK;
}

void startSchemeProgram(const std::wstring& address) {
    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    start.fMask = SEE_MASK_FLAG_NO_UI;
    start.lpVerb = L"open";
    start.lpFile = address.c_str();
    start.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&start))
        base::debugLog(G_LOG_DOMAIN, "browser control: the scheme's program could not be started (" +
                                         std::to_string(GetLastError()) + ")");
}

}  // namespace kit::win32
