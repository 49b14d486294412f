// Windows on the display: stacking, shape, frame, state, reuse, destruction;
// and the controls' operations seen on screen.
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

// Pixels are compared with these colours by exact equality, with no tolerance, so a sampled point
// has to lie on flat colour and not on a smoothed edge or a letter.
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kCyan{0, 255, 255},
    kMagenta{255, 0, 255}, kBrown{132, 101, 71}, kGrey{128, 128, 128};

class Windows : public GuiTest {};
class Controls : public GuiTest {};

// Asks the X server through xprop for the state the window manager recorded. A hidden (withdrawn)
// window has neither Iconic nor Normal there, which is why the tests below take iconic() and
// normal() both being false as the sign of hiding.
std::string wmState(unsigned long xid) { return runTool("xprop -id " + std::to_string(xid) + " WM_STATE"); }
bool iconic(unsigned long xid) { return wmState(xid).find("Iconic") != std::string::npos; }
bool normal(unsigned long xid) { return wmState(xid).find("Normal") != std::string::npos; }

// A pixel the window must show, relative to its top-left corner.
struct Point {
    const char* what;
    int x, y;
    Rgb expected;
};

// Checks every point against one and the same screenshot, so the results describe a single moment.
// Window can be any type with x and y, the window's place on the screen, which are added to the
// relative point.
template <typename Window>
void expectPixels(const desktop::Screenshot& screen, const Window& w, std::initializer_list<Point> points) {
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(screen.pixel(w.x + p.x, w.y + p.y), p.expected) << describe(screen.pixel(w.x + p.x, w.y + p.y));
    }
}

// Checks which control wins at each overlap, so the sampled places belong to the "stack" layout:
// moving a control there means moving its point here.
TEST_F(Windows, FirstLayoutRowIsOnTopWhereControlsOverlap) {
    const auto w = driver().openShown("stack");
    ASSERT_TRUE(w);
    driver().request("html stack web <body style='margin:0;background:#00ffff'></body>", "ok html");
    driver().request("loaded stack", "loaded stack");
    // The loaded answer is not taken as proof that the page is on the screen. Polling the one spot
    // where only the web view shows makes sure its colour is there before the single screenshot
    // that the other checks share.
    ASSERT_TRUE(eventually([&] { return desktop::Screenshot().pixel(w->x + 260, w->y + 170) == kCyan; }))
        << "the page never showed";

    const desktop::Screenshot screen;
    expectPixels(screen, *w,
                 {
                     {"first label over the second", 90, 80, kRed},
                     {"label over a web view", 150, 120, kGreen},
                     {"later label over a web view", 220, 140, kYellow},
                     {"web view alone", 260, 170, kCyan},
                     {"transparent label shows the label beneath", 275, 55, kBlue},
                     {"window background", 5, 5, kGrey},
                 });
    // Blue has red 0 and the window's grey has 128, so neither passes the threshold of 200 and
    // light text does. Each match adds 1; more than 10 of the 30 x 40 = 1200 pixels must match,
    // which leaves room for differences between fonts.
    int textPixels = 0;
    for (int y = 20; y < 60; ++y) {
        for (int x = 200; x < 230; ++x) textPixels += screen.pixel(w->x + x, w->y + y).r > 200;
    }
    EXPECT_GT(textPixels, 10) << "the transparent label's text is not drawn";
}

// The backdrop has to be opened before the shaped window so that it lies beneath it: its magenta,
// seen through the cut-off corners, is what proves that those pixels no longer belong to the
// window.
TEST_F(Windows, RoundCornersShowWhatLiesBehindOutsideTheShape) {
    ASSERT_TRUE(driver().openShown("backdrop"));
    const auto w = driver().openShown("shape");
    ASSERT_TRUE(w);
    driver().request("round shape", "ok round");
    ASSERT_TRUE(eventually([&] { return desktop::Screenshot().pixel(w->x, w->y) == kMagenta; })) << "no shape applied";

    // These points fix the shape to the pixel. At mid-height column 198 still belongs to the
    // window and column 199 does not, and row 149 is outside too, so the right and bottom corners
    // are probed at x 197 and y 148, just inside those limits.
    expectPixels(desktop::Screenshot(), *w,
                 {
                     {"top-left corner", 0, 0, kMagenta},
                     {"top-right corner", 197, 0, kMagenta},
                     {"bottom-left corner", 0, 148, kMagenta},
                     {"inside the corner curve", 6, 6, kBrown},
                     {"middle of the top edge", 100, 0, kBrown},
                     {"middle of the left edge", 0, 75, kBrown},
                     {"column before the last", 198, 75, kBrown},
                     {"last column is outside", 199, 75, kMagenta},
                     {"last row is outside", 100, 149, kMagenta},
                 });
}

