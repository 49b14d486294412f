// Modal windows: the program's other windows take no input meanwhile,
// timers go on, and the opener's call returns once the window is destroyed.
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

class Modal : public GuiTest {
protected:
    // Clicks the 80 x 30 button at (20, 20) of a window.
    void clickFirstButton(const Rect& w) { click(w.x + 60, w.y + 35); }
};

TEST_F(Modal, OtherWindowsTakeNoInputUntilTheModalWindowIsDestroyed) {
    const auto main = driver().openShown("main");
    ASSERT_TRUE(main);
    const std::size_t from = driver().lineCount();
    ASSERT_FALSE(driver().request("open dialog modal", "opening dialog").empty());
    const auto dialog = driver().waitShown("dialog");
    ASSERT_TRUE(dialog);

    clickFirstButton(*main);
    driver().sync();
    EXPECT_TRUE(driver().linesFrom(from, "event main clicked").empty()) << "the blocked window took a click";

    // Timers of the blocked window keep running.
    const std::size_t ticks = driver().lineCount();
    driver().request("timer main clock 20", "ok timer");
    EXPECT_TRUE(driver().waitFor("event main tick clock", ticks));
    driver().request("timer main clock 0", "ok timer");
    EXPECT_TRUE(driver().linesFrom(from, "returned dialog").empty()) << "returned while the window is open";

    clickFirstButton(*dialog);  // "close" destroys the dialog
    ASSERT_TRUE(driver().waitFor("returned dialog", from));
    const std::size_t after = driver().lineCount();
    clickFirstButton(*main);
    EXPECT_TRUE(driver().waitFor("event main clicked b1", after)) << "the window stayed blocked";
    driver().sync();
    EXPECT_EQ(driver().linesFrom(from, "returned dialog").size(), 1u);
}

TEST_F(Modal, NestedModalWindowsReturnInTurn) {
    const auto main = driver().openShown("main");
    ASSERT_TRUE(main);
    const std::size_t from = driver().lineCount();
    driver().request("open dialog modal", "opening dialog");
    const auto dialog = driver().waitShown("dialog");
    ASSERT_TRUE(dialog);
    driver().request("open inner modal", "opening inner");
    const auto inner = driver().waitShown("inner");
    ASSERT_TRUE(inner);

    clickFirstButton(*dialog);  // blocked by the inner window
    driver().sync();
    EXPECT_TRUE(driver().linesFrom(from, "event dialog clicked").empty());

    click(inner->x + 50, inner->y + 25);  // inner "close"
    ASSERT_TRUE(driver().waitFor("returned inner", from));
    EXPECT_TRUE(driver().linesFrom(from, "returned dialog").empty());

    clickFirstButton(*dialog);
    ASSERT_TRUE(driver().waitFor("returned dialog", from));
    driver().sync();
    // Each call returned once, the inner one first.
    const auto returns = driver().linesFrom(from, "returned ");
    EXPECT_EQ(returns, (std::vector<std::string>{"returned inner 3", "returned dialog 2"}));
}

TEST_F(Modal, EscClosesAModalWindowAndEndsTheWait) {
    ASSERT_TRUE(driver().openShown("main"));
    const std::size_t from = driver().lineCount();
    driver().request("open dialog modal", "opening dialog");
    const auto dialog = driver().waitShown("dialog");
    ASSERT_TRUE(dialog);
    click(dialog->x + 150, dialog->y + 90);  // its background: focus in the window
    key("Escape");
    EXPECT_TRUE(driver().waitFor("returned dialog", from));
}

TEST_F(Modal, ModalWindowsHaveNoTaskbarEntry) {
    ASSERT_TRUE(driver().openShown("main"));
    driver().request("open dialog modal", "opening dialog");
    ASSERT_TRUE(driver().waitShown("dialog"));
    auto state = [&](const std::string& window) {
        return runTool("xprop -id " + std::to_string(driver().xid(window)) + " _NET_WM_STATE");
    };
    EXPECT_NE(state("dialog").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state("dialog");
    EXPECT_EQ(state("main").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state("main");
}

}  // namespace
}  // namespace guitest
