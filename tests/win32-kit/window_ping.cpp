// window-ping WIDTH HEIGHT: asks each visible top-level window of that outer
// size whether its thread serves messages, as the system does before it
// calls a window "not responding": WM_NULL through SendMessageTimeoutW,
// 2 s of patience. Exit code 0 when one answered, 1 when none did, 2 when
// there is no such window.
// window-ping WIDTH HEIGHT --watch MS: asks the first such window back to
// back for MS milliseconds and prints "longest N", the longest wait for an
// answer in ms (bench/windows/waiting.py); exit code 1 when one never came.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    if (argc != 3 && !(argc == 5 && std::wcscmp(argv[3], L"--watch") == 0)) return 3;
    Wanted wanted{static_cast<int>(std::wcstol(argv[1], nullptr, 10)), static_cast<int>(std::wcstol(argv[2], nullptr, 10)), {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&wanted));
    if (wanted.found.empty()) return 2;
    if (argc == 5) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(std::wcstol(argv[4], nullptr, 10));
        double longest = 0;
        while (Clock::now() < end) {
            const auto sent = Clock::now();
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(wanted.found.front(), WM_NULL, 0, 0, SMTO_BLOCK, 10000, &result) == 0) return 1;
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            Sleep(2);
        }
        std::printf("longest %.1f\n", longest);
        return 0;
    }
    for (HWND window : wanted.found) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &result) != 0) return 0;
    }
    return 1;
}