// The outer size must read 203 x 14 both with and without the border: taking the frame away gives
// its room to the client area and must neither shrink nor move the window.
TEST_F(Windows, RemovingTheBorderKeepsTheOuterRectangle) {
    const auto w = driver().openShown("strip");
    ASSERT_TRUE(w);
    EXPECT_EQ(driver().request("size strip", "size strip"), "size strip 203 14");
    driver().request("progress strip bar 100", "progress strip");
    Rgb fill;
    // The bar counts as drawn when x 100 and x 8 have the same colour and x 1, on the frame, has
    // another. The lambda leaves the last sample in fill, and the check after the border's removal
    // needs that colour.
    ASSERT_TRUE(eventually([&] {
        const desktop::Screenshot s;
        fill = s.pixel(w->x + 100, w->y + 6);
        return fill == s.pixel(w->x + 8, w->y + 6) && !(fill == s.pixel(w->x + 1, w->y + 6));
    })) << "bar not drawn inside the frame";

    driver().request("border strip 0", "ok border");
    EXPECT_EQ(driver().request("size strip", "size strip"), "size strip 203 14");
    // The frame is 3 px wide, so x 2 lay on it before. With the border gone the client area starts
    // at x 0 and the full bar covers this point.
    EXPECT_TRUE(eventually([&] { return desktop::Screenshot().pixel(w->x + 2, w->y + 3) == fill; }))
        << "the client area did not grow into the frame";
    // The geometry is read afresh by window id, because the size answer above says nothing about
    // the position.
    const auto after = windowGeometry(driver().xid("strip"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->x, w->x);
    EXPECT_EQ(after->y, w->y);
    EXPECT_EQ(after->width, 203);
    EXPECT_EQ(after->height, 14);
}

TEST_F(Windows, MinimisedThenHiddenComesBackMinimisedAndCentreRestores) {
    ASSERT_TRUE(driver().openShown("state"));
    const unsigned long xid = driver().xid("state");
    // Moved away from the centre first; otherwise the centring check at the end could pass without
    // the window having been moved at all.
    runTool("xdotool windowmove " + std::to_string(xid) + " 10 10");
    ASSERT_TRUE(eventually([&] { return windowGeometry(xid)->x == 10; }));

    driver().request("state state 2", "ok state");
    ASSERT_TRUE(eventually([&] { return iconic(xid); })) << wmState(xid);
    driver().request("visible state 0", "ok visible");
    // Neither state means withdrawn. Waiting for it keeps the next check honest, since the window
    // was iconic before hiding and must become so anew.
    ASSERT_TRUE(eventually([&] { return !iconic(xid) && !normal(xid); })) << wmState(xid);
    driver().request("visible state 1", "ok visible");
    EXPECT_TRUE(eventually([&] { return iconic(xid); })) << "not minimised when shown again: " << wmState(xid);

    driver().request("state state 1", "ok state");
    EXPECT_TRUE(eventually([&] {
        const auto g = windowGeometry(xid);
        // On the 1280 x 800 screen a 300 x 200 window is centred at x 490, y 300. State,
        // visibility and place are tested together, so the poll ends only when all of them hold at
        // once.
        return normal(xid) && g->viewable && g->x == (1280 - 300) / 2 && g->y == (800 - 200) / 2;
    })) << "not restored to the centre";
}

TEST_F(Windows, StateOfAHiddenWindowActsOnlyWhenShown) {
    ASSERT_TRUE(driver().openShown("state"));
    const unsigned long xid = driver().xid("state");
    driver().request("visible state 0", "ok visible");
    ASSERT_TRUE(eventually([&] { return !windowGeometry(xid)->viewable; }));
    driver().request("state state 2", "ok state");
    // The two checks below look once and expect that nothing happened, so the sync comes first;
    // without it they could run before a wrong state change had reached the display.
    driver().sync();
    EXPECT_FALSE(iconic(xid)) << "a hidden window changed state";
    EXPECT_FALSE(windowGeometry(xid)->viewable);
    driver().request("visible state 1", "ok visible");
    EXPECT_TRUE(eventually([&] { return iconic(xid); })) << wmState(xid);
}

TEST_F(Windows, OpeningAnOpenWindowReusesItAndRestoresIt) {
    const std::string first = driver().request("open main", "opened main");
    EXPECT_EQ(first, "opened main 1");
    const unsigned long xid = driver().xid("main");
    ASSERT_TRUE(driver().waitShown("main"));
    driver().request("state main 2", "ok state");
    ASSERT_TRUE(eventually([&] { return iconic(xid); }));

    EXPECT_EQ(driver().request("open main", "opened main"), first);
    EXPECT_TRUE(eventually([&] { return normal(xid); })) << "the minimised window was not restored";
    driver().sync();
    EXPECT_EQ(driver().linesFrom(0, "event main created").size(), 1u);
}

TEST_F(Windows, DestroyWaitsUntilTheHandlerHasReturned) {
    const auto w = driver().openShown("main");
    ASSERT_TRUE(w);
    // Taken before the click, so that waitFor searches from here on and cannot miss a line printed
    // before the wait begins.
    const std::size_t from = driver().lineCount();
    click(w->x + 80, w->y + 95);  // destroy-self
    const auto during = driver().waitFor("width-after-destroy", from);
    ASSERT_TRUE(during);
    EXPECT_EQ(during->line, "width-after-destroy 400") << "gone while its handler still ran";
    // The size drops to 0 0 once the window is gone. That comes only after the handler has
    // returned, hence the polling instead of one request.
    EXPECT_TRUE(eventually([&] { return driver().request("size main", "size main") == "size main 0 0"; }));
}

TEST_F(Windows, RunServesUntilTheLastWindowCloses) {
    // With no window open, run has nothing to wait for and must answer by itself.
    EXPECT_FALSE(driver().request("run", "run-returned").empty()) << "run() with no window open did not return";

    ASSERT_TRUE(driver().openShown("main"));
    ASSERT_TRUE(driver().openShown("state"));
    const std::size_t from = driver().lineCount();
    // Sent without waiting for an answer, because run-returned is due only when the last window
    // closes. The destroy requests that follow must therefore be answered while run is still going
    // on.
    driver().send("run");
    driver().request("destroy main", "ok destroy");
    driver().sync();
    EXPECT_TRUE(driver().linesFrom(from, "run-returned").empty()) << "returned with a window still open";
    driver().request("destroy state", "ok destroy");
    EXPECT_TRUE(driver().waitFor("run-returned", from));
}

TEST_F(Controls, ProgressPositionIsKeptPastTheMaximumAndDrawsFull) {
    struct Case {
        int written;
        const char* answer;
    } const cases[] = {
        {101, "progress strip bar 101 max 100"},
        {40000, "progress strip bar 32767 max 100"},
        {-3, "progress strip bar 0 max 100"},
        {50, "progress strip bar 50 max 100"},
    };
    const auto w = driver().openShown("strip");
    ASSERT_TRUE(w);
    // The order matters: the last case leaves the bar at 50, and the half-full drawing checked
    // below starts from that. The answers show the limits: 101 is kept above the maximum of 100,
    // 40000 is cut to 32767 and -3 is raised to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(driver().request("progress strip bar " + std::to_string(c.written), "progress strip"), c.answer);
    }
    // Inside the frame (3 px): bar x 0..195, filled part from x 1.
    auto filledToTheEnd = [&] {
        const desktop::Screenshot s;
        // Compares bar x 193, close to the right end, with bar x 2, which is filled at 50 as well
        // as at 101. Equal colours mean the fill reaches the end; at 50 of 100 it stops about
        // halfway and the two differ.
        return s.pixel(w->x + 3 + 193, w->y + 6) == s.pixel(w->x + 3 + 2, w->y + 6);
    };
    EXPECT_TRUE(eventually([&] { return !filledToTheEnd(); })) << "50 of 100 drawn full";
    driver().request("progress strip bar 101", "progress strip");
    EXPECT_TRUE(eventually(filledToTheEnd)) << "101 of 100 not drawn full";
}

