// Mouse and keys: drag anywhere, plain clicks, Esc.
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

class Input : public GuiTest {};

TEST_F(Input, WhatAPressDoesOnEachKindOfControl) {
    // Points in the "drag" and "nodrag" windows (400 x 300).
    struct Case {
        const char* what;
        const char* window;
        int x, y;
        bool drag;  // press, move 60 / 45 px, release; else a plain click
        bool moves;
        std::vector<std::string> events;
    } const cases[] = {
        {"drag on a label", "drag", 200, 20, true, true, {}},
        {"drag on the background", "drag", 350, 80, true, true, {}},
        {"drag on a picture box", "drag", 240, 130, true, true, {}},
        {"drag on a progress bar", "drag", 270, 205, true, true, {}},
        {"drag on a button", "drag", 60, 115, true, false, {"pressed btn", "released btn"}},
        {"drag on a transparent label", "drag", 60, 215, true, false, {"pressed tl", "released tl"}},
        {"click on a picture box", "drag", 240, 130, false, false, {"released pic"}},
        {"click on a label", "drag", 200, 20, false, false, {"released bar"}},
        {"click on a button", "drag", 60, 115, false, false, {"pressed btn", "released btn", "clicked btn"}},
        {"drag on a label, drag anywhere off", "nodrag", 200, 20, true, false, {"pressed bar", "released bar"}},
        {"drag on the background, drag anywhere off", "nodrag", 350, 80, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the window centred.
        driver().request(std::string("open ") + c.window, "opened");
        driver().request(std::string("state ") + c.window + " 1", "ok state");
        const unsigned long xid = driver().xid(c.window);
        std::optional<Rect> before;
        ASSERT_TRUE(eventually([&] {
            before = windowGeometry(xid);
            return before && before->viewable && before->x == (1280 - 400) / 2 && before->y == (800 - 300) / 2;
        }));
        const std::size_t from = driver().lineCount();
        const int x = before->x + c.x, y = before->y + c.y;
        if (c.drag) drag(x, y, x + 60, y + 45);
        else click(x, y);
        if (c.moves) {
            EXPECT_TRUE(eventually([&] {
                const auto now = windowGeometry(xid);
                return now->x == before->x + 60 && now->y == before->y + 45;
            })) << "the window did not follow the pointer";
        }
        driver().sync();
        if (!c.moves) {
            const auto now = windowGeometry(xid);
            EXPECT_EQ(now->x, before->x) << "the window moved";
            EXPECT_EQ(now->y, before->y) << "the window moved";
        }
        EXPECT_EQ(eventsFrom(from, c.window), c.events);
    }
}

TEST_F(Input, PressAndReleaseCarryPositionAndKeys) {
    const auto w = driver().openShown("nodrag");
    ASSERT_TRUE(w);
    const std::size_t from = driver().lineCount();
    runTool("xdotool mousemove " + std::to_string(w->x + 230) + " " + std::to_string(w->y + 27) +
            " keydown ctrl keydown shift click 1 keyup shift keyup ctrl");
    driver().sync();
    EXPECT_EQ(driver().linesFrom(from, "event nodrag "),
              (std::vector<std::string>{"event nodrag pressed bar 230 27 3 0", "event nodrag released bar 230 27 3 0"}));
}

class Esc : public GuiTest {
protected:
    // Opens the window with an input field in its page and clicks into it.
    std::optional<Rect> openWithFocusInPage(const std::string& window, const std::string& script) {
        const auto w = driver().openShown(window);
        if (!w) return w;
        driver().request("html " + window + " web <body><input id=field autofocus>" + script + "</body>", "ok html");
        driver().request("loaded " + window, "loaded");
        click(w->x + 60, w->y + 80);
        driver().sync();
        return w;
    }
    bool closed(const std::string& window) {
        return eventually([&] { return driver().request("size " + window, "size") == "size " + window + " 0 0"; });
    }
};

TEST_F(Esc, ClosesTheWindowWhenThePageDoesNotUseTheKey) {
    ASSERT_TRUE(openWithFocusInPage("esc", ""));
    key("Escape");
    EXPECT_TRUE(closed("esc"));
}

TEST_F(Esc, APageThatUsesTheKeyKeepsTheWindowOpen) {
    ASSERT_TRUE(openWithFocusInPage(
        "esc",
        "<script>addEventListener('keydown',e=>{if(e.key==='Escape'){e.preventDefault();location.hash='esc'}})"
        "</script>"));
    key("Escape");
    // The page saw the key...
    ASSERT_TRUE(eventually([&] { return driver().request("uri esc web", "uri esc web").ends_with("#esc"); }));
    driver().sync();
    // ...and used it, so the window stays.
    EXPECT_EQ(driver().request("size esc", "size esc"), "size esc 400 300");
}

TEST_F(Esc, StaysWithThePageWhereTheWindowsPagesKeepIt) {
    // The page sees the key and does not use it; the window stays all the same.
    ASSERT_TRUE(openWithFocusInPage(
        "pageesc", "<script>addEventListener('keydown',e=>{if(e.key==='Escape')location.hash='esc'})</script>"));
    key("Escape");
    ASSERT_TRUE(eventually([&] { return driver().request("uri pageesc web", "uri pageesc web").ends_with("#esc"); }));
    driver().sync();
    EXPECT_EQ(driver().request("size pageesc", "size pageesc"), "size pageesc 400 300");
}

TEST_F(Esc, ClosesFromAButtonAndOnlyWhenSwitchedOn) {
    for (const std::string window : {"noesc", "esc", "pageesc"}) {
        SCOPED_TRACE(window);
        const auto w = driver().openShown(window);
        ASSERT_TRUE(w);
        click(w->x + 50, w->y + 25);  // the button takes the focus
        key("Escape");
        driver().sync();
        if (window != "noesc") {
            EXPECT_TRUE(closed(window));
        } else {
            EXPECT_EQ(driver().request("size noesc", "size noesc"), "size noesc 400 300");
            driver().request("destroy noesc", "ok destroy");
            ASSERT_TRUE(closed(window));
        }
    }
}

}  // namespace
}  // namespace guitest
