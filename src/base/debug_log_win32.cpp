#include "base/debug_log.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace base {

void debugLog(const char* domain, std::string_view utf8) {
    const std::wstring line = widen(domain) + L": " + widen(utf8) + L'\n';
    OutputDebugStringW(line.c_str());
    // LANQUE_DEBUG_LOG names a file the lines are added to as well: Wine's
    // builds in Debian do not print the debugger's output.
    wchar_t file[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"LANQUE_DEBUG_LOG", file, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const HANDLE out = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    const std::string bytes = std::string(domain) + ": " + std::string(utf8) + "\n";
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(out);
}

}  // namespace base
