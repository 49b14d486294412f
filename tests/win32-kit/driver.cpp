// win32-kit-driver: a small program on the Win32 kit that the GUI tests drive.
//
// It reads one command per line on standard input, performs it through the
// kit, and answers with one line; every kit event is printed as a line too:
//
//   event WINDOW KIND CONTROL X Y KEYS OPERATION
//
// Commands (WINDOW and CONTROL are layout names):
//   open WINDOW [modal]      -> opened WINDOW ID     (modal: opening WINDOW, later returned WINDOW ID)
//   destroy|round|tray|untray|popup WINDOW
//   notice WINDOW TITLE|TEXT  (a notice from the window's tray icon)
//   visible WINDOW 0|1, state WINDOW N, border WINDOW N
//   size WINDOW              -> size WINDOW W H
//   info WINDOW              -> info WINDOW none, or info WINDOW KEY VALUE... (see describeWindow)
//   stack WINDOW             -> stack WINDOW NAME...  (controls from the topmost down)
//   focus WINDOW             -> focus WINDOW NAME|none  (the control holding the keyboard focus)
//   name WINDOW CONTROL      -> name WINDOW CONTROL TEXT  (what assistive technology reads)
//   menubar WINDOW           -> menubar WINDOW ITEM...  (the window's menu bar)
//   progress WINDOW CONTROL N -> progress WINDOW CONTROL READBACK max MAXIMUM
//   timer WINDOW CONTROL MS, text WINDOW CONTROL TEXT, picture WINDOW CONTROL FILE
//   navigate WINDOW CONTROL ADDRESS, refresh WINDOW CONTROL
//   browser ADDRESS, trayavailable -> trayavailable 0|1
//   metrics                  -> metrics fixedframe N sizeframe N edge N  (frame widths)
//   message TEXT             -> message-returned (once the box is dismissed)
//   menu                     -> menu X Y W H, then item LABEL X Y W H [disabled] [checked], then menu-end
//   dialog TITLE             -> dialog none, or dialog X Y W H icon 0|1
//   sync                     -> synced   (after everything queued before it)
//   stop
// Commands other than those with their own answer reply "ok COMMAND". Texts
// arrive in UTF-8 and go to the kit in CP936, as the program's own do.
//
//   win32-kit-driver --record FOLDER ADDRESS
// writes ADDRESS to a new NAME.txt in FOLDER and ends: the tests' stand-in
// for a web browser.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "base/wide_win32.h"
#include "kit/win32/extras.h"
#include "kit/win32/win32_kit.h"
#include "kit_layouts.h"
#include "resources/resources.h"

