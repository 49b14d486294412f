// bench-one-control.exe: the yardstick for the Windows program's start-up.
// One top-level window that paints itself, then hosts one web browser
// control (in-place activated, nothing more) navigated to about:blank or the
// address given, paints again and ends. It traces as the program does with
// LANQUE_TRACE_STARTUP=1, always:
//   lanque-trace <steady clock, µs> <ms since the process start> <phase>
// at the process start, the window shown, its first paint, the control
// shown and the window's first paint with the control.
#include <windows.h>
#include <exdisp.h>
#include <ole2.h>
#include <oleidl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace {

using Clock = std::chrono::steady_clock;  // the program's trace clock
const Clock::time_point kStart = Clock::now();

void trace(const char* phase) {
    const Clock::time_point now = Clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::fprintf(stderr, "lanque-trace %lld %8.1f OneControl %s\n", static_cast<long long>(micros),
                 std::chrono::duration<double, std::milli>(now - kStart).count(), phase);
}

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using Com = std::unique_ptr<T, Releaser>;

struct WindowDestroyer {
    void operator()(HWND window) const { DestroyWindow(window); }
};
using WindowOwner = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// Posted after the first paint: the control is made once the bare window is on screen.
constexpr UINT kMakeControl = WM_APP + 1;

// The container's side of in-place activation, the least the control asks
// for. It lives as long as the program, so its counts free nothing.
class Site final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    HWND window = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
            *object = static_cast<IOleClientSite*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
            *object = static_cast<IOleInPlaceSite*>(this);
        } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
            *object = static_cast<IOleInPlaceFrame*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow, for the site and the frame alike
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* handle) override {
        *handle = window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        *document = nullptr;
        GetClientRect(window, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        info->hwndFrame = window;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceUIWindow, IOleInPlaceFrame: no tools, menus or status line.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
};

struct Program {
    Site site;
    Com<IOleObject> control;
    std::wstring address = L"about:blank";
    bool painted = false;
    int status = 0;
};
Program program;

// False when the control could not be made, placed or sent to the address.
bool makeControl(HWND window) {
    IOleObject* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object)))) {
        return false;
    }
    program.control.reset(object);
    RECT client{};
    GetClientRect(window, &client);
    if (FAILED(program.control->SetClientSite(&program.site)) ||
        FAILED(program.control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &program.site, 0, window, &client))) {
        return false;
    }
    IWebBrowser2* browser = nullptr;
    if (FAILED(program.control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return false;
    const Com<IWebBrowser2> owned(browser);
    VARIANT none{};
    VariantInit(&none);
    BSTR address = SysAllocString(program.address.c_str());
    const HRESULT navigated = browser->Navigate(address, &none, &none, &none, &none);
    SysFreeString(address);
    return SUCCEEDED(navigated);
}

void dropControl() {
    if (!program.control) return;
    program.control->Close(OLECLOSE_NOSAVE);
    program.control->SetClientSite(nullptr);
    program.control.reset();
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            if (!program.painted) {
                program.painted = true;
                trace("first paint");
                PostMessageW(window, kMakeControl, 0, 0);
            }
            return 0;
        }
        case kMakeControl:
            if (!makeControl(window)) {
                std::fprintf(stderr, "bench-one-control: the browser control could not be hosted\n");
                program.status = 1;
            } else {
                trace("control shown");
                // The window and the control's own windows, painted before it returns.
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                trace("first paint with control");
            }
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_DESTROY:
            dropControl();
            PostQuitMessage(program.status);
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    trace("process start");
    if (commandLine && *commandLine) program.address = commandLine;
    if (FAILED(OleInitialize(nullptr))) return 1;
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = windowProc;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = L"BenchOneControl";
    if (!RegisterClassExW(&type)) return 1;
    // The portal's size.
    WindowOwner window(CreateWindowExW(0, type.lpszClassName, L"one control", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                       CW_USEDEFAULT, 998, 636, nullptr, nullptr, instance, nullptr));
    if (!window) return 1;
    program.site.window = window.get();
    ShowWindow(window.get(), SW_SHOW);
    trace("shown");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    window.release();  // destroyed by its WM_CLOSE
    OleUninitialize();
    return program.status;
}
