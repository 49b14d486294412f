// The browser control hosted in a plain window, driven as the kit drives it.
// Wine's control has no engine to draw a page, so what a test can see is the
// requests that reach the loopback server.
#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_win32.h"
#include "kit/win32/browser_host.h"
#include "kit/win32/browser_popup.h"
#include "kit/win32/display.h"
#include "kit/win32/rules.h"
#include "test_server.h"

namespace {

using kit::win32::BrowserHost;
using lanque::test::TestServer;
using namespace std::chrono_literals;

constexpr wchar_t kTestWindowClass[] = L"LanqueBrowserHostTest";
constexpr RECT kViewBounds{8, 8, 408, 308};
// A limit for waits on the control, which works on the thread's messages;
// never reached when things work.
constexpr auto kPatience = 30s;

// Serves the thread's messages until `done` holds; false when it never did.
bool serveUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            kit::win32::noteUserInput(message);  // as the program's loop does
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Serves what is already queued, and what that queues in turn.
void serveQueued() {
    for (int round = 0; round < 20; ++round) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
        kit::win32::noteUserInput(message);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A plain top-level window, the parent a layout window would be.
class TestWindow {
public:
    TestWindow() {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.lpszClassName = kTestWindowClass;
        RegisterClassExW(&type);
        window_ = CreateWindowExW(0, kTestWindowClass, L"browser host test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  40, 40, 440, 360, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
    }
    ~TestWindow() {
        if (window_) DestroyWindow(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

class BrowserHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window.get(), nullptr);
        server.serve("/page.html", {.body = "<html><body>page</body></html>", .contentType = "text/html"});
        server.serve("/marker.html", {.body = "<html><body>marker</body></html>", .contentType = "text/html"});
    }

    std::wstring url(const std::string& path) const { return base::widen(server.url(path)); }
    std::size_t requestsFor(const std::string& path) const { return server.requestsFor(path).size(); }
    bool awaitRequests(const std::string& path, std::size_t count) {
        return serveUntil([&] { return requestsFor(path) >= count; });
    }

    TestServer server;
    TestWindow window;
};

struct ViewCase {
    const char* name;
    bool disabled;
};

class NavigateTest : public BrowserHostTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(NavigateTest, SendsThePageRequestToTheServer) {
    BrowserHost host(window.get(), kViewBounds, GetParam().disabled);
    ASSERT_TRUE(host.ok());
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(GetParent(host.window()), window.get());
    // A disabled view still shows its page; only its input is off.
    EXPECT_EQ(IsWindowEnabled(host.window()) != FALSE, !GetParam().disabled);

    host.navigate(url("/page.html?from=navigate"));
    ASSERT_TRUE(awaitRequests("/page.html", 1));
    const auto request = server.requestsFor("/page.html").front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/page.html?from=navigate");
    // No post data and no headers of ours.
    EXPECT_EQ(request.header("Content-Length"), "");
}

INSTANTIATE_TEST_SUITE_P(Views, NavigateTest,
                         ::testing::Values(ViewCase{"enabled", false}, ViewCase{"disabled", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the system's control can load a page into a document at all
// (Wine's has no engine unless Wine Gecko is installed).
bool hasHtmlEngine() {
    // CLSID_HTMLDocument, which mingw's uuid library lacks.
    constexpr CLSID kHtmlDocument{0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};
    IUnknown* document = nullptr;
    if (FAILED(CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&document))))
        return false;
    document->Release();
    return true;
}

TEST_F(BrowserHostTest, RefreshRequestsTheCurrentPageAgain) {
    // Refresh reloads the document the control shows; without an engine
    // there never is one, and the control ignores the call.
    if (!hasHtmlEngine()) GTEST_SKIP() << "the system's browser control has no HTML engine, so no page to refresh";
    BrowserHost host(window.get(), kViewBounds, false);
    ASSERT_TRUE(host.ok());
    host.navigate(url("/page.html"));
    ASSERT_TRUE(awaitRequests("/page.html", 1));
    serveQueued();

    host.refresh();
    ASSERT_TRUE(awaitRequests("/page.html", 2)) << "refresh sent no request";
    EXPECT_EQ(server.requestsFor("/page.html").back().target, "/page.html");
}

TEST_F(BrowserHostTest, AboutBlankRequestsNothing) {
    BrowserHost host(window.get(), kViewBounds, false);
    ASSERT_TRUE(host.ok());
    host.navigate(url("/page.html"));
    ASSERT_TRUE(awaitRequests("/page.html", 1));
    serveQueued();

    host.navigate(L"about:blank");
    serveQueued();
    // The server's log is in order of arrival: what follows the blank page
    // shows whether the blank page asked for anything.
    host.navigate(url("/marker.html"));
    ASSERT_TRUE(awaitRequests("/marker.html", 1));
    std::vector<std::string> seen;
    for (const auto& request : server.requests()) seen.push_back(request.target);
    EXPECT_EQ(seen, (std::vector<std::string>{"/page.html", "/marker.html"}));
}

TEST_F(BrowserHostTest, KeysAreNotTakenWhileTheFocusIsElsewhere) {
    BrowserHost host(window.get(), kViewBounds, false);
    ASSERT_TRUE(host.ok());
    const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 8, 312, 100, 20, window.get(), nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SetForegroundWindow(window.get());
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    MSG escape{edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}};
    EXPECT_FALSE(host.translateKey(escape));
}

TEST_F(BrowserHostTest, TakingTheKeyboardPutsItInTheControlsOwnWindow) {
    const struct {
        const char* name;
        bool disabled;
        bool moves;
    } cases[] = {{"enabled", false, true}, {"disabled", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserHost host(window.get(), kViewBounds, c.disabled);
        ASSERT_TRUE(host.ok());
        host.navigate(url("/page.html"));
        ASSERT_TRUE(awaitRequests("/page.html", 1));
        const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 8, 312, 100, 20, window.get(),
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(edit, nullptr);
        SetForegroundWindow(window.get());
        SetFocus(edit);
        ASSERT_EQ(GetFocus(), edit);
        host.takeFocus();
        serveQueued();
        const HWND focus = GetFocus();
        if (c.moves) {
            // Inside the control, where the page's keys go, not the window of ours around it.
            EXPECT_TRUE(focus && IsChild(host.window(), focus));
            host.takeFocus();  // already there: it stays
            EXPECT_EQ(GetFocus(), focus);
        } else {
            EXPECT_EQ(focus, edit);
        }
        DestroyWindow(edit);
    }
}

// A host that could not be made: every call is safe and does nothing.
void expectInert(BrowserHost& host, const TestServer& server) {
    EXPECT_FALSE(host.ok());
    host.navigate(base::widen(server.url("/page.html")));
    host.refresh();
    MSG key{host.window(), WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}};
    EXPECT_FALSE(host.translateKey(key));
    host.takeFocus();
    serveQueued();
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(BrowserHostTest, NoParentWindowGivesNoHost) {
    BrowserHost host(nullptr, kViewBounds, false);
    EXPECT_EQ(host.window(), nullptr);
    expectInert(host, server);
}

// Run by the test browser_host_tests.without_control, on a system whose
// control is switched off.
TEST_F(BrowserHostTest, WithoutTheControlTheViewStaysEmpty) {
    IUnknown* control = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&control)))) {
        control->Release();
        GTEST_SKIP() << "the system has the browser control";
    }
    BrowserHost host(window.get(), kViewBounds, true);
    // The holder stays for the layout to place; it shows the window colour.
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(GetParent(host.window()), window.get());
    EXPECT_FALSE(IsWindowEnabled(host.window()));
    expectInert(host, server);
}

