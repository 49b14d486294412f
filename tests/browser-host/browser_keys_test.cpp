// The browser keys reach the control itself: a key for the control's window
// goes to the control's IOleInPlaceActiveObject::TranslateAccelerator, as
// the program's loop offers it, and the mouse's side buttons, which come up
// to the host as WM_APPCOMMAND, step the control's history. The control's
// own methods are watched through their slots in the control class's
// method tables, which every instance shares, and still run.
#include <windows.h>
#include <exdisp.h>
#include <oleidl.h>

#include <gtest/gtest.h>

#include <vector>

#include "kit/win32/browser_host.h"

namespace {

using kit::win32::BrowserHost;

// Points one slot of a method table elsewhere while it lives.
class SlotPatch {
public:
    SlotPatch(void** slot, void* replacement) : slot_(slot) {
        original_ = *slot;
        write(replacement);
    }
    ~SlotPatch() { write(original_); }
    SlotPatch(const SlotPatch&) = delete;
    SlotPatch& operator=(const SlotPatch&) = delete;
    void* original() const { return original_; }

private:
    void write(void* value) {
        DWORD was = 0;
        ASSERT_TRUE(VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &was));
        *slot_ = value;
        VirtualProtect(slot_, sizeof(void*), was, &was);
        FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
    }

    void** slot_;
    void* original_ = nullptr;
};

// In each table: IUnknown's three, then IOleWindow's two before
// TranslateAccelerator; IDispatch's four before IWebBrowser's GoBack, GoForward.
constexpr int kTranslateAcceleratorSlot = 5, kGoBackSlot = 7, kGoForwardSlot = 8;

using TranslateFunction = HRESULT(STDMETHODCALLTYPE*)(IOleInPlaceActiveObject*, MSG*);
using StepFunction = HRESULT(STDMETHODCALLTYPE*)(IWebBrowser2*);

struct Seen {
    std::vector<std::pair<UINT, WPARAM>> keys;  // what reached TranslateAccelerator
    int back = 0, forward = 0;
    TranslateFunction translate = nullptr;
    StepFunction goBack = nullptr, goForward = nullptr;
};
Seen* seen = nullptr;  // the running test's

HRESULT STDMETHODCALLTYPE watchedTranslate(IOleInPlaceActiveObject* self, MSG* message) {
    seen->keys.emplace_back(message->message, message->wParam);
    return seen->translate(self, message);
}
HRESULT STDMETHODCALLTYPE watchedGoBack(IWebBrowser2* self) {
    ++seen->back;
    return seen->goBack(self);
}
HRESULT STDMETHODCALLTYPE watchedGoForward(IWebBrowser2* self) {
    ++seen->forward;
    return seen->goForward(self);
}

void** table(IUnknown* object) { return *reinterpret_cast<void***>(object); }

constexpr wchar_t kWindowClass[] = L"LanqueBrowserKeysTest";

// Serves what is queued, offering keys to the host first as the program's
// loop does.
void serve(BrowserHost& host) {
    for (int round = 0; round < 50; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (host.translateKey(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

TEST(BrowserKeys, KeysReachTheControlsOwnAcceleratorsAndSideButtonsItsHistory) {
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleInPlaceActiveObject,
                                reinterpret_cast<void**>(&active))))
        GTEST_SKIP() << "the system has no browser control";
    IWebBrowser2* browser = nullptr;
    ASSERT_HRESULT_SUCCEEDED(active->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)));
    Seen watched;
    seen = &watched;
    SlotPatch translate(&table(active)[kTranslateAcceleratorSlot], reinterpret_cast<void*>(watchedTranslate));
    SlotPatch back(&table(browser)[kGoBackSlot], reinterpret_cast<void*>(watchedGoBack));
    SlotPatch forward(&table(browser)[kGoForwardSlot], reinterpret_cast<void*>(watchedGoForward));
    watched.translate = reinterpret_cast<TranslateFunction>(translate.original());
    watched.goBack = reinterpret_cast<StepFunction>(back.original());
    watched.goForward = reinterpret_cast<StepFunction>(forward.original());
    browser->Release();
    active->Release();

    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kWindowClass;
    RegisterClassExW(&type);
    const HWND window = CreateWindowExW(0, kWindowClass, L"browser keys test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                        40, 40, 440, 360, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    {
        BrowserHost host(window, RECT{8, 8, 408, 308}, false);
        ASSERT_TRUE(host.ok());
        host.navigate(L"about:blank");
        serve(host);
        SetForegroundWindow(window);
        SetFocus(host.window());
        serve(host);
        const HWND focus = GetFocus();
        ASSERT_TRUE(focus == host.window() || IsChild(host.window(), focus)) << "the control did not take the focus";

        // Ctrl+F, Ctrl+P, Alt+Left, F5, as they arrive at the focused window.
        const struct {
            UINT message;
            WPARAM key;
        } keys[] = {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'F'},      {WM_KEYUP, 'F'},
                    {WM_KEYDOWN, 'P'},        {WM_KEYUP, VK_CONTROL}, {WM_SYSKEYDOWN, VK_MENU},
                    {WM_SYSKEYDOWN, VK_LEFT}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, VK_F5}};
        std::vector<std::pair<UINT, WPARAM>> sent;
        for (const auto& k : keys) {
            const LPARAM alt = k.message == WM_SYSKEYDOWN || k.message == WM_SYSKEYUP ? (1 << 29) : 0;
            const LPARAM up = k.message == WM_KEYUP || k.message == WM_SYSKEYUP ? (3u << 30) : 0;
            PostMessageW(focus, k.message, k.key, 1 | alt | up);
            sent.emplace_back(k.message, k.key);
        }
        serve(host);
        // The characters of keys the control left (Wine's leaves them all)
        // are the loop's own, and are offered to the control too.
        std::erase_if(watched.keys, [](const auto& k) { return k.first == WM_CHAR || k.first == WM_SYSCHAR; });
        EXPECT_EQ(watched.keys, sent) << "keys did not all reach the control's TranslateAccelerator, in order";

        // The side buttons: back, then forward, each once.
        PostMessageW(focus, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(20, 20));
        serve(host);
        EXPECT_EQ(watched.back, 1);
        EXPECT_EQ(watched.forward, 0);
        PostMessageW(focus, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(20, 20));
        serve(host);
        EXPECT_EQ(watched.back, 1);
        EXPECT_EQ(watched.forward, 1);
    }
    DestroyWindow(window);
    seen = nullptr;
}

}  // namespace
