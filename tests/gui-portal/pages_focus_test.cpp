// Where the keyboard is in the portal: Esc typed in a page stays with the
// page (a half-filled form is never lost to one key), Esc on the window's own
// buttons ends the program, and after a command that shows a page the
// keyboard is in the content view, where the page's focused field takes it.
// The pages report what they saw by asking the server for /beacon/<name>?<value>.
#include <algorithm>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

// A form whose field the page focuses itself; every key it gets is reported,
// and Enter sends what was typed.
const std::string kFormPage =
    "<!doctype html><html><head><meta charset='utf-8'><script>"
    PAGE_BEACON_SCRIPT
    "</script></head><body style='margin:0'>"
    "<input id=user style='font-size:20px;width:90%' onkeydown=\"beacon('key', event.key);"
    " if (event.key == 'Enter') beacon('typed', user.value)\">"
    "<script>user.focus()</script></body></html>";

class PageFocus : public ShownPortalTest {
protected:
    void SetUp() override {
        ShownPortalTest::SetUp();
        server.serve("/pages/publish", lanque::test::Reply{.body = kFormPage, .contentType = "text/html; charset=utf-8"});
    }
    void clickButton(std::string_view control) const {
        auto [x, y] = at(w, control);
        desktop::click(x, y);
    }
    // "发布任务", waiting until the form has loaded and focused its field.
    void showForm() {
        const std::size_t before = publishes();
        clickButton(kPublishTaskButton);
        ASSERT_TRUE(waitServerSaw("/pages/publish", before + 1)) << "the content view did not load the form";
        std::this_thread::sleep_for(700ms);  // drawn and its script run
    }
    std::size_t publishes() const { return server.requestsFor("/pages/publish").size(); }
};

TEST_F(PageFocus, EscInAPageFieldKeepsThePortalAndWhatWasTyped) {
    showForm();
    const kit::Rect view = mainControl(kContentView);
    desktop::click(w.x + view.left + 40, w.y + view.top + 12);  // into the field
    desktop::type("ab");
    desktop::key("Escape");  // as to close a suggestion list
    desktop::type("cd");
    desktop::key("Return");
    EXPECT_EQ(beacons("typed"), std::vector<std::string>{"abcd"});
    const auto keys = beacons("key", 6);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Escape"), keys.end()) << "the page never saw Esc";
    EXPECT_TRUE(portal->running()) << "Esc in the page ended the program";
    EXPECT_TRUE(portalShown());
}

TEST_F(PageFocus, EscOnAButtonEndsTheProgram) {
    // "单号工具" hands its page to the browser and keeps the keyboard.
    clickButton(kTrackingToolButton);
    ASSERT_TRUE(desktop::waitFor([&] { return !browserRecord().empty(); }, 10s));
    desktop::key("Escape");
    EXPECT_EQ(portal->waitExit(), 0) << "Esc on a button did not end the program";
}

TEST_F(PageFocus, TypingAfterACommandReachesThePageAndEnterDoesNotRepeatIt) {
    struct Case {
        const char* name;
        std::string_view button;
        const char* typed;
    } const cases[] = {
        {"发布任务", kPublishTaskButton, "user1"},
        {"刷新 on the form", kRefreshButton, "user2"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = publishes();
        clickButton(c.button);
        ASSERT_TRUE(waitServerSaw("/pages/publish", before + 1)) << "the content view did not load the form";
        std::this_thread::sleep_for(700ms);  // drawn and its script run
        desktop::type(c.typed);  // no click into the page first
        desktop::key("Return");
        const auto typed = beacons("typed", ++sent);
        ASSERT_EQ(typed.size(), sent) << "the typing did not reach the page";
        EXPECT_EQ(typed.back(), c.typed);
        std::this_thread::sleep_for(500ms);  // a repeated command would have asked again by now
        EXPECT_EQ(publishes(), before + 1) << "Enter pressed the button again";
    }
}

}  // namespace
}  // namespace portal_test