// --- the windows pages open for themselves ----------------------------------------

// A named CALLBACK, not a lambda: 32-bit Windows calls it as __stdcall.
BOOL CALLBACK collectPopupWindow(HWND window, LPARAM list) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == kit::win32::kBrowserPopupClass) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> popupWindows() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), collectPopupWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(BrowserHostTest, PageWindowIsOursWithItsOwnControl) {
    ASSERT_TRUE(popupWindows().empty());
    const kit::win32::ComPtr<IDispatch> application = kit::win32::openBrowserPopup();
    ASSERT_TRUE(application);
    const auto frames = popupWindows();
    ASSERT_EQ(frames.size(), 1u);
    const HWND frame = frames.front();
    EXPECT_TRUE(IsWindowVisible(frame));
    // Top-level; opened from no window, it has no owner.
    EXPECT_EQ(GetParent(frame), nullptr);
    EXPECT_EQ(GetWindow(frame, GW_OWNER), nullptr);

    // The engine sends the page's window its address through the object
    // handed back.
    HRESULT result = S_OK;
    const auto browser = application.query<IWebBrowser2>(&result);
    ASSERT_TRUE(browser) << std::hex << result;
    kit::win32::Bstr address(url("/page.html?window=new"));
    kit::win32::Variant none1, none2, none3, none4;
    ASSERT_HRESULT_SUCCEEDED(browser->Navigate(address.get(), none1.get(), none2.get(), none3.get(), none4.get()));
    ASSERT_TRUE(awaitRequests("/page.html", 1));
    EXPECT_EQ(server.requestsFor("/page.html").front().target, "/page.html?window=new");

    // What the page asks of its window: the title, and the size of its
    // content, which the frame's edges come on top of.
    kit::win32::setBrowserPopupTitle(frame, L"新窗口 page");
    wchar_t title[64] = {};
    GetWindowTextW(frame, title, 64);
    EXPECT_EQ(std::wstring(title), L"新窗口 page");
    kit::win32::placeBrowserPopup(frame, kit::win32::SiteHost::Geometry::Width, 500);
    kit::win32::placeBrowserPopup(frame, kit::win32::SiteHost::Geometry::Height, 300);
    kit::win32::placeBrowserPopup(frame, kit::win32::SiteHost::Geometry::Left, 30);
    kit::win32::placeBrowserPopup(frame, kit::win32::SiteHost::Geometry::Top, 40);
    RECT client{}, outer{};
    GetClientRect(frame, &client);
    GetWindowRect(frame, &outer);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    // The control fills the window whatever its size.
    RECT holder{};
    GetClientRect(GetWindow(frame, GW_CHILD), &holder);
    EXPECT_EQ(holder.right, 500);
    EXPECT_EQ(holder.bottom, 300);

    // A page closing its window closes ours; the program's end closes the rest.
    kit::win32::closeBrowserPopup(frame);
    ASSERT_TRUE(serveUntil([&] { return !IsWindow(frame); }));
    ASSERT_TRUE(kit::win32::openBrowserPopup());
    ASSERT_TRUE(kit::win32::openBrowserPopup());
    EXPECT_EQ(popupWindows().size(), 2u);
    kit::win32::closeBrowserPopups();
    EXPECT_TRUE(popupWindows().empty());
}