namespace {

using namespace kit_test;

// The windows the tests open, by name.
std::map<std::string, kit::WindowLayout> layouts() {
    std::map<std::string, kit::WindowLayout> all = sharedLayouts();

    // Here the tray window keeps no menu bar: "menubar" shows one.
    all["tray"].menu.front().hidden = true;

    // A menu bar: visible top-level items only.
    all["menubar"] = {.window = {.name = "menubar", .width = 300, .height = 200, .border = kit::Border::FixedDialog,
                                 .title = "菜单", .controlBox = true, .background = kGrey,
                                 .startPosition = kit::StartPosition::Centred},
                      .menu = {{.caption = "编辑"},
                               {.caption = "复制", .level = 1},
                               {.caption = "文件", .hidden = true},
                               {.caption = "退出", .level = 1},
                               {.caption = "帮助"}}};

    // Buttons in both styles, one with a picture and no caption.
    all["buttons"] = {.window = window("buttons", 300, 200, kGrey),
                      .controls = {
                          button("确定", 10, 10, 80, 30),
                          roundButton(100, 10),
                          {.kind = kit::ControlKind::Button, .name = "wrap", .left = 170, .top = 10, .width = 64,
                           .height = 40, .tabStop = true, .text = "很长的按钮标题文字", .buttonStyle = kit::ButtonStyle::Raised},
                      }};
    return all;
}

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string number(long value) { return std::to_string(value); }

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(std::filesystem::path(base::widen(path)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Commands arrive on a reader thread and are served one posted message
// each, by whichever message loop runs: a command that waits in a nested
// loop (a modal window, a message box) blocks only itself.
constexpr UINT kCommandMessage = WM_APP + 100;
constexpr UINT kSyncMessage = WM_APP + 101;

class Driver {
public:
    explicit Driver(kit::Kit& kit) : kit_(kit), layouts_(layouts()) {}

    void command(const std::string& line) {
        std::istringstream in(line);
        std::string verb, name, control;
        in >> verb >> name;
        auto rest = [&in] {
            std::string r;
            std::getline(in >> std::ws, r);
            return r;
        };
        const kit::WindowId w = idOf(name);
        if (verb == "open") {
            const bool modal = rest() == "modal";
            if (!layouts_.count(name)) return say("error unknown window " + name);
            if (modal) say("opening " + name);
            const kit::WindowId id = kit_.openWindow(layouts_[name], bindings(name), modal);
            ids_[name] = id;
            return say((modal ? "returned " : "opened ") + name + " " + number(id));
        }
        if (verb == "destroy") kit_.destroyWindow(w);
        else if (verb == "round") kit_.applyRoundCorners(w, 15, 15);
        else if (verb == "tray") kit_.setTrayIcon(w, resources::builtinBytes("program.ico"));
        else if (verb == "untray") kit_.removeTrayIcon(w);
        else if (verb == "popup") kit_.popupTrayMenu(w, "文件");
        else if (verb == "notice") {
            const std::string both = rest();
            const std::size_t bar = both.find('|');
            kit_.showTrayNotice(w, base::utf8ToCp936(both.substr(0, bar)),
                                base::utf8ToCp936(bar == std::string::npos ? "" : both.substr(bar + 1)));
        }
        else if (verb == "visible") kit_.setVisible(w, rest() == "1");
        else if (verb == "state") kit_.setWindowState(w, static_cast<kit::WindowState>(std::stoi(rest())));
        else if (verb == "border") kit_.setBorder(w, static_cast<kit::Border>(std::stoi(rest())));
        else if (verb == "size") {
            return say("size " + name + " " + number(kit_.windowWidth(w)) + " " + number(kit_.windowHeight(w)));
        } else if (verb == "info") {
            return say("info " + name + " " + describeWindow(kit::win32::nativeWindow(kit_, w)));
        } else if (verb == "menubar") {
            return say("menubar " + name + menuBarOf(kit::win32::nativeWindow(kit_, w)));
        } else if (verb == "stack") {
            return say("stack " + name + stackOf(name, w));
        } else if (verb == "focus") {
            return say("focus " + name + " " + focusOf(name, w));
        } else if (verb == "name") {
            in >> control;
            wchar_t text[256] = {};
            GetWindowTextW(kit::win32::controlWindow(kit_, {w, control}), text, 256);
            return say("name " + name + " " + control + " " + base::narrow(text));
        } else if (verb == "progress") {
            in >> control;
            kit_.setProgressPosition({w, control}, std::stoi(rest()));
            return say("progress " + name + " " + control + " " + number(kit_.progressPosition({w, control})) +
                       " max " + number(kit_.progressMaximum({w, control})));
        } else if (verb == "timer") {
            in >> control;
            kit_.setTimerPeriod({w, control}, std::stoi(rest()));
        } else if (verb == "text") {
            in >> control;
            kit_.setText({w, control}, base::utf8ToCp936(rest()));
        } else if (verb == "picture") {
            in >> control;
            kit_.setPicture({w, control}, readFile(rest()));
        } else if (verb == "navigate") {
            in >> control;
            kit_.navigate({w, control}, base::utf8ToCp936(rest()));
        } else if (verb == "refresh") {
            in >> control;
            kit_.refresh({w, control});
        } else if (verb == "browser") {
            kit_.openInBrowser(base::utf8ToCp936(name + (in.eof() ? "" : " " + rest())));
        } else if (verb == "message") {
            kit_.showMessage(base::utf8ToCp936(name + (in.eof() ? "" : " " + rest())), base::utf8ToCp936("提示："));
            return say("message-returned");
        } else if (verb == "metrics") {
            return say("metrics fixedframe " + number(GetSystemMetrics(SM_CXFIXEDFRAME)) + " sizeframe " +
                       number(GetSystemMetrics(SM_CXSIZEFRAME)) + " edge " + number(GetSystemMetrics(SM_CXEDGE)));
        } else if (verb == "trayavailable") {
            return say(std::string("trayavailable ") + (kit_.trayAvailable() ? "1" : "0"));
        } else if (verb == "menu") {
            return describeMenu();
        } else if (verb == "dialog") {
            return describeDialog(base::widen(name + (in.eof() ? "" : " " + rest())));
        } else if (verb == "stop") {
            kit_.stop();
        } else {
            return say("error unknown command " + verb);
        }
        say("ok " + verb);
    }

private:
    kit::WindowId idOf(const std::string& name) const {
        auto it = ids_.find(name);
        return it == ids_.end() ? 0 : it->second;
    }

    kit::Bindings bindings(const std::string& window) {
        return printedEvents(kit_, window, layouts_[window], say, [this, window](const kit::Event& e) {
            ids_[window] = e.window;
            // Built, not yet shown.
            say("created " + window + " visible " + number(IsWindowVisible(kit::win32::nativeWindow(kit_, e.window))));
        });
    }

    // visible, iconic, zoomed, enabled; the outer rectangle; the client
    // area on screen; the owner (0 or its handle) and whether it is shown;
    // whether the window asks for a taskbar button; whether it has a region.
    static std::string describeWindow(HWND h) {
        if (!h) return "none";
        RECT outer{}, client{};
        GetWindowRect(h, &outer);
        GetClientRect(h, &client);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        const HWND owner = GetWindow(h, GW_OWNER);
        const auto ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
        RECT region{};
        const int regionKind = GetWindowRgnBox(h, &region);
        std::ostringstream out;
        out << "visible " << (IsWindowVisible(h) ? 1 : 0) << " iconic " << (IsIconic(h) ? 1 : 0) << " zoomed "
            << (IsZoomed(h) ? 1 : 0) << " enabled " << (IsWindowEnabled(h) ? 1 : 0) << " x " << outer.left << " y "
            << outer.top << " w " << outer.right - outer.left << " h " << outer.bottom - outer.top << " cx "
            << origin.x << " cy " << origin.y << " cw " << client.right << " ch " << client.bottom << " owner "
            << (owner ? 1 : 0) << " ownervisible " << (owner && IsWindowVisible(owner) ? 1 : 0) << " appwindow "
            << ((ex & WS_EX_APPWINDOW) ? 1 : 0) << " toolwindow " << ((ex & WS_EX_TOOLWINDOW) ? 1 : 0) << " region "
            << (regionKind == ERROR || regionKind == NULLREGION ? 0 : 1) << " foreground "
            << (GetForegroundWindow() == h ? 1 : 0);
        return out.str();
    }

    std::string stackOf(const std::string& name, kit::WindowId w) {
        std::string names;
        const HWND top = kit::win32::nativeWindow(kit_, w);
        for (HWND child = top ? GetWindow(top, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
            for (const kit::ControlRecord& c : layouts_[name].controls) {
                if (kit::win32::controlWindow(kit_, {w, c.name}) != child) continue;
                names += ' ';
                names += c.name;
            }
        }
        return names;
    }

    // A web view's focus lies in the control's own windows inside it.
    std::string focusOf(const std::string& name, kit::WindowId w) {
        const HWND focus = GetFocus();
        for (const kit::ControlRecord& c : layouts_[name].controls) {
            const HWND control = kit::win32::controlWindow(kit_, {w, c.name});
            if (focus && control && (focus == control || IsChild(control, focus))) return std::string(c.name);
        }
        return "none";
    }

    static std::string menuBarOf(HWND window) {
        std::string items;
        const HMENU bar = window ? GetMenu(window) : nullptr;
        const int count = bar ? GetMenuItemCount(bar) : 0;
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(bar, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            items += ' ';
            items += base::narrow(text);
        }
        return items;
    }

    static void describeMenu() {
        const HWND menuWindow = FindWindowW(L"#32768", nullptr);
        if (menuWindow && IsWindowVisible(menuWindow)) {
            RECT r{};
            GetWindowRect(menuWindow, &r);
            say("menu " + number(r.left) + " " + number(r.top) + " " + number(r.right - r.left) + " " +
                number(r.bottom - r.top));
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
            const int count = menu ? GetMenuItemCount(menu) : 0;
            for (int i = 0; i < count; ++i) {
                wchar_t text[128] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
                RECT item{};
                GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item);
                const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
                say("item " + base::narrow(text) + " " + number(item.left) + " " + number(item.top) + " " +
                    number(item.right - item.left) + " " + number(item.bottom - item.top) +
                    ((state & MF_GRAYED) ? " disabled" : "") + ((state & MF_CHECKED) ? " checked" : ""));
            }
        }
        say("menu-end");
    }

    static void describeDialog(const std::wstring& title) {
        const HWND box = FindWindowW(L"#32770", title.c_str());
        if (!box || !IsWindowVisible(box)) return say("dialog none");
        RECT r{};
        GetWindowRect(box, &r);
        // The information icon is a static control showing an icon.
        bool icon = false;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            icon = icon || (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        }
        say("dialog " + number(r.left) + " " + number(r.top) + " " + number(r.right - r.left) + " " +
            number(r.bottom - r.top) + " icon " + (icon ? "1" : "0"));
    }

    kit::Kit& kit_;
    std::map<std::string, kit::WindowLayout> layouts_;
    std::map<std::string, kit::WindowId> ids_;
};

struct Inbox {
    std::mutex lock;
    std::deque<std::string> commands;
    Driver* driver = nullptr;
};

Inbox& inbox() {
    static Inbox box;
    return box;
}

LRESULT CALLBACK inboxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSyncMessage) {
        say("synced");
        return 0;
    }
    if (message != kCommandMessage) return DefWindowProcW(window, message, wParam, lParam);
    std::string command;
    {
        const std::lock_guard<std::mutex> guard(inbox().lock);
        if (inbox().commands.empty()) return 0;
        command = std::move(inbox().commands.front());
        inbox().commands.pop_front();
    }
    inbox().driver->command(command);
    return 0;
}

// One file a call: under Wine, appends to one file from browsers started
// side by side lose lines now and then. The name is reserved first (the empty
// file stays), the text written beside it and renamed into place whole, so a
// reader sees every .txt complete.
int record(const std::string& folder, const std::string& address) {
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(base::widen(folder).c_str(), L"rec", 0, name) == 0) return 1;
    const std::filesystem::path reserved(name);
    std::filesystem::path part = reserved, done = reserved;
    part.replace_extension(".part");
    done.replace_extension(".txt");
    {
        std::ofstream out(part, std::ios::binary);
        out << address << '\n';
        if (!out.flush()) return 1;
    }
    return MoveFileW(part.c_str(), done.c_str()) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring_view(argv[1]) == L"--record") return record(base::narrow(argv[2]), base::narrow(argv[3]));
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::unique_ptr<kit::Kit> kit = kit::makeWin32Kit();
    if (!kit) {
        std::fprintf(stderr, "win32-kit-driver: no window kit\n");
        return 1;
    }
    Driver driver(*kit);
    inbox().driver = &driver;
    const WNDCLASSW inboxClass{.style = 0, .lpfnWndProc = inboxProc, .cbClsExtra = 0, .cbWndExtra = 0,
                               .hInstance = GetModuleHandleW(nullptr), .hIcon = nullptr, .hCursor = nullptr,
                               .hbrBackground = nullptr, .lpszMenuName = nullptr, .lpszClassName = L"DriverInbox"};
    RegisterClassW(&inboxClass);
    const HWND inboxWindow = CreateWindowW(L"DriverInbox", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           GetModuleHandleW(nullptr), nullptr);

    std::thread reader([inboxWindow] {
        std::string line;
        while (std::getline(std::cin, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (line.empty()) continue;
            if (line == "sync") {
                PostMessageW(inboxWindow, kSyncMessage, 0, 0);
                continue;
            }
            {
                const std::lock_guard<std::mutex> guard(inbox().lock);
                inbox().commands.push_back(line);
            }
            PostMessageW(inboxWindow, kCommandMessage, 0, 0);
        }
        // The test went away: end quietly.
        std::fflush(stdout);
        ExitProcess(0);
    });
    reader.detach();
    say("ready");
    // The kit's loop serves while windows are open (Esc and web view keys
    // need it); between windows a plain loop waits for the next command.
    for (;;) {
        kit->run();
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
