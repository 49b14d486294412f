// The Win32 kit's rules that need no window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/win32/rules.h"

namespace kit::win32 {
namespace {

// Feeds plain numbers, strings and Win32 structs to the functions of rules.h and compares the
// answers with values stated in the tests. The rules cover window styles, colours, fonts, text
// placement, tray and mouse input, window positions, DPI scaling and button layout. Where a rule
// has many branches, a local table of cases runs through one loop, and a failure reports the case.
// The tests depend on no order; the only helper they share the file with is the RECT comparison
// used for button layout.
TEST(Styles, FramesByBorderCodeWithACaptionOnlyWhenAsked) {
    // Both flags belong to every expected style, whatever the frame. WS_CAPTION is WS_BORDER and
    // WS_DLGFRAME together, so a captioned frame and a plain dialog frame differ in WS_BORDER
    // alone; the exact comparison below is what tells them apart.
    constexpr DWORD base = WS_POPUP | WS_CLIPCHILDREN;
    struct Case {
        const char* name;
        // Kept as an int so that the table can also hold 9, a code with no frame of its own, which
        // must give the bare base style even with a title and a control box.
        int border;
        const char* title;
        bool controlBox, minimiseBox, maximiseBox;
        WindowStyle style;
    } const cases[] = {
        {"none", 0, "", false, false, false, {base, 0}},
        {"none ignores title and caption buttons", 0, "快件查询", true, true, true, {base, 0}},
        {"fixed thin frame, the strip and the portal", 2, "", false, false, false, {base | WS_DLGFRAME, 0}},
        {"fixed frame with a title gets a caption", 2, "t", false, false, false, {base | WS_CAPTION, 0}},
        {"control box alone gets a caption and system menu", 2, "", true, false, false,
         {base | WS_CAPTION | WS_SYSMENU, 0}},
        {"caption buttons need the caption", 2, "", false, true, true, {base | WS_DLGFRAME, 0}},
        {"caption buttons on a caption", 1, "t", true, true, true,
         {base | WS_THICKFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0}},
        {"sizable tool window", 3, "t", false, false, false, {base | WS_THICKFRAME | WS_CAPTION, WS_EX_TOOLWINDOW}},
        {"fixed tool window", 4, "", false, false, false, {base | WS_DLGFRAME, WS_EX_TOOLWINDOW}},
        {"sizable, sunken client edge", 5, "", false, false, false, {base | WS_THICKFRAME, WS_EX_CLIENTEDGE}},
        {"fixed, sunken client edge", 6, "", false, false, false, {base | WS_DLGFRAME, WS_EX_CLIENTEDGE}},
        {"unknown code is none", 9, "t", true, false, false, {base, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty title or the control box is enough for a caption, but border 0 overrides
        // both. The minimise and maximise flags alone do not bring one: border 2 with only those
        // two set stays base | WS_DLGFRAME.
        const WindowStyle s =
            windowStyle(static_cast<Border>(c.border), c.title, c.controlBox, c.minimiseBox, c.maximiseBox);
        EXPECT_EQ(s.style, c.style.style);
        EXPECT_EQ(s.exStyle, c.style.exStyle);
    }
}

TEST(Colours, LayoutColoursAreColourRefsAndTheDefaultIsTheSystems) {
    EXPECT_EQ(colourRef(rgb(132, 101, 71), 0x00C0C0C0), RGB(132, 101, 71));
    // A COLORREF keeps red in the low byte: 132, 101, 71 is 0x84, 0x65, 0x47 and so 0x00476584. A
    // layout value in that order must pass through unswapped.
    EXPECT_EQ(colourRef(0x00476584, 0x00C0C0C0), 0x00476584u);
    // Only the marker value picks the second argument, the system's colour for that place.
    EXPECT_EQ(colourRef(kSystemDefault, 0x00C0C0C0), 0x00C0C0C0u);
}

TEST(Fonts, TheHeightIsTheCharacterHeight) {
    LOGFONTW f;
    ASSERT_TRUE(logFont({.face = "微软雅黑", .pixelHeight = 16, .weight = 700}, f));
    // In a LOGFONTW a negative height means the character height, a positive one the taller cell
    // height. A layout's 16 must therefore be negated, or the text would come out smaller.
    EXPECT_EQ(f.lfHeight, -16);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(f.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(f.lfFaceName), L"微软雅黑");
    ASSERT_TRUE(logFont({.face = "Tahoma", .pixelHeight = -12, .weight = 0}, f));
    EXPECT_EQ(f.lfHeight, -12) << "a negative height is a character height already";
    // Weight 0 would leave the choice to the font mapper, so it is turned into the normal weight.
    EXPECT_EQ(f.lfWeight, FW_NORMAL);
    EXPECT_FALSE(logFont({}, f)) << "no font: the default GUI font";
    ASSERT_TRUE(logFont({.face = "A Font Face Name Longer Than Thirty-One Characters", .pixelHeight = 9}, f));
    // LF_FACESIZE is 32 and counts the terminating null, which leaves 31 characters. Building the
    // wstring relies on that null being there.
    EXPECT_EQ(std::wstring(f.lfFaceName).size(), std::size_t{LF_FACESIZE - 1}) << "a long face is cut, terminated";
}

TEST(Text, FormatsByAlignment) {
    struct Case {
        HAlign h;
        VAlign v;
        bool wrap;
        UINT format;
    } const cases[] = {
        {HAlign::Left, VAlign::Centre, false, DT_NOPREFIX | DT_LEFT | DT_SINGLELINE | DT_VCENTER},
        {HAlign::Centre, VAlign::Top, false, DT_NOPREFIX | DT_CENTER | DT_SINGLELINE | DT_TOP},
        {HAlign::Right, VAlign::Bottom, false, DT_NOPREFIX | DT_RIGHT | DT_SINGLELINE | DT_BOTTOM},
        // Wrapped text is placed vertically by wrappedTextTop.
        {HAlign::Centre, VAlign::Centre, true, DT_NOPREFIX | DT_CENTER | DT_WORDBREAK},
    };
    for (const Case& c : cases) {
        // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, which is why
        // the wrapped case expects no vertical flag.
        EXPECT_EQ(textFormat(c.h, c.v, c.wrap), c.format) << static_cast<int>(c.h) << static_cast<int>(c.v) << c.wrap;
    }
    EXPECT_EQ(wrappedTextTop(VAlign::Top, 3, 25, 13), 3);
    // The arguments are the box's top and bottom, then the text's height: 22 high less 13 leaves
    // 9, half of it is 4 in whole pixels, and 3 + 4 = 7. Bottom alignment gives 25 - 13 = 12.
    EXPECT_EQ(wrappedTextTop(VAlign::Centre, 3, 25, 13), 7);
    EXPECT_EQ(wrappedTextTop(VAlign::Bottom, 3, 25, 13), 12);
    EXPECT_EQ(wrappedTextTop(VAlign::Centre, 3, 25, 40), -6) << "taller than the box: centred, cut both ways";
}

TEST(Tray, NotificationsByMouseMessage) {
    struct Case {
        const char* name;
        UINT message;
        TrayEvent event;
    } const cases[] = {
        {"left release", WM_LBUTTONUP, TrayEvent::LeftRelease},
        {"left double click", WM_LBUTTONDBLCLK, TrayEvent::LeftDoubleClick},
        {"right release", WM_RBUTTONUP, TrayEvent::RightRelease},
        {"context-menu key", WM_CONTEXTMENU, TrayEvent::RightRelease},
        {"left press raises nothing", WM_LBUTTONDOWN, TrayEvent::None},
        {"right press raises nothing", WM_RBUTTONDOWN, TrayEvent::None},
        {"moves raise nothing", WM_MOUSEMOVE, TrayEvent::None},
        {"middle button raises nothing", WM_MBUTTONUP, TrayEvent::None},
    };
    // Buttons act on release, so a press must give None or one click would count twice. The
    // context-menu key shares the right button's event.
    for (const Case& c : cases) EXPECT_EQ(trayEventFor(c.message), c.event) << c.name;
}

TEST(Tray, IconSizeFollowsTheDpi) {
    struct Case {
        const char* name;
        int dpi, metric, size;
    } const cases[] = {
        {"100 %, no metric for the dpi (before Windows 10)", 96, 0, 16},
        {"125 %", 120, 0, 20},
        {"150 %", 144, 0, 24},
        {"200 %", 192, 0, 32},
        {"175 % rounds to the nearest pixel", 168, 0, 28},
        {"the system's metric for the dpi wins", 144, 24, 24},
        {"even where it differs from the scaled size", 120, 22, 22},
        {"an absurd metric is not believed", 144, 4000, 24},
        {"a negative metric is none", 192, -1, 32},
        {"no dpi is 100 %", 0, 0, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(trayIconSize(c.dpi, c.metric), c.size) << c.name;
}

TEST(Tray, RefusedAddsAreRetriedAFewSecondsApartThenLeftToTheTaskbar) {
    struct Case {
        int failedAdds;
        UINT delay;
    } const cases[] = {
        {0, 0},  // nothing failed: nothing to retry
        {1, 1000}, {2, 2000}, {3, 3000}, {4, 5000}, {5, 5000}, {39, 5000},
        {40, 0},  // given up: TaskbarCreated adds it when the shell is ready
        {1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(trayRetryDelayMs(c.failedAdds), c.delay) << c.failedAdds << " failed";
    UINT total = 0;
    for (int failed = 1; trayRetryDelayMs(failed) > 0; ++failed) total += trayRetryDelayMs(failed);
    EXPECT_GT(total, 120000u) << "a shell that starts slowly at logon is waited for";
    EXPECT_LT(total, 300000u) << "the retries end";
}

TEST(Tray, NoticeTextsAreCutToTheirFields) {
    struct Case {
        const char* name;
        std::wstring text;
        std::size_t capacity;
        std::wstring field;
    } const cases[] = {
        {"fits", L"岚鹊淘宝互刷软件", 64, L"岚鹊淘宝互刷软件"},
        {"exactly fits with its NUL", L"abc", 4, L"abc"},
        {"cut to leave room for the NUL", L"abcd", 4, L"abc"},
        {"never half a surrogate pair", L"ab\U0001F600", 4, L"ab"},
        {"a whole pair that fits stays", L"a\U0001F600", 4, L"a\U0001F600"},
        {"no room at all", L"abc", 0, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(noticeField(c.text, c.capacity), c.field) << c.name;
}

TEST(Mouse, KeyMaskFromTheMessageAndAlt) {
    // Mouse buttons in the message's flags must not leak into the key mask. Alt has no MK_ flag,
    // hence the separate argument.
    EXPECT_EQ(keyMask(MK_LBUTTON, false), 0);
    EXPECT_EQ(keyMask(MK_LBUTTON | MK_CONTROL, false), kCtrl);
    EXPECT_EQ(keyMask(MK_SHIFT, false), kShift);
    EXPECT_EQ(keyMask(0, true), kAlt);
    EXPECT_EQ(keyMask(MK_CONTROL | MK_SHIFT, true), kCtrl | kShift | kAlt);
}

TEST(Keys, APageKeepsTheKeysItUsesEscIncluded) {
    using enum KeyRoute;
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        bool usedByView, escCloses;
        KeyRoute route;
    } const cases[] = {
        {"Esc the page uses: the window stays", WM_KEYDOWN, VK_ESCAPE, true, true, Page},
        {"Esc the page does not use: the window closes", WM_KEYDOWN, VK_ESCAPE, false, true, Close},
        {"Esc in a window that does not close on it", WM_KEYDOWN, VK_ESCAPE, false, false, Default},
        {"Esc released", WM_KEYUP, VK_ESCAPE, false, true, Default},
        {"Tab the page uses: its own fields", WM_KEYDOWN, VK_TAB, true, true, Page},
        {"Tab the page does not use: the next tab stop", WM_KEYDOWN, VK_TAB, false, false, NextTabStop},
        {"Tab as a character", WM_CHAR, L'\t', false, false, Default},
        {"a letter", WM_KEYDOWN, 'A', false, true, Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyRoute(c.message, c.key, c.usedByView, c.escCloses), c.route);
    }
}

// What a wait holds back: queued keys and mouse messages, over the client
// area and the frame; never what the tray, timers, paints or a close send.
TEST(WaitInput, KeysAndTheMouseAreInputTheRestIsNot) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        InputKind input;
    } const cases[] = {
        {"Esc down", WM_KEYDOWN, VK_ESCAPE, InputKind::Escape},
        {"Esc up", WM_KEYUP, VK_ESCAPE, InputKind::Key},
        {"a letter typed", WM_CHAR, 'a', InputKind::Key},
        {"Alt held with a key", WM_SYSKEYDOWN, 'F', InputKind::Key},
        {"a click in the window", WM_LBUTTONDOWN, 0, InputKind::Pointer},
        {"the wheel", WM_MOUSEWHEEL, 0, InputKind::Pointer},
        {"a press on the frame, a move's start", WM_NCLBUTTONDOWN, HTCAPTION, InputKind::Pointer},
        {"the pointer leaving", WM_MOUSELEAVE, 0, InputKind::Pointer},
        {"the system's ping", WM_NULL, 0, InputKind::None},
        {"a paint", WM_PAINT, 0, InputKind::None},
        {"a timer", WM_TIMER, 1, InputKind::None},
        {"taskkill's close", WM_CLOSE, 0, InputKind::None},
        {"the tray icon's notification", WM_APP + 1, 0, InputKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(inputKind(c.message, c.key), c.input) << c.name;
}

TEST(Places, CentredFromTheOuterSize) {
    EXPECT_EQ(centredOrigin({1280, 800}, {998, 636}).x, 141);
    EXPECT_EQ(centredOrigin({1280, 800}, {998, 636}).y, 82);
    // An odd remainder is cut to whole pixels: (1280 - 203) / 2 is 538.5 and gives 538.
    EXPECT_EQ(centredOrigin({1280, 800}, {203, 14}).x, 538);
    EXPECT_EQ(centredOrigin({1280, 800}, {203, 14}).y, 393);
    EXPECT_EQ(centredOrigin({800, 600}, {998, 636}).x, -99) << "wider than the screen";
}

TEST(Places, CentredOnTheMonitorKeptInsideItsWorkArea) {
    struct Case {
        const char* name;
        // The monitor sets the centre and the work area sets the limits; the two differ by the
        // taskbar.
        RECT monitor, work;
        SIZE window;
        POINT at;
    } const cases[] = {
        {"fits: centred on the monitor, as before", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {998, 636}, {461, 222}},
        {"the strip, centred", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {203, 14}, {858, 533}},
        // 1366 x 768 at 125 %: the portal is 1248 x 795, taller than the
        // 1093... work area of the laptop; here in physical pixels.
        {"taller than the work area: its top at the work area's", {0, 0, 1366, 768}, {0, 0, 1366, 728},
         {1248, 795}, {59, 0}},
        {"larger both ways: the work area's corner", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {1497, 954}, {0, 0}},
        {"taskbar at the top", {0, 0, 1366, 768}, {0, 40, 1366, 768}, {1248, 795}, {59, 40}},
        {"taskbar at the left", {0, 0, 1366, 768}, {62, 0, 1366, 768}, {1248, 700}, {62, 34}},
        {"fits, but centred it would reach under a tall taskbar", {0, 0, 1280, 800}, {0, 0, 1280, 660}, {998, 636},
         {141, 24}},
        {"centred, clear of a taskbar at the right", {0, 0, 1280, 800}, {0, 0, 1200, 800}, {998, 636}, {141, 82}},
        {"pushed left by a wide taskbar at the right", {0, 0, 1280, 800}, {0, 0, 1100, 800}, {998, 636}, {102, 82}},
        {"a primary monitor that does not start at 0", {-1920, 0, 0, 1080}, {-1920, 0, 0, 1040}, {998, 636},
         {-1459, 222}},
    };
    for (const Case& c : cases) {
        // Centring comes first, then the window is pushed back inside the work area, with the left
        // and top edges winning if it cannot fit. Under the tall taskbar, (800 - 636) / 2 = 82
        // would end at 718, past 660, so the top becomes 660 - 636 = 24. With 795 in a 768 monitor
        // the centred top is -13, which is raised to 0.
        const POINT at = placedOrigin(c.monitor, c.work, c.window);
        EXPECT_EQ(at.x, c.at.x) << c.name;
        EXPECT_EQ(at.y, c.at.y) << c.name;
    }
}

TEST(Scale, LengthsPlacesAndZoomFollowTheDpi) {
    struct Case {
        int dpi, length, scaled;
    } const lengths[] = {
        {96, 998, 998}, {120, 998, 1248}, {144, 998, 1497}, {192, 998, 1996},
        {120, 15, 19},  // the round corners: 18.75
        {144, 203, 305}, {120, 1, 1}, {144, 1, 2}, {192, 1, 2},
    };
    // Halves round up: 998 at 120 DPI is 1247.5 and gives 1248, while 1 at 120 is 1.25 and stays
    // 1.
    for (const Case& c : lengths) EXPECT_EQ(scaled(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
    // Edges are scaled, so neighbours still meet: the buttons 64 wide, 2 apart.
    const RECT first = scaledPlace(281, 138, 64, 28, 120), second = scaledPlace(347, 138, 64, 28, 120);
    EXPECT_EQ(first.left, 351);
    EXPECT_EQ(first.top, 173);
    // 345 is the first button's right edge, 281 + 64. Its scaled edge is 431 and the second button
    // starts at 434, so the gap follows from the two edges rather than from a separately scaled
    // width.
    EXPECT_EQ(second.left - first.right, scaled(347, 120) - scaled(345, 120));
    const RECT bar = scaledPlace(9, 136, 336, 8, 144), strip = scaledPlace(8, 136, 803, 32, 144);
    EXPECT_EQ(bar.top, strip.top);
    // The way back also rounds: 1248 * 96 / 120 is 998.4, so a window scaled from 998 returns to
    // 998.
    EXPECT_EQ(designLength(1248, 120), 998);
    EXPECT_EQ(designLength(1497, 144), 998);
    for (int dpi : {96, 120, 144, 192}) EXPECT_EQ(pageZoomPercent(dpi), dpi * 100 / 96);
}

// What a view does with its zoom, step by step: the monitor it is on, what
// the control shows when a page is left (0: the control cannot tell), and
// each new page with what the control shows then and the zoom set on it
// (0: none, the control already shows the right one).
TEST(Scale, PagesAtTheMonitorsScaleOnceWithTheUsersZoomKept) {
    enum class Step { Monitor, Left, NewPage };
    struct Action {
        Step step;
        int value;      // Monitor: its dpi; Left, NewPage: what the control shows
        int set = 0;    // NewPage: the zoom set
    };
    struct Case {
        const char* name;
        int systemDpi;
        std::vector<Action> actions;
    } const cases[] = {
        {"96 dpi: the engine's own zoom, never set", 96,
         {{Step::Monitor, 96}, {Step::NewPage, 100}, {Step::Left, 100}, {Step::NewPage, 100}}},
        {"120 dpi: the engine scales by itself, nothing set on top", 120,
         {{Step::Monitor, 120}, {Step::NewPage, 125}, {Step::Left, 125}, {Step::NewPage, 125}}},
        {"144 dpi", 144, {{Step::Monitor, 144}, {Step::NewPage, 150}}},
        {"192 dpi, and a control that cannot tell its zoom", 192,
         {{Step::Monitor, 192}, {Step::NewPage, 0}, {Step::Left, 0}, {Step::NewPage, 0}}},
        {"a second monitor at 144 dpi on a 96-dpi system", 96,
         {{Step::Monitor, 144}, {Step::NewPage, 100, 150}, {Step::Left, 150}, {Step::NewPage, 150}}},
        {"a second monitor at 96 dpi on a 192-dpi system", 192,
         {{Step::Monitor, 96}, {Step::NewPage, 200, 100}}},
        {"a page that starts at the engine's scale again gets the monitor's", 96,
         {{Step::Monitor, 120}, {Step::NewPage, 100, 125}, {Step::Left, 125}, {Step::NewPage, 100, 125}}},
        {"the user's zoom is kept for the next pages", 120,
         {{Step::Monitor, 120},
          {Step::NewPage, 125},
          {Step::Left, 150},
          {Step::NewPage, 125, 150},
          {Step::Left, 150},
          {Step::NewPage, 150}}},
        {"the user's zoom out is kept too", 96,
         {{Step::Monitor, 96}, {Step::NewPage, 100}, {Step::Left, 80}, {Step::NewPage, 100, 80}}},
        {"the user's zoom follows the view to another monitor", 120,
         {{Step::Monitor, 120}, {Step::NewPage, 125}, {Step::Left, 175}, {Step::Monitor, 192}, {Step::NewPage, 175, 280}}},
        {"back at the system's scale, the engine's zoom is set again", 96,
         {{Step::Monitor, 144}, {Step::NewPage, 100, 150}, {Step::Left, 150}, {Step::Monitor, 96}, {Step::NewPage, 150, 100}}},
        {"an odd zoom of the user's survives the round trip", 144,
         {{Step::Monitor, 144}, {Step::NewPage, 150}, {Step::Left, 175}, {Step::NewPage, 150, 175}, {Step::Left, 175},
          {Step::NewPage, 175}}},
        {"the zoom stays inside the control's range", 192,
         {{Step::Monitor, 192}, {Step::NewPage, 200}, {Step::Left, 1000}, {Step::Monitor, 288}, {Step::NewPage, 1000},
          {Step::Left, 10}, {Step::Monitor, 96}, {Step::NewPage, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageZoom zoom(pageZoomPercent(c.systemDpi));
        int page = 0;
        for (const Action& a : c.actions) {
            switch (a.step) {
                case Step::Monitor: zoom.setMonitorScale(pageZoomPercent(a.value)); break;
                case Step::Left: zoom.shown(a.value); break;
                case Step::NewPage:
                    ++page;
                    EXPECT_EQ(zoom.toSet(a.value), a.set) << "page " << page;
                    break;
            }
        }
    }
}

// A frame's edges at each scale, as AdjustWindowRectExForDpi gives them for
// a sizable window with a caption (the caption grows a little less than dpi / 96).
constexpr RECT kEdges96{-8, -31, 8, 8}, kEdges120{-10, -37, 10, 10}, kEdges144{-12, -44, 12, 12},
    kEdges192{-16, -58, 16, 16};

std::string rectText(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

TEST(Places, PageWindowsInCssPixelsTimesTheirMonitorsScale) {
    constexpr RECT kFullHd{0, 0, 1920, 1080}, kFullHdWork{0, 0, 1920, 1040};
    // A second monitor of 150 % right of a primary of 100 %.
    constexpr RECT kSecond{1920, 0, 4480, 1440}, kSecondWork{1920, 0, 4480, 1400};
    const PageWindowPlace byDefault{};
    struct Case {
        const char* name;
        PageWindowPlace place;
        RECT monitor, work;
        int dpi;
        RECT edges, outer;
    } const cases[] = {
        {"800 x 600 by default, centred, at 96", byDefault, kFullHd, kFullHdWork, 96, kEdges96, {552, 220, 1368, 859}},
        {"at 120: 1000 x 750 inside", byDefault, kFullHd, kFullHdWork, 120, kEdges120, {450, 141, 1470, 938}},
        {"at 144: 1200 x 900 inside", byDefault, kFullHd, kFullHdWork, 144, kEdges144, {348, 62, 1572, 1018}},
        {"at 192, taller than the work area: as tall as it, at its top", byDefault, kFullHd, kFullHdWork, 192,
         kEdges192, {144, 0, 1776, 1040}},
        {"the page's place and size at 144", {30, 40, 500, 300}, kFullHd, kFullHdWork, 144, kEdges144,
         {45, 60, 819, 566}},
        {"the page's place and size at 120, rounded", {101, 33, 333, 201}, kFullHd, kFullHdWork, 120, kEdges120,
         {126, 41, 562, 339}},
        {"only a size: centred", {std::nullopt, std::nullopt, 400, 200}, kFullHd, kFullHdWork, 96, kEdges96,
         {752, 420, 1168, 659}},
        {"only a left: centred the other way", {700, std::nullopt, 800, 600}, kFullHd, kFullHdWork, 96, kEdges96,
         {700, 220, 1516, 859}},
        {"larger than the work area both ways: the work area", {500, 500, 3000, 2000}, kFullHd, kFullHdWork, 96,
         kEdges96, {0, 0, 1920, 1040}},
        {"a place off the work area: moved onto it", {-200, 2000, 800, 600}, kFullHd, kFullHdWork, 96, kEdges96,
         {0, 401, 816, 1040}},
        {"smaller than a browser allows: 100 x 100", {0, 0, 10, 10}, kFullHd, kFullHdWork, 96, kEdges96,
         {0, 0, 116, 139}},
        {"taskbar at the left: never under it", {0, 0, 400, 300}, kFullHd, {62, 0, 1920, 1080}, 144, kEdges144,
         {62, 0, 686, 506}},
        {"taskbar at the top, a laptop at 125 %", byDefault, {0, 0, 1366, 768}, {0, 40, 1366, 768}, 120, kEdges120,
         {173, 40, 1193, 768}},
        {"second monitor at 144: centred on it at its scale", byDefault, kSecond, kSecondWork, 144, kEdges144,
         {2588, 242, 3812, 1198}},
        {"second monitor: the place measured from its corner", {2020, 50, 500, 300}, kSecond, kSecondWork, 144,
         kEdges144, {2070, 75, 2844, 581}},
        {"second monitor: a place on the first stays on this one", {100, 50, 500, 300}, kSecond, kSecondWork, 144,
         kEdges144, {1920, 75, 2694, 581}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectText(pageWindowRect(c.place, c.monitor, c.work, c.dpi, c.edges)), rectText(c.outer)) << c.name;
    }
}

TEST(Places, PageWindowsCentredOverTheirOpener) {
    constexpr RECT kFullHd{0, 0, 1920, 1080}, kFullHdWork{0, 0, 1920, 1040};
    constexpr RECT kSecond{1920, 0, 4480, 1440}, kSecondWork{1920, 0, 4480, 1400};
    constexpr RECT kPortal96{461, 202, 1459, 838};  // 998 x 636, centred
    const PageWindowPlace byDefault{};
    struct Case {
        const char* name;
        PageWindowPlace place;
        RECT opener, monitor, work;
        int dpi;
        RECT edges, outer;
    } const cases[] = {
        {"over the portal at 96", byDefault, kPortal96, kFullHd, kFullHdWork, 96, kEdges96, {552, 201, 1368, 840}},
        {"over a window smaller than it", byDefault, {760, 390, 1160, 690}, kFullHd, kFullHdWork, 96, kEdges96,
         {552, 221, 1368, 860}},
        {"an opener partly off the work area: pulled back in", byDefault, {1400, 800, 2398, 1436}, kFullHd,
         kFullHdWork, 96, kEdges96, {1104, 401, 1920, 1040}},
        {"only a left: centred over the opener down", {700, std::nullopt, 800, 600}, kPortal96, kFullHd,
         kFullHdWork, 96, kEdges96, {700, 201, 1516, 840}},
        {"the page's place wins over the opener", {30, 40, 500, 300}, kPortal96, kFullHd, kFullHdWork, 144,
         kEdges144, {45, 60, 819, 566}},
        {"over the portal on a second monitor at 144", byDefault, {2500, 300, 3997, 1254}, kSecond, kSecondWork,
         144, kEdges144, {2636, 299, 3860, 1255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectText(pageWindowRect(c.place, c.monitor, c.work, c.dpi, c.edges, c.opener)), rectText(c.outer))
            << c.name;
    }
}

TEST(Places, PageWindowWhereItIsInCssPixels) {
    struct Case {
        const char* name;
        RECT outer, monitor;
        int dpi;
        RECT edges;
        PageWindowPlace place;
    } const cases[] = {
        {"at 96", {552, 220, 1368, 859}, {0, 0, 1920, 1080}, 96, kEdges96, {552, 220, 800, 600}},
        {"at 144", {45, 60, 819, 566}, {0, 0, 1920, 1080}, 144, kEdges144, {30, 40, 500, 300}},
        {"on a second monitor at 144", {2070, 75, 2844, 581}, {1920, 0, 4480, 1440}, 144, kEdges144,
         {2020, 50, 500, 300}},
    };
    for (const Case& c : cases) {
        const PageWindowPlace place = pageWindowPlaceOf(c.outer, c.monitor, c.dpi, c.edges);
        EXPECT_EQ(place, c.place) << c.name;
        // Laid out again, it stays where it is.
        EXPECT_EQ(rectText(pageWindowRect(place, c.monitor, c.monitor, c.dpi, c.edges)), rectText(c.outer)) << c.name;
    }
    // The size a new scale asks for (WM_GETDPISCALEDSIZE): the same content,
    // the frame's edges of that scale.
    EXPECT_EQ(pageWindowSize(500, 300, 192, kEdges192).cx, 1032);
    EXPECT_EQ(pageWindowSize(500, 300, 192, kEdges192).cy, 674);
}

TEST(Places, TrayMenuCornerAndDragThreshold) {
    // The corner lies 5 pixels left of and above the given point.
    EXPECT_EQ(trayMenuCorner({1269, 11}).x, 1264);
    EXPECT_EQ(trayMenuCorner({1269, 11}).y, 6);
    EXPECT_FALSE(beyondDragThreshold({100, 100}, {104, 96}, {4, 4})) << "inside the drag rectangle";
    // Moving exactly 4 on both axes is still no drag; 5 on either axis, in either direction, is
    // one.
    EXPECT_TRUE(beyondDragThreshold({100, 100}, {105, 100}, {4, 4}));
    EXPECT_TRUE(beyondDragThreshold({100, 100}, {100, 95}, {4, 4}));
}

// RECT has no equality of its own. This one lives outside RECT's namespace, where EXPECT_EQ's
// templates would not find it, so the button test compares with == inside EXPECT_TRUE and prints
// the caption's edges itself.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Buttons, ContentPlaces) {
    struct Case {
        const char* name;
        // A picture of 0 by 0 stands for no picture.
        SIZE button, picture;
        bool caption, pressed, flat;
        POINT at;
        // Pressing shifts the caption and the picture but leaves the clip where it is, so moved
        // content cannot paint over the edge. A flat button has no edge, and its clip is the whole
        // button.
        RECT text, clip;
        int dpi = 96;
    } const cases[] = {
        {"caption only", {64, 28}, {0, 0}, true, false, false, {0, 0}, {3, 3, 61, 25}, {2, 2, 62, 26}},
        {"caption only, pressed", {64, 28}, {0, 0}, true, true, false, {0, 0}, {4, 4, 62, 26}, {2, 2, 62, 26}},
        // The round minimise button: 61 x 80 in 56 x 79, centred both ways.
        {"picture alone is centred", {56, 79}, {61, 80}, false, false, true, {-2, 0}, {3, 3, 53, 76}, {0, 0, 56, 79}},
        {"picture alone, pressed", {56, 79}, {61, 80}, false, true, true, {-1, 1}, {4, 4, 54, 77}, {0, 0, 56, 79}},
        {"picture left of the caption", {100, 30}, {16, 16}, true, false, false, {3, 7}, {21, 3, 97, 27},
         {2, 2, 98, 28}},
        // At 200 %: margins, edge and the pressed shift twice as wide.
        {"caption only at 200 %, pressed", {128, 56}, {0, 0}, true, true, false, {0, 0}, {8, 8, 124, 52},
         {4, 4, 124, 52}, 192},
        {"the round button at 200 %", {112, 158}, {122, 160}, false, false, true, {-5, -1}, {6, 6, 106, 152},
         {0, 0, 112, 158}, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 96 DPI the margin is 3, the edge 2 and the pressed shift 1. A 16 wide picture beside
        // a caption sits at x 3, and the text starts at 3 + 16 + 2 = 21. Centring cuts towards
        // zero: (56 - 61) / 2 gives -2, and pressed -1.
        const ButtonContent content = buttonContent(c.button, c.picture, c.caption, c.pressed, c.flat, c.dpi);
        EXPECT_EQ(content.picture.x, c.at.x);
        EXPECT_EQ(content.picture.y, c.at.y);
        EXPECT_TRUE(content.caption == c.text) << content.caption.left << "," << content.caption.top << ","
                                               << content.caption.right << "," << content.caption.bottom;
        EXPECT_TRUE(content.clip == c.clip);
    }
}

TEST(Text, Cp936ArrivesAsUtf16) {
    // Each of these characters takes two bytes in code page 936, so eight bytes become four UTF-16
    // units; ASCII stays one byte to one unit.
    EXPECT_EQ(wideFromCp936("\xC1\xAA\xCF\xB5\xBF\xCD\xB7\xFE"), L"联系客服");
    EXPECT_EQ(wideFromCp936("abc"), L"abc");
    EXPECT_EQ(wideFromCp936(""), L"");
    // The lone byte opens a two-byte character that never ends, and the replacement character
    // takes its place.
    EXPECT_EQ(wideFromCp936("\xC1"), L"\xFFFD") << "a cut-off character is mended, not dropped silently";
}

TEST(HandOvers, OnlyTheUsersOwnClickOrKeyCounts) {
    struct Case {
        UINT message;
        WPARAM key;
        bool counts;
    } const cases[] = {
        {WM_LBUTTONDOWN, 0, true},      {WM_LBUTTONUP, MK_LBUTTON, true}, {WM_LBUTTONDBLCLK, 0, true},
        {WM_KEYDOWN, VK_RETURN, true},  {WM_KEYUP, VK_SPACE, true},       {WM_KEYDOWN, 'A', false},
        {WM_KEYDOWN, VK_TAB, false},    {WM_RBUTTONUP, 0, false},         {WM_MOUSEMOVE, MK_LBUTTON, false},
        {WM_MOUSEWHEEL, 0, false},      {WM_CHAR, VK_RETURN, false},      {WM_TIMER, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(activatesLinks(c.message, c.key), c.counts) << std::hex << c.message;
}

TEST(HandOvers, AClickCountsForAShortWhile) {
    struct Case {
        const char* name;
        bool hadInput;
        DWORD input, now;
        bool clicked;
    } const cases[] = {
        {"no input yet", false, 0, 0, false},
        {"same tick", true, 5000, 5000, true},
        {"at the limit", true, 5000, 5000 + kClickHandOverMs, true},
        {"just past it", true, 5000, 5000 + kClickHandOverMs + 1, false},
        {"long ago", true, 5000, 900000, false},
        // The tick count wraps after 49.7 days.
        {"across the wrap", true, 0xFFFFFF00u, 0x100u, true},
        {"far across the wrap", true, 0xFFFFFF00u, 0x100000u, false},
    };
    for (const Case& c : cases) EXPECT_EQ(clickedJustNow(c.hadInput, c.input, c.now), c.clicked) << c.name;
}

}  // namespace
}  // namespace kit::win32
