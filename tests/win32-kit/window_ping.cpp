// window-ping WIDTH HEIGHT: asks each visible top-level window of that outer
// size whether its thread serves messages, as the system does before it
// calls a window "not responding": WM_NULL through SendMessageTimeoutW,
// 2 s of patience. Exit code 0 when one answered, 1 when none did, 2 when
// there is no such window.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

struct Wanted {
    int width, height;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM data) {
    auto& wanted = *reinterpret_cast<Wanted*>(data);
    RECT r;
    if (IsWindowVisible(window) && GetWindowRect(window, &r) && r.right - r.left == wanted.width &&
        r.bottom - r.top == wanted.height) {
        wanted.found.push_back(window);
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 3;
    Wanted wanted{static_cast<int>(std::wcstol(argv[1], nullptr, 10)), static_cast<int>(std::wcstol(argv[2], nullptr, 10)), {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&wanted));
    if (wanted.found.empty()) return 2;
    for (HWND window : wanted.found) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &result) != 0) return 0;
    }
    return 1;
}