// The frame's edges at `dpi`, as Windows documents them (AdjustWindowRectExForDpi).
RECT edgesAt(HWND frame, int dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjust = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT edges{};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_EXSTYLE));
    if (!adjust || !adjust(&edges, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&edges, style, FALSE, exStyle);
    return edges;
}

struct Measured {
    RECT outer{}, client{};
    int width() const { return outer.right - outer.left; }
    int height() const { return outer.bottom - outer.top; }
};

Measured measure(HWND frame) {
    Measured m;
    GetWindowRect(frame, &m.outer);
    GetClientRect(frame, &m.client);
    return m;
}

// Run alone at another display scale by popup_scale_test.py, which sets
// LANQUE_TEST_HOLD: the window then stays on the screen, laid out as the
// page asked, until a file of that name appears.
TEST_F(BrowserHostTest, PageWindowInCssPixelsAtItsMonitorsScale) {
    using kit::win32::SiteHost;
    ASSERT_TRUE(kit::win32::openBrowserPopup(window.get()));
    const auto frames = popupWindows();
    ASSERT_EQ(frames.size(), 1u);
    const HWND frame = frames.front();
    const HMONITOR monitor = MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST);
    const int dpi = kit::win32::monitorDpi(monitor);
    const kit::win32::MonitorArea area = kit::win32::monitorArea(monitor);
    const RECT edges = edgesAt(frame, dpi);
    const int edgesWide = edges.right - edges.left, edgesHigh = edges.bottom - edges.top;
    const auto scaled = [dpi](int css) { return MulDiv(css, dpi, 96); };

    // 800 x 600 of content at the scale, with the frame of the scale around
    // it, as far as the work area lets it.
    Measured m = measure(frame);
    EXPECT_EQ(m.width() - m.client.right, edgesWide) << "the frame drawn is the one the rule adds";
    EXPECT_EQ(m.height() - m.client.bottom, edgesHigh);
    EXPECT_EQ(m.width(), std::min<int>(scaled(800) + edgesWide, area.work.right - area.work.left));
    EXPECT_EQ(m.height(), std::min<int>(scaled(600) + edgesHigh, area.work.bottom - area.work.top));
    EXPECT_GE(m.outer.left, area.work.left);
    EXPECT_GE(m.outer.top, area.work.top);
    EXPECT_LE(m.outer.right, area.work.right);
    EXPECT_LE(m.outer.bottom, area.work.bottom);

    // What the control's WindowSetLeft, Top, Width and Height pass on: CSS pixels.
    kit::win32::setBrowserPopupTitle(frame, L"新窗口 page");
    kit::win32::placeBrowserPopup(frame, SiteHost::Geometry::Left, 30);
    kit::win32::placeBrowserPopup(frame, SiteHost::Geometry::Top, 40);
    kit::win32::placeBrowserPopup(frame, SiteHost::Geometry::Width, 500);
    kit::win32::placeBrowserPopup(frame, SiteHost::Geometry::Height, 300);
    m = measure(frame);
    EXPECT_EQ(m.client.right, scaled(500));
    EXPECT_EQ(m.client.bottom, scaled(300));
    EXPECT_EQ(m.outer.left, std::max<LONG>(area.monitor.left + scaled(30), area.work.left));
    EXPECT_EQ(m.outer.top, std::max<LONG>(area.monitor.top + scaled(40), area.work.top));
    RECT holder{};
    GetClientRect(GetWindow(frame, GW_CHILD), &holder);
    EXPECT_EQ(holder.right, scaled(500)) << "the control fills the window";
    EXPECT_EQ(holder.bottom, scaled(300));

    if (const char* hold = std::getenv("LANQUE_TEST_HOLD")) {
        std::printf("page window at %ld %ld %ld %ld client %ld %ld dpi %d\n", m.outer.left, m.outer.top,
                    m.outer.right, m.outer.bottom, m.client.right, m.client.bottom, dpi);
        std::fflush(stdout);
        EXPECT_TRUE(serveUntil([&] { return std::filesystem::exists(hold); }));
    }

    // Moved by the user, it stays where they put it when the page asks for
    // another size (a place that is whole CSS pixels at any scale).
    const POINT moved{area.monitor.left + 120, area.monitor.top + 120};
    SetWindowPos(frame, nullptr, moved.x, moved.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(frame, WM_EXITSIZEMOVE, 0, 0);
    kit::win32::placeBrowserPopup(frame, SiteHost::Geometry::Height, 200);
    m = measure(frame);
    EXPECT_EQ(m.outer.left, moved.x);
    EXPECT_EQ(m.outer.top, moved.y);
    EXPECT_EQ(m.client.right, scaled(500));
    EXPECT_EQ(m.client.bottom, scaled(200));

    // Moved to a monitor of another scale, Windows first asks for the size
    // there (the same content, that scale's frame), then suggests the
    // rectangle; later requests of the page are at the new scale.
    const int next = dpi == 192 ? 96 : 192;
    const RECT nextEdges = edgesAt(frame, next);
    SIZE size{m.width(), m.height()};
    EXPECT_TRUE(SendMessageW(frame, 0x02E4 /* WM_GETDPISCALEDSIZE */, next, reinterpret_cast<LPARAM>(&size)));
    EXPECT_EQ(size.cx, MulDiv(500, next, 96) + nextEdges.right - nextEdges.left);
    EXPECT_EQ(size.cy, MulDiv(200, next, 96) + nextEdges.bottom - nextEdges.top);
    const RECT suggested{area.work.left + 10, area.work.top + 20, area.work.left + 10 + size.cx,
                         area.work.top + 20 + size.cy};
    SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
    m = measure(frame);
    EXPECT_EQ(m.outer.left, suggested.left);
    EXPECT_EQ(m.outer.top, suggested.top);
    EXPECT_EQ(m.width(), size.cx);
    EXPECT_EQ(m.height(), size.cy);
    kit::win32::placeBrowserPopup(frame, SiteHost::Geometry::Width, 400);
    m = measure(frame);
    EXPECT_EQ(m.width(), MulDiv(400, next, 96) + nextEdges.right - nextEdges.left)
        << "400 CSS pixels at the new scale, with that scale's frame";
    EXPECT_EQ(m.outer.left, suggested.left) << "where Windows put it";
    kit::win32::closeBrowserPopups();
}