TEST_F(Controls, TimerTicksUntilItsPeriodIsZero) {
    ASSERT_TRUE(driver().openShown("strip"));
    const std::size_t from = driver().lineCount();
    driver().request("timer strip clock 5", "ok timer");
    ASSERT_TRUE(driver().waitFor("event strip tick clock", from));
    // Counts the ticks printed since the timer was set. Three are asked for, so a timer that fires
    // once and stops does not pass.
    const auto third = [&] { return driver().linesFrom(from, "event strip tick clock").size() >= 3; };
    ASSERT_TRUE(eventually([&] {
        driver().sync();
        return third();
    }));
    const auto stopped = driver().request("timer strip clock 0", "ok timer");
    ASSERT_FALSE(stopped.empty());
    // Counted after the stop was answered, so ticks printed before that answer are left out. The
    // period of -1 set next must not start the timer again either, and is covered by the same
    // check.
    const std::size_t after = driver().lineCount();
    driver().request("timer strip clock -1", "ok timer");
    driver().sync();
    driver().sync();
    EXPECT_TRUE(driver().linesFrom(after, "event strip tick").empty()) << "ticks after the timer stopped";
}

TEST_F(Controls, PictureBoxShowsEachFormatAndClearsOnAnythingElse) {
    const auto w = driver().openShown("pictures");
    ASSERT_TRUE(w);
    const int x = w->x + 11, y = w->y + 11;  // inside the box, inside every sample
    struct Case {
        const char* file;
        bool picture;
    } const cases[] = {
        {"sample.bmp", true},   {"sample.jpg", true},   {"sample.ico", true},     {"sample.cur", true},
        {"sample.gif", true},   {"sample8.pcx", true},  {"sample24.pcx", true},   {"", false},
        {"../../CMakeLists.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // An empty name is sent as it is, without the folder, which asks for no picture. Any other
        // name gets the picture folder in front, so the last case leads to a text file that is no
        // picture.
        driver().request(std::string("picture pictures box ") + (*c.file ? GUI_KIT_PICTURES "/" : "") + c.file,
                         "ok picture");
        if (c.picture) {
            // The box's background is yellow, so any other colour at the sampled point counts as
            // the picture; its real colours do not matter here.
            EXPECT_TRUE(eventually([&] { return !(desktop::Screenshot().pixel(x, y) == kYellow); }, 5s))
                << "the picture does not show";
        } else {
            EXPECT_TRUE(eventually([&] { return desktop::Screenshot().pixel(x, y) == kYellow; }, 5s))
                << "the background does not show";
        }
        // Clears the box after each case, so that the next one starts from yellow and cannot pass
        // on the picture shown before it.
        driver().request("picture pictures box ", "ok picture");
        ASSERT_TRUE(eventually([&] { return desktop::Screenshot().pixel(x, y) == kYellow; }, 5s)) << "not cleared";
    }
}

TEST_F(Controls, AnimatedGifKeepsPlaying) {
    const auto w = driver().openShown("pictures");
    ASSERT_TRUE(w);
    driver().request("picture pictures box " GUI_KIT_PICTURES "/sample.gif", "ok picture");
    // Joins the colours of every second pixel of a 20 x 16 area, 10 x 8 = 80 samples, into one
    // string, so that two frames can be compared with a plain !=.
    auto frame = [&] {
        const desktop::Screenshot s;
        std::string signature;
        for (int y = 0; y < 16; y += 2) {
            for (int x = 0; x < 20; x += 2) signature += describe(s.pixel(w->x + 10 + x, w->y + 10 + y));
        }
        return signature;
    };
    std::vector<std::string> seen{frame()};
    EXPECT_TRUE(eventually(
        [&] {
            const std::string now = frame();
            // Only a change from the latest entry is added, so a frame that comes round again in
            // the loop counts anew. Four entries mean three changes seen after the first frame.
            if (now != seen.back()) seen.push_back(now);
            return seen.size() >= 4;
        },
        10s))
        << "the animation stopped after " << seen.size() << " frames";
}

TEST_F(Controls, SetTextRepaintsATransparentLabel) {
    const auto w = driver().openShown("stack");
    ASSERT_TRUE(w);
    // Counts exactly white pixels where the label's text stands. Smoothed letter edges are not
    // pure white and are left out, so the count is lower than the number of pixels the text
    // touches.
    auto whitePixels = [&] {
        const desktop::Screenshot s;
        int n = 0;
        for (int y = 20; y < 60; ++y) {
            for (int x = 200; x < 280; ++x) n += s.pixel(w->x + x, w->y + y) == Rgb{255, 255, 255};
        }
        return n;
    };
    // Nothing follows the space after the label's name, so the text becomes empty. The old letters
    // must vanish first; otherwise they could be taken for the new text below.
    driver().request("text stack tlabel ", "ok text");
    EXPECT_TRUE(eventually([&] { return whitePixels() == 0; })) << "the old text stayed";
    driver().request("text stack tlabel 测试测试", "ok text");
    EXPECT_TRUE(eventually([&] { return whitePixels() > 40; })) << "the new text is not drawn";
}

}  // namespace
}  // namespace guitest
