// The control's events as it raises them (arguments last first, out values
// by reference), against a host that records what it is asked. Wine's
// control raises none of these without an engine, so they are raised here.
#include <windows.h>
#include <exdispid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/wide_win32.h"
#include "kit/win32/ole_site.h"

namespace {

using kit::win32::BrowserEvents;
using kit::win32::ComPtr;
using kit::win32::SiteHost;

class RecordingHost final : public SiteHost {
public:
    HWND holder() const override { return nullptr; }
    ComPtr<IDispatch> openPopup() override {
        log.push_back("open popup");
        if (!givesPopups) return {};
        // Any automation object serves as the new window's.
        const auto popup = kit::win32::makeBrowserEvents(*this);
        popups.push_back(ComPtr<IDispatch>::retain(popup.get()));
        return popups.back();
    }
    void forgetPopupLater() override { log.push_back("forget later"); }
    void discardPopup(IDispatch* popup) override {
        const bool ours = std::find_if(popups.begin(), popups.end(),
                                       [popup](const auto& made) { return made.get() == popup; }) != popups.end();
        log.push_back(ours ? "discard popup" : "discard elsewhere");
    }
    bool isControl(IDispatch* browser) const override { return browser == control; }
    bool takeClick() override { return std::exchange(clicked, false); }
    void handOverLater(const std::wstring& address, bool ask) override {
        log.push_back((ask ? "ask, then hand over " : "hand over ") + base::narrow(address));
    }
    // Kept apart: the log keeps to the decisions.
    void navigationStarting(IDispatch* browser) override { leaving.push_back(browser); }
    void documentComplete(IDispatch* browser) override {
        log.push_back(browser == completed ? "document complete" : "document complete elsewhere");
    }
    bool closeRequested() override {
        log.push_back("close requested");
        return true;
    }
    void titleChanged(const std::wstring& title) override { log.push_back("title " + base::narrow(title)); }
    void geometryRequested(Geometry which, long value) override {
        static constexpr const char* kNames[] = {"left", "top", "width", "height"};
        log.push_back(std::string(kNames[static_cast<int>(which)]) + " " + std::to_string(value));
    }

    bool givesPopups = true;
    bool clicked = true;  // the user's click came just before the event
    std::vector<std::string> log;
    std::vector<ComPtr<IDispatch>> popups;
    std::vector<IDispatch*> leaving;  // navigationStarting's browsers
    IDispatch* const completed = reinterpret_cast<IDispatch*>(&log);  // only compared
    IDispatch* const control = reinterpret_cast<IDispatch*>(&popups);  // only compared
    IDispatch* const frame = reinterpret_cast<IDispatch*>(&givesPopups);  // only compared
};

// One event raised as the control raises it: `arguments` in the event's
// order, handed over last first.
void raise(IDispatch& sink, DISPID id, std::vector<VARIANT> arguments) {
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    ASSERT_HRESULT_SUCCEEDED(sink.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                                         nullptr, nullptr));
}

VARIANT byReference(IDispatch** value) {
    VARIANT v{};
    V_VT(&v) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&v) = value;
    return v;
}
VARIANT byReference(VARIANT_BOOL* value) {
    VARIANT v{};
    V_VT(&v) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&v) = value;
    return v;
}
VARIANT number(long value) {
    VARIANT v{};
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}
VARIANT flag(bool value) {
    VARIANT v{};
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
VARIANT object(IDispatch* value) {
    VARIANT v{};
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = value;
    return v;
}
VARIANT reference(VARIANT* value) {
    VARIANT v{};
    V_VT(&v) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&v) = value;
    return v;
}
// The strings stay with the caller (the control frees its own).
VARIANT text(const kit::win32::Bstr& value) {
    VARIANT v{};
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = value.get();
    return v;
}

// What one new-window event handed back.
struct NewWindowAnswer {
    IDispatch* popup = nullptr;  // a reference of ours
    VARIANT_BOOL cancel = VARIANT_FALSE;
    ~NewWindowAnswer() {
        if (popup) popup->Release();
    }
};