// The centre of a rectangle, twice over (no rounding).
POINT doubledCentre(const RECT& r) { return {r.left + r.right, r.top + r.bottom}; }

TEST_F(BrowserHostTest, PageWindowIsOwnedByItsOpenerCentredOverItAndTitledByItsPage) {
    // The opener's top-level window, smaller than the screen, with a child
    // window standing in for the view whose page opens the window.
    const HWND portal = CreateWindowExW(0, kTestWindowClass, L"portal", WS_POPUP | WS_VISIBLE, 120, 90, 998, 636,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(portal, nullptr);
    const HWND view = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, portal, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    const kit::win32::ComPtr<IDispatch> application = kit::win32::openBrowserPopup(view);
    ASSERT_TRUE(application);
    const auto frames = popupWindows();
    ASSERT_EQ(frames.size(), 1u);
    const HWND frame = frames.front();
    EXPECT_EQ(GetWindow(frame, GW_OWNER), portal) << "owned by the opener's top-level window";
    EXPECT_EQ(GetParent(frame), nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "owned, yet on the taskbar";

    // Centred over the opener, and again once the page gives its size but no place.
    RECT opener{}, outer{};
    GetWindowRect(portal, &opener);
    const kit::win32::MonitorArea area =
        kit::win32::monitorArea(MonitorFromWindow(portal, MONITOR_DEFAULTTONEAREST));
    kit::win32::placeBrowserPopup(frame, kit::win32::SiteHost::Geometry::Width, 400);
    kit::win32::placeBrowserPopup(frame, kit::win32::SiteHost::Geometry::Height, 300);
    GetWindowRect(frame, &outer);
    ASSERT_GE(outer.left, area.work.left);
    ASSERT_LE(outer.bottom, area.work.bottom) << "the screen is too small for this case";
    EXPECT_LE(std::abs(doubledCentre(outer).x - doubledCentre(opener).x), 1);
    EXPECT_LE(std::abs(doubledCentre(outer).y - doubledCentre(opener).y), 1);

    // The title: the program's until the page has one, then the page's as
    // the control raises it; an empty one goes back to the address, which
    // this control, never navigated, does not have either.
    const auto titleOf = [frame] {
        wchar_t text[128] = {};
        GetWindowTextW(frame, text, 128);
        return std::wstring(text);
    };
    EXPECT_EQ(titleOf(), L"岚鹊淘宝互刷软件");
    const kit::win32::ComPtr<IDispatch> events = kit::win32::browserPopupEvents(frame);
    ASSERT_TRUE(events);
    const auto raiseTitle = [&events](const std::wstring& title) {
        kit::win32::Variant text(title);
        DISPPARAMS parameters{text.get(), nullptr, 1, 0};
        return events->Invoke(DISPID_TITLECHANGE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                              nullptr, nullptr, nullptr);
    };
    for (const std::wstring title : {L"第一页 first", L"第二页 second"}) {
        ASSERT_HRESULT_SUCCEEDED(raiseTitle(title));
        EXPECT_EQ(titleOf(), title);
    }
    ASSERT_HRESULT_SUCCEEDED(raiseTitle(L""));
    EXPECT_EQ(titleOf(), L"岚鹊淘宝互刷软件");
    // Sent to a page, the control knows its address: a page without a title
    // is named by it.
    HRESULT result = S_OK;
    const auto browser = application.query<IWebBrowser2>(&result);
    ASSERT_TRUE(browser) << std::hex << result;
    kit::win32::Bstr address(url("/page.html?untitled"));
    kit::win32::Variant none1, none2, none3, none4;
    ASSERT_HRESULT_SUCCEEDED(browser->Navigate(address.get(), none1.get(), none2.get(), none3.get(), none4.get()));
    ASSERT_TRUE(awaitRequests("/page.html", 1));
    ASSERT_HRESULT_SUCCEEDED(raiseTitle(L""));
    EXPECT_EQ(titleOf(), url("/page.html?untitled"));

    // A modal window disables the opener; its owned window stays usable.
    EnableWindow(portal, FALSE);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EnableWindow(portal, TRUE);
    // It goes with its owner.
    DestroyWindow(portal);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(popupWindows().empty());
}

// --- addresses the engine does not load ------------------------------------------------

// A scheme of the tests' own and a dangerous one, each with a handler in this
// Wine prefix that records the address it is given (see main.cpp); the
// kit's debug log in a file. Wine's shell reads the classes of the machine
// only, not the user's (HKCU\Software\Classes) that Windows reads first.
class SchemeTest : public BrowserHostTest {
protected:
    static constexpr const wchar_t* kSchemes[] = {L"lanquetest", L"ms-msdt"};

    void SetUp() override {
        BrowserHostTest::SetUp();
        wchar_t temp[MAX_PATH] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder = std::filesystem::path(temp) / ("lanque-scheme-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "handled");
        log = folder / "debug.log";
        SetEnvironmentVariableW(L"LANQUE_DEBUG_LOG", log.c_str());
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring command =
            L"\"" + std::wstring(self) + L"\" --record \"" + (folder / "handled").wstring() + L"\" \"%1\"";
        for (const wchar_t* scheme : kSchemes) {
            const std::wstring key = L"Software\\Classes\\" + std::wstring(scheme);
            const std::wstring name = L"URL:" + std::wstring(scheme);
            ASSERT_EQ(setText(key, nullptr, name), ERROR_SUCCESS);
            ASSERT_EQ(setText(key, L"URL Protocol", L""), ERROR_SUCCESS);
            ASSERT_EQ(setText(key + L"\\shell\\open\\command", nullptr, command), ERROR_SUCCESS);
        }
    }

    void TearDown() override {
        for (const wchar_t* scheme : kSchemes)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + std::wstring(scheme)).c_str());
        SetEnvironmentVariableW(L"LANQUE_DEBUG_LOG", nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static LSTATUS setText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, value.c_str(),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    // The addresses the handlers were given, sorted.
    std::vector<std::string> handled() const {
        std::vector<std::string> addresses;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "handled")) {
            if (entry.path().extension() != ".txt") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            addresses.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    }

    std::string logText() const {
        std::ifstream in(log, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The kit's decisions on addresses, in order, without the log's domain.
    std::vector<std::string> decisions() const {
        std::vector<std::string> lines;
        std::ifstream in(log, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("browser control: ");
            if (at != std::string::npos && (line.find("navigation") != std::string::npos ||
                                            line.find("new window") != std::string::npos))
                lines.push_back(line.substr(at + 17));
        }
        return lines;
    }

    std::filesystem::path folder, log;
};

// Answers the question a hand-over asks, from another thread, as a user
// would press one of its buttons; notes the question's window and texts.
class QuestionAnswerer {
public:
    QuestionAnswerer(HWND owner, int button) : owner_(owner), button_(button), thread_([this] { run(); }) {}
    ~QuestionAnswerer() {
        stop_ = true;
        thread_.join();
    }
    bool asked() const { return asked_; }
    bool ownedByTheWindow() const { return owned_; }
    // Every text of the question's window and its controls, once asked.
    std::wstring texts() const { return asked_ ? texts_ : std::wstring(); }

private:
    void run() {
        while (!stop_ && !asked_) {
            HWND question = nullptr;
            EnumThreadWindows(mainThread_, findQuestion, reinterpret_cast<LPARAM>(&question));
            if (!question) {
                Sleep(50);
                continue;
            }
            owned_ = GetWindow(question, GW_OWNER) == owner_;
            std::wstring texts = windowText(question);
            EnumChildWindows(question, addText, reinterpret_cast<LPARAM>(&texts));
            texts_ = texts;
            asked_ = true;
            PostMessageW(question, TDM_CLICK_BUTTON, button_, 0);
        }
    }
    // Read without a message to the window: its thread may be waiting on
    // this one.
    static std::wstring windowText(HWND w) {
        wchar_t text[256] = {};
        InternalGetWindowText(w, text, 256);
        return text;
    }
    static BOOL CALLBACK findQuestion(HWND w, LPARAM found) {
        if (!IsWindowVisible(w) || windowText(w) != L"打开其他程序") return TRUE;
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    static BOOL CALLBACK addText(HWND child, LPARAM all) {
        *reinterpret_cast<std::wstring*>(all) += L"|" + windowText(child);
        return TRUE;
    }

    const HWND owner_;
    const int button_;
    const DWORD mainThread_ = GetCurrentThreadId();
    std::atomic<bool> stop_{false}, asked_{false}, owned_{false};
    std::wstring texts_;  // written before asked_
    std::thread thread_;
};

struct SchemeCase {
    const char* name;
    std::string address;  // "/…": a page of the test server
    const char* decision;  // how the logged line starts, or null when the page loads
    bool clicked;          // the user's click on the view came just before
    int answer;            // the question's button, 0 when none may be asked
    bool handedOver;
};

TEST_F(SchemeTest, OtherProgramsSchemesGoToTheirHandlerLocalAndDangerousOnesNowhere) {
    const SchemeCase cases[] = {
        // Wine's control names it C:\windows\win.ini in its event.
        {"local file", "file:///C:/windows/win.ini", "navigation refused: ", true, 0, false},
        // Refused although the system has a handler for it.
        {"dangerous handler", "ms-msdt:/id PCWDiagnostic", "navigation refused: ms-msdt:/id PCWDiagnostic", true, 0,
         false},
        {"dangerous handler by the page", "ms-msdt:/id x", "navigation refused: ms-msdt:/id x", false, 0, false},
        {"inline document", "data:text/html,x", "navigation refused: data:text/html,x", true, 0, false},
        {"web page", "/page.html?after=refused", nullptr, false, 0, false},
        {"own scheme clicked", "lanquetest:ticket?id=1&from=页面",
         "navigation handed over: lanquetest:ticket?id=1&from=页面", true, 0, true},
        {"own scheme by the page, opened", "lanquetest:launch?id=2",
         "navigation to be asked about: lanquetest:launch?id=2", false, IDOK, true},
        {"own scheme by the page, cancelled", "lanquetest:launch?id=3",
         "navigation to be asked about: lanquetest:launch?id=3", false, IDCANCEL, false},
        // No program has it: nothing happens, and nobody is asked.
        {"unregistered scheme", "lanquenobody:x", "navigation handed over: lanquenobody:x", true, 0, false},
        {"unregistered scheme by the page", "lanquenobody:y", "navigation to be asked about: lanquenobody:y", false, 0,
         false},
        {"web page after them", "/page.html?after=handed-over", nullptr, false, 0, false},
    };
    BrowserHost host(window.get(), kViewBounds, false);
    ASSERT_TRUE(host.ok());
    std::vector<std::string> expectedDecisions, expectedHandled, expectedPages;
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool page = c.address.front() == '/';
        // The click the view noted, or a while without one.
        if (c.clicked) {
            PostMessageW(host.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            PostMessageW(host.window(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
            serveQueued();
        } else {
            Sleep(kit::win32::kClickHandOverMs + 100);
        }
        std::optional<QuestionAnswerer> answerer;
        answerer.emplace(window.get(), c.answer ? c.answer : IDCANCEL);
        host.navigate(page ? url(c.address) : base::widen(c.address));
        if (page) {
            expectedPages.push_back(c.address);
            ASSERT_TRUE(awaitRequests("/page.html", expectedPages.size())) << "the page was not requested";
        }
        if (c.decision) expectedDecisions.push_back(c.decision);
        if (c.handedOver) expectedHandled.push_back(c.address);
        // The decision is taken inside the control's event; the question
        // and the hand-over after it, from the queue.
        ASSERT_TRUE(serveUntil([&] { return decisions().size() >= expectedDecisions.size(); })) << "no decision logged";
        if (c.answer) {
            EXPECT_TRUE(serveUntil([&] { return answerer->asked(); })) << "nobody was asked";
            EXPECT_TRUE(answerer->ownedByTheWindow());
            const std::wstring texts = answerer->texts();
            EXPECT_NE(texts.find(L"此网页想打开 lanquetest 链接"), std::wstring::npos) << base::narrow(texts);
            EXPECT_NE(texts.find(L"打开"), std::wstring::npos) << base::narrow(texts);
            EXPECT_NE(texts.find(L"取消"), std::wstring::npos) << base::narrow(texts);
        }
        for (int round = 0; round < 10; ++round) {
            serveQueued();
            Sleep(20);
        }
        if (!c.answer) {
            EXPECT_FALSE(answerer->asked()) << "asked about";
        }
        answerer.reset();
    }
    const auto logged = decisions();
    ASSERT_EQ(logged.size(), expectedDecisions.size());
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_TRUE(logged[i].starts_with(expectedDecisions[i])) << logged[i];
    // Wine starts each handler through its own start-up, slow on a busy machine.
    ASSERT_TRUE(serveUntil([&] { return handled().size() >= expectedHandled.size(); }))
        << "no handler was started; the log:\n" << logText();
    Sleep(1000);  // a refused address's handler would have come by now too
    std::sort(expectedHandled.begin(), expectedHandled.end());
    EXPECT_EQ(handled(), expectedHandled);
    EXPECT_NE(logText().find("no program for lanquenobody:y"), std::string::npos) << logText();
    // The view asked the server for its pages only.
    std::vector<std::string> requested;
    for (const auto& request : server.requests()) requested.push_back(request.target);
    EXPECT_EQ(requested, expectedPages);
}

TEST_F(BrowserHostTest, PageWindowIsARegisteredBrowserWhoseSiteHidesOnlyScriptErrors) {
    const kit::win32::ComPtr<IDispatch> application = kit::win32::openBrowserPopup();
    ASSERT_TRUE(application);
    HRESULT result = S_OK;
    const auto browser = application.query<IWebBrowser2>(&result);
    ASSERT_TRUE(browser) << std::hex << result;
    // Known to the engine, so the page that opened it is its opener and
    // finds it by name.
    VARIANT_BOOL registered = VARIANT_FALSE;
    ASSERT_HRESULT_SUCCEEDED(browser->get_RegisterAsBrowser(&registered));
    EXPECT_EQ(registered, VARIANT_TRUE);
    // Not silent: alert, confirm, prompt and the engine's own dialogs
    // (downloads, file choosers, certificates) still show.
    VARIANT_BOOL silent = VARIANT_TRUE;
    ASSERT_HRESULT_SUCCEEDED(browser->get_Silent(&silent));
    EXPECT_EQ(silent, VARIANT_FALSE);
    // A drop target, so that files dropped from the desktop reach the page.
    // Wine's control keeps no such setting (it always reads false): only
    // where a value put is read back does the host's own value count.
    VARIANT_BOOL dropTarget = VARIANT_FALSE;
    ASSERT_HRESULT_SUCCEEDED(browser->get_RegisterAsDropTarget(&dropTarget));
    if (dropTarget != VARIANT_TRUE) {
        ASSERT_HRESULT_SUCCEEDED(browser->put_RegisterAsDropTarget(VARIANT_TRUE));
        VARIANT_BOOL kept = VARIANT_FALSE;
        ASSERT_HRESULT_SUCCEEDED(browser->get_RegisterAsDropTarget(&kept));
        EXPECT_NE(kept, VARIANT_TRUE) << "the control keeps the setting, and the host did not set it";
        std::printf("note: this browser control keeps no drop-target setting; the host's is not seen here\n");
    }

    // The engine asks the site it was given whether to show a script error.
    const auto object = application.query<IOleObject>(&result);
    ASSERT_TRUE(object) << std::hex << result;
    kit::win32::ComPtr<IOleClientSite> site;
    ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(site.put()));
    ASSERT_TRUE(site);
    const auto target = site.query<IOleCommandTarget>(&result);
    ASSERT_TRUE(target) << std::hex << result;
    VARIANT goOn{};
    EXPECT_EQ(target->Exec(&kit::win32::kDocHostCommands, OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT,
                           nullptr, &goOn),
              S_OK);
    EXPECT_EQ(V_VT(&goOn), VT_BOOL);
    EXPECT_EQ(V_BOOL(&goOn), VARIANT_TRUE);
    EXPECT_EQ(target->Exec(&IID_IUnknown, OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr),
              OLECMDERR_E_UNKNOWNGROUP);
    kit::win32::closeBrowserPopups();
}

// --- the document host ----------------------------------------------------------

TEST_F(BrowserHostTest, EverySiteHostsItsDocumentsBorderlessThemedAndDpiAwareAndLeavesTheRestToTheEngine) {
    // A page's window is made by the same control class as the views.
    const kit::win32::ComPtr<IDispatch> application = kit::win32::openBrowserPopup();
    ASSERT_TRUE(application);
    HRESULT result = S_OK;
    const auto object = application.query<IOleObject>(&result);
    ASSERT_TRUE(object) << std::hex << result;
    kit::win32::ComPtr<IOleClientSite> site;
    ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(site.put()));
    ASSERT_TRUE(site);
    const auto host = site.query<IDocHostUIHandler>(&result);
    ASSERT_TRUE(host) << std::hex << result;

    DOCHOSTUIINFO info{};
    info.cbSize = sizeof info;
    info.dwFlags = DOCHOSTUIFLAG_SCROLL_NO;  // whatever was there goes
    ASSERT_EQ(host->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME |
                                                DOCHOSTUIFLAG_DPI_AWARE))
        << std::hex << info.dwFlags;
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
    EXPECT_EQ(info.pchHostCss, nullptr);
    EXPECT_EQ(info.pchHostNS, nullptr);
    DOCHOSTUIINFO tooSmall{};
    tooSmall.cbSize = sizeof tooSmall - 1;
    EXPECT_EQ(host->GetHostInfo(&tooSmall), E_INVALIDARG);

    // The engine's own menu, keys, drop target and data, no object for
    // window.external, addresses as they are: each answer as documented for
    // a host that adds nothing, with its out-pointer cleared.
    POINT at{10, 10};
    EXPECT_EQ(host->ShowContextMenu(0, &at, nullptr, nullptr), S_FALSE);
    MSG key{nullptr, WM_KEYDOWN, 'F', 0, 0, {}};
    EXPECT_EQ(host->TranslateAccelerator(&key, nullptr, 0), S_FALSE);
    auto* const junk = reinterpret_cast<void*>(uintptr_t{0x1234});
    IDropTarget* dropTarget = static_cast<IDropTarget*>(junk);
    EXPECT_TRUE(FAILED(host->GetDropTarget(nullptr, &dropTarget)));
    EXPECT_EQ(dropTarget, nullptr);
    IDispatch* external = static_cast<IDispatch*>(junk);
    EXPECT_TRUE(FAILED(host->GetExternal(&external)));
    EXPECT_EQ(external, nullptr);
    wchar_t address[] = L"http://127.0.0.1/page.html";
    LPWSTR translated = static_cast<LPWSTR>(junk);
    EXPECT_EQ(host->TranslateUrl(0, address, &translated), S_FALSE);
    EXPECT_EQ(translated, nullptr);
    IDataObject* data = static_cast<IDataObject*>(junk);
    EXPECT_EQ(host->FilterDataObject(nullptr, &data), S_FALSE);
    EXPECT_EQ(data, nullptr);
    LPOLESTR optionKey = static_cast<LPOLESTR>(junk);
    host->GetOptionKeyPath(&optionKey, 0);
    EXPECT_EQ(optionKey, nullptr);
    EXPECT_EQ(host->ShowUI(DOCHOSTUITYPE_BROWSE, nullptr, nullptr, nullptr, nullptr), S_FALSE);
    kit::win32::closeBrowserPopups();
}

// --- the document mode ------------------------------------------------------------

constexpr wchar_t kEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

std::wstring ownFileName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path);
    return full.substr(full.find_last_of(L'\\') + 1);
}

constexpr wchar_t kLockdownKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_LOCALMACHINE_LOCKDOWN";

// The value under our file name: its type and number, or nothing.
std::optional<std::pair<DWORD, DWORD>> userFeature(const wchar_t* key) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, ownFileName().c_str(), RRF_RT_ANY, &type, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::make_pair(type, value);
}

void restoreUserFeature(const wchar_t* name, const std::optional<std::pair<DWORD, DWORD>>& before) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (before) {
        RegSetValueExW(key, ownFileName().c_str(), 0, before->first, reinterpret_cast<const BYTE*>(&before->second),
                       sizeof before->second);
    } else {
        RegDeleteValueW(key, ownFileName().c_str());
    }
    RegCloseKey(key);
}

