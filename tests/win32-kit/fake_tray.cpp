// win32-kit-fake-tray FOLDER: a stand-in for the shell's notification area,
// the window Shell_NotifyIconW sends its requests to. It keeps the icons as
// a taskbar does (a second add of an icon is refused, so is a change to an
// icon it does not have) and reads one command per line on standard input:
//
//   refuse | accept   refuse every request from now on, or take them again
//   announce          a new taskbar: no icons, and TaskbarCreated broadcast
//
// Each request is printed as "call MESSAGE FLAGS taken|refused N" and its
// data saved whole as FOLDER/call-N.bin. Only the first four fields of that
// data (window, id, flags, callback message) are read here: the rest is
// Wine's own packing.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "base/wide_win32.h"

namespace {

constexpr UINT kRefuse = WM_APP + 1, kAccept = WM_APP + 2, kAnnounce = WM_APP + 3;

struct Tray {
    std::string folder;
    bool refusing = false;
    int calls = 0;
    std::set<std::pair<LONG, UINT>> icons;  // window, id
};

Tray& tray() {
    static Tray t;
    return t;
}

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

BOOL request(DWORD message, const COPYDATASTRUCT& data) {
    struct Head {
        LONG window;
        UINT id, flags, callback;
    } head{};
    if (data.cbData < sizeof head) return FALSE;
    std::memcpy(&head, data.lpData, sizeof head);
    const std::pair<LONG, UINT> icon{head.window, head.id};
    Tray& t = tray();
    bool taken = !t.refusing;
    if (taken) {
        switch (message) {
            case NIM_ADD: taken = t.icons.insert(icon).second; break;
            case NIM_MODIFY: taken = t.icons.count(icon) > 0; break;
            case NIM_DELETE: taken = t.icons.erase(icon) > 0; break;
            default: break;
        }
    }
    const int n = ++t.calls;
    {
        std::ofstream out(std::filesystem::path(base::widen(t.folder)) / ("call-" + std::to_string(n) + ".bin"),
                          std::ios::binary);
        out.write(static_cast<const char*>(data.lpData), data.cbData);
    }
    say("call " + std::to_string(message) + " " + std::to_string(head.flags) + (taken ? " taken " : " refused ") +
        std::to_string(n));
    return taken ? TRUE : FALSE;
}

LRESULT CALLBACK trayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            return request(static_cast<DWORD>(data->dwData), *data);
        }
        case kRefuse: tray().refusing = true; say("ok refuse"); return 0;
        case kAccept: tray().refusing = false; say("ok accept"); return 0;
        case kAnnounce:
            tray().icons.clear();
            PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
            say("ok announce");
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    _setmode(_fileno(stdout), _O_BINARY);
    tray().folder = base::narrow(argv[1]);
    const WNDCLASSW trayClass{.style = 0, .lpfnWndProc = trayProc, .cbClsExtra = 0, .cbWndExtra = 0,
                              .hInstance = GetModuleHandleW(nullptr), .hIcon = nullptr, .hCursor = nullptr,
                              .hbrBackground = nullptr, .lpszMenuName = nullptr, .lpszClassName = L"Shell_TrayWnd"};
    RegisterClassW(&trayClass);
    // Topmost, so that it is the first window of its class found, before
    // the desktop's own.
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return 1;
    std::thread reader([window] {
        for (std::string line; std::getline(std::cin, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (line == "refuse") PostMessageW(window, kRefuse, 0, 0);
            else if (line == "accept") PostMessageW(window, kAccept, 0, 0);
            else if (line == "announce") PostMessageW(window, kAnnounce, 0, 0);
        }
        ExitProcess(0);
    });
    reader.detach();
    say("ready");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