void raiseNewWindow(IDispatch& sink, DISPID id, NewWindowAnswer& answer,
                    const wchar_t* address = L"http://127.0.0.1/new.html") {
    static const kit::win32::Bstr kContext(L"http://127.0.0.1/");
    const kit::win32::Bstr url(address);
    if (id == DISPID_NEWWINDOW2) {
        raise(sink, id, {byReference(&answer.popup), byReference(&answer.cancel)});
    } else {
        raise(sink, id, {byReference(&answer.popup), byReference(&answer.cancel), number(0), text(kContext), text(url)});
    }
}

struct NewWindowCase {
    const char* name;
    std::vector<DISPID> events;  // 0: the queue is served between them
    bool givesPopups;
    std::vector<std::string> log;
    std::size_t windows;  // distinct popups handed out
};

class NewWindowTest : public ::testing::TestWithParam<NewWindowCase> {};

TEST_P(NewWindowTest, EachRequestGetsOneWindowOfOurs) {
    const NewWindowCase& c = GetParam();
    RecordingHost host;
    host.givesPopups = c.givesPopups;
    const auto events = kit::win32::makeBrowserEvents(host);
    std::vector<NewWindowAnswer> answers(c.events.size());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        if (c.events[i] == 0) {
            events->forgetPopup();
        } else {
            raiseNewWindow(*events.get(), c.events[i], answers[i]);
        }
    }
    EXPECT_EQ(host.log, c.log);
    std::vector<IDispatch*> handedOut;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        if (c.events[i] == 0) continue;
        // Granted with a window of ours, or refused: never left to the
        // control, which would open a browser window of its own.
        EXPECT_EQ(answers[i].cancel == VARIANT_TRUE, !c.givesPopups) << "event " << i;
        EXPECT_EQ(answers[i].popup != nullptr, c.givesPopups) << "event " << i;
        if (answers[i].popup && std::find(handedOut.begin(), handedOut.end(), answers[i].popup) == handedOut.end())
            handedOut.push_back(answers[i].popup);
    }
    EXPECT_EQ(handedOut.size(), c.windows);
    for (IDispatch* popup : handedOut) {
        EXPECT_NE(std::find_if(host.popups.begin(), host.popups.end(),
                               [popup](const auto& made) { return made.get() == popup; }),
                  host.popups.end());
    }
    events->detach();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NewWindowTest,
    ::testing::Values(
        NewWindowCase{"newer_event_first", {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2}, true, {"open popup", "forget later"}, 1},
        NewWindowCase{"older_event_first", {DISPID_NEWWINDOW2, DISPID_NEWWINDOW3}, true, {"open popup", "forget later"}, 1},
        NewWindowCase{"only_the_older_event", {DISPID_NEWWINDOW2}, true, {"open popup", "forget later"}, 1},
        NewWindowCase{"two_requests",
                      {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2, 0, DISPID_NEWWINDOW3},
                      true,
                      {"open popup", "forget later", "open popup", "forget later"},
                      2},
        NewWindowCase{"no_window_can_be_made", {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2}, false, {"open popup", "open popup"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A request for a new window at an address the engine does not load: no
// window, whichever of its two events comes first.
struct RefusedWindowCase {
    const char* name;
    std::vector<DISPID> events;  // 0: the queue is served between them
    const wchar_t* address;      // NewWindow3's
    std::vector<std::string> log;
    std::vector<bool> granted;  // per event: a window of ours handed out
    bool clicked = true;
};

class RefusedWindowTest : public ::testing::TestWithParam<RefusedWindowCase> {};

TEST_P(RefusedWindowTest, OpensNoWindow) {
    const RefusedWindowCase& c = GetParam();
    RecordingHost host;
    host.clicked = c.clicked;
    const auto events = kit::win32::makeBrowserEvents(host);
    std::vector<NewWindowAnswer> answers(c.events.size());
    std::vector<bool> granted;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        if (c.events[i] == 0) {
            events->forgetPopup();
            continue;
        }
        raiseNewWindow(*events.get(), c.events[i], answers[i], c.address);
        EXPECT_EQ(answers[i].popup != nullptr, answers[i].cancel == VARIANT_FALSE) << "event " << i;
        granted.push_back(answers[i].popup != nullptr);
    }
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(granted, c.granted);
    events->detach();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedWindowTest,
    ::testing::Values(
        RefusedWindowCase{"mail_newer_event_first", {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2}, L"mailto:a@example.test",
                          {"hand over mailto:a@example.test", "forget later"}, {false, false}},
        // The older event already made a window: it is closed again.
        RefusedWindowCase{"chat_older_event_first", {DISPID_NEWWINDOW2, DISPID_NEWWINDOW3}, L"tencent://message/?uin=1",
                          {"open popup", "forget later", "discard popup", "hand over tencent://message/?uin=1"},
                          {true, false}},
        RefusedWindowCase{"local_file", {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2}, L"file:///C:/windows/win.ini",
                          {"forget later"}, {false, false}},
        RefusedWindowCase{"dangerous_handler", {DISPID_NEWWINDOW3}, L"ms-msdt:/id PCWDiagnostic", {"forget later"},
                          {false}},
        // window.open by a script with no click: asked about, no window.
        RefusedWindowCase{"chat_unclicked", {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2}, L"tencent://message/?uin=2",
                          {"ask, then hand over tencent://message/?uin=2", "forget later"}, {false, false}, false},
        RefusedWindowCase{"settings_unclicked", {DISPID_NEWWINDOW3}, L"ms-settings:privacy", {"forget later"}, {false},
                          false},
        // The next request is judged on its own.
        RefusedWindowCase{"next_request_opens", {DISPID_NEWWINDOW3, DISPID_NEWWINDOW2, 0, DISPID_NEWWINDOW2},
                          L"data:text/html,x", {"forget later", "open popup", "forget later"}, {false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// A navigation as the control announces it: URL and the other values by
// reference, Cancel last.
struct NavigationCase {
    const char* name;
    const wchar_t* address;
    bool inFrame;
    bool cancelled;
    std::vector<std::string> log;
    bool clicked = true;  // else the page's own navigation (a script, a redirect)
};

class BeforeNavigateTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(BeforeNavigateTest, OnlyTheEnginesOwnAddressesLoad) {
    const NavigationCase& c = GetParam();
    RecordingHost host;
    host.clicked = c.clicked;
    const auto events = kit::win32::makeBrowserEvents(host);
    const kit::win32::Bstr address(c.address), none(L"");
    VARIANT url = text(address), flags = number(0), target = text(none), postData{}, headers = text(none);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    raise(*events.get(), DISPID_BEFORENAVIGATE2,
          {object(c.inFrame ? host.frame : host.control), reference(&url), reference(&flags), reference(&target),
           reference(&postData), reference(&headers), byReference(&cancel)});
    EXPECT_EQ(cancel == VARIANT_TRUE, c.cancelled);
    EXPECT_EQ(host.log, c.log);
    // Loaded or not, the browser that navigates is named while its page
    // still shows (the view reads its zoom then).
    EXPECT_EQ(host.leaving, std::vector<IDispatch*>{c.inFrame ? host.frame : host.control});
    events->detach();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BeforeNavigateTest,
    ::testing::Values(
        NavigationCase{"web_page", L"http://127.0.0.1/page.html", false, false, {}},
        NavigationCase{"secure_page_in_a_frame", L"https://example.test/", true, false, {}},
        NavigationCase{"blank", L"about:blank", false, false, {}},
        NavigationCase{"script", L"javascript:void(0)", false, false, {}},
        NavigationCase{"error_page", L"res://ieframe.dll/navcancl.htm", false, false, {}},
        NavigationCase{"mail", L"mailto:a@example.test?subject=%E4%BD%A0", false, true,
                       {"hand over mailto:a@example.test?subject=%E4%BD%A0"}},
        NavigationCase{"chat_upper_case", L"TENCENT://message/?uin=1", false, true,
                       {"hand over TENCENT://message/?uin=1"}},
        NavigationCase{"app_scheme_with_chinese", L"lanquetest:你好", false, true, {"hand over lanquetest:你好"}},
        // A frame may not start another program; it stays where it is.
        NavigationCase{"mail_in_a_frame", L"mailto:a@example.test", true, true, {}},
        NavigationCase{"local_file", L"file:///C:/windows/win.ini", false, true, {}},
        // A file dropped from the desktop that the page left to the control.
        NavigationCase{"dropped_file", L"C:\\Users\\me\\Desktop\\报告.docx", false, true, {}},
        NavigationCase{"dropped_file_on_a_share", L"\\\\server\\share\\a.txt", false, true, {}},
        NavigationCase{"inline_document", L"data:text/html,<b>x</b>", false, true, {}},
        NavigationCase{"dangerous_handler", L"search-ms:query=x", false, true, {}},
        // A launcher page sending itself on by script: the user is asked.
        NavigationCase{"chat_by_the_page", L"tencent://message/?uin=1", false, true,
                       {"ask, then hand over tencent://message/?uin=1"}, false},
        NavigationCase{"page_still_loads_unclicked", L"http://127.0.0.1/next.html", false, false, {}, false},
        NavigationCase{"frame_unclicked", L"tencent://message/?uin=1", true, true, {}, false},
        // Refused whether clicked or not, and never asked about.
        NavigationCase{"settings_clicked", L"ms-settings:windowsupdate", false, true, {}},
        NavigationCase{"settings_by_the_page", L"ms-settings:windowsupdate", false, true, {}, false},
        NavigationCase{"store", L"ms-windows-store://pdp/?productid=x", false, true, {}},
        NavigationCase{"help_file", L"mk:@MSITStore:C:\\x.chm::/a.htm", false, true, {}},
        NavigationCase{"edge", L"microsoft-edge:https://example.test/", false, true, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A click answers for one navigation: the page it brings, or the one
// address it hands over; what follows is the page's own.
TEST(Clicks, AreSpentOnTheNavigationTheyAskedFor) {
    struct Step {
        const wchar_t* address;
        bool inFrame;
        std::vector<std::string> log;  // the host's, after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // after one click
    } const cases[] = {
        {"launcher page, then its script",
         {{L"http://127.0.0.1/launcher.html", false, {}},
          {L"tencent://message/?uin=1", false, {"ask, then hand over tencent://message/?uin=1"}}}},
        {"two hand-overs",
         {{L"mailto:a@example.test", false, {"hand over mailto:a@example.test"}},
          {L"tencent://message/?uin=2", false,
           {"hand over mailto:a@example.test", "ask, then hand over tencent://message/?uin=2"}}}},
        // Scripts and frames do not spend it.
        {"script link first",
         {{L"javascript:openChat()", false, {}},
          {L"tencent://message/?uin=3", false, {"hand over tencent://message/?uin=3"}}}},
        {"frame loads first",
         {{L"http://127.0.0.1/frame.html", true, {}},
          {L"tencent://message/?uin=4", false, {"hand over tencent://message/?uin=4"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        host.clicked = true;
        const auto events = kit::win32::makeBrowserEvents(host);
        for (const Step& step : c.steps) {
            const kit::win32::Bstr address(step.address), none(L"");
            VARIANT url = text(address), flags = number(0), target = text(none), postData{}, headers = text(none);
            VARIANT_BOOL cancel = VARIANT_FALSE;
            raise(*events.get(), DISPID_BEFORENAVIGATE2,
                  {object(step.inFrame ? host.frame : host.control), reference(&url), reference(&flags),
                   reference(&target), reference(&postData), reference(&headers), byReference(&cancel)});
            EXPECT_EQ(host.log, step.log) << base::narrow(step.address);
        }
        events->detach();
    }
}

// --- the site as a command target ---------------------------------------------------

constexpr GUID kOtherGroup{0x12345678, 0x1234, 0x1234, {0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}};

struct CommandCase {
    const char* name;
    const GUID* group;
    DWORD id;
    HRESULT exec;     // what Exec answers
    bool keepsGoing;  // Exec's out value says: scripts go on
    DWORD status;     // QueryStatus's flags for the command (when it answers S_OK)
    HRESULT query;    // what QueryStatus answers
};

class CommandTargetTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTargetTest, OnlyTheScriptErrorIsAnswered) {
    const CommandCase& c = GetParam();
    RecordingHost host;
    const auto site = kit::win32::makeOleSite(host);
    HRESULT result = S_OK;
    const auto target = site.query<IOleCommandTarget>(&result);
    ASSERT_TRUE(target) << std::hex << result;

    VARIANT out{};
    EXPECT_EQ(target->Exec(c.group, c.id, OLECMDEXECOPT_DODEFAULT, nullptr, &out), c.exec);
    EXPECT_EQ(V_VT(&out) == VT_BOOL && V_BOOL(&out) == VARIANT_TRUE, c.keepsGoing);
    VariantClear(&out);
    // The engine may pass no out value.
    EXPECT_EQ(target->Exec(c.group, c.id, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), c.exec);

    OLECMD command{c.id, 0xffffffffu};
    EXPECT_EQ(target->QueryStatus(c.group, 1, &command, nullptr), c.query);
    if (c.query == S_OK) {
        EXPECT_EQ(command.cmdf, c.status);
    }
    site->detach();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTargetTest,
    ::testing::Values(
        CommandCase{"script_error", &kit::win32::kDocHostCommands, OLECMDID_SHOWSCRIPTERROR, S_OK, true,
                    OLECMDF_SUPPORTED | OLECMDF_ENABLED, S_OK},
        CommandCase{"other_command_of_the_group", &kit::win32::kDocHostCommands, OLECMDID_PRINT,
                    OLECMDERR_E_NOTSUPPORTED, false, 0, S_OK},
        CommandCase{"standard_group", nullptr, OLECMDID_SHOWSCRIPTERROR, OLECMDERR_E_NOTSUPPORTED, false, 0, S_OK},
        CommandCase{"unknown_group", &kOtherGroup, OLECMDID_SHOWSCRIPTERROR, OLECMDERR_E_UNKNOWNGROUP, false, 0,
                    OLECMDERR_E_UNKNOWNGROUP}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserEventsTest, PageRequestsReachTheHost) {
    RecordingHost host;
    const auto events = kit::win32::makeBrowserEvents(host);
    const kit::win32::Bstr title(L"标题 title"), address(L"http://127.0.0.1/");
    VARIANT url{};
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = address.get();
    VARIANT urlReference{};
    V_VT(&urlReference) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&urlReference) = &url;
    VARIANT_BOOL cancel = VARIANT_FALSE;

    raise(*events.get(), DISPID_DOCUMENTCOMPLETE, {object(host.completed), urlReference});
    raise(*events.get(), DISPID_TITLECHANGE, {text(title)});
    raise(*events.get(), DISPID_WINDOWSETLEFT, {number(10)});
    raise(*events.get(), DISPID_WINDOWSETTOP, {number(20)});
    raise(*events.get(), DISPID_WINDOWSETWIDTH, {number(400)});
    raise(*events.get(), DISPID_WINDOWSETHEIGHT, {number(300)});
    raise(*events.get(), DISPID_WINDOWCLOSING, {flag(false), byReference(&cancel)});
    // Events nobody asked for, and ones with arguments of the wrong kind, are ignored.
    raise(*events.get(), DISPID_STATUSTEXTCHANGE, {text(title)});
    raise(*events.get(), DISPID_TITLECHANGE, {number(1)});
    raise(*events.get(), DISPID_NEWWINDOW2, {number(1), number(2)});

    EXPECT_EQ(host.log, (std::vector<std::string>{"document complete", "title 标题 title", "left 10", "top 20",
                                                  "width 400", "height 300", "close requested"}));
    // The control closes nothing itself: the host has done what it does.
    EXPECT_EQ(cancel, VARIANT_TRUE);

    // Once its host has gone the sink still answers, and calls nobody.
    events->detach();
    raise(*events.get(), DISPID_TITLECHANGE, {text(title)});
    EXPECT_EQ(host.log.size(), 7u);
}

}  // namespace