TEST(BrowserMode, NewestDocumentModeIsAskedForUnderOurFileName) {
    const auto before = userFeature(kEmulationKey);
    kit::win32::enableModernBrowserMode();
    const auto written = userFeature(kEmulationKey);
    ASSERT_TRUE(written.has_value()) << "no value named " << base::narrow(ownFileName());
    EXPECT_EQ(written->first, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(written->second, 11001u);
    // Again at the next start: the same value, no error.
    kit::win32::enableModernBrowserMode();
    EXPECT_EQ(userFeature(kEmulationKey), written);
    restoreUserFeature(kEmulationKey, before);
}

// --- the features a host asks for --------------------------------------------------

TEST(BrowserFeatures, HostSetsTheProtectionsAndNoSoundButNothingThatRefusesAPage) {
    struct Case {
        INTERNETFEATURELIST feature;
        const char* name;
        bool on;
    } const cases[] = {
        {FEATURE_DISABLE_NAVIGATION_SOUNDS, "navigation sounds off", true},
        {FEATURE_MIME_HANDLING, "MIME handling", true},
        {FEATURE_MIME_SNIFFING, "MIME sniffing", true},
        {FEATURE_ZONE_ELEVATION, "zone elevation", true},
        {FEATURE_WINDOW_RESTRICTIONS, "window restrictions", true},
        // Set through its registry value, which Wine reads at the first question.
        {FEATURE_LOCALMACHINE_LOCKDOWN, "local machine lockdown", true},
        {FEATURE_OBJECT_CACHING, "object caching", true},
        {FEATURE_BEHAVIORS, "binary behaviours", true},
        {FEATURE_DISABLE_MK_PROTOCOL, "mk: off", true},
        {FEATURE_RESTRICT_ACTIVEXINSTALL, "ActiveX installs", true},
        {FEATURE_VALIDATE_NAVIGATE_URL, "address validation", true},
        {FEATURE_ADDON_MANAGEMENT, "add-on management", true},
        {FEATURE_PROTOCOL_LOCKDOWN, "protocol lockdown", true},
        {FEATURE_HTTP_USERNAME_PASSWORD_DISABLE, "credentials in addresses", true},
        {FEATURE_SAFE_BINDTOOBJECT, "safe binding", true},
        {FEATURE_UNC_SAVEDFILECHECK, "saved-file zone", true},
        {FEATURE_DISABLE_TELNET_PROTOCOL, "telnet: off", true},
        // A page's pop-ups, downloads and prompt() stay allowed.
        {FEATURE_WEBOC_POPUPMANAGEMENT, "pop-up blocker", false},
        {FEATURE_RESTRICT_FILEDOWNLOAD, "download blocker", false},
        {FEATURE_BLOCK_INPUT_PROMPTS, "prompt blocker", false},
        {FEATURE_SECURITYBAND, "information bar", false},
    };
    const auto before = userFeature(kLockdownKey);
    kit::win32::enableHostFeatures();
    // Twice, as a second start of the kit in one process would.
    kit::win32::enableHostFeatures();
    EXPECT_EQ(userFeature(kLockdownKey), std::make_pair(static_cast<DWORD>(REG_DWORD), DWORD{1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoInternetIsFeatureEnabled(c.feature, GET_FEATURE_FROM_PROCESS), c.on ? S_OK : S_FALSE);
    }
    restoreUserFeature(kLockdownKey, before);
}

}  // namespace
