// The Win32 kit's rules that need no window.
#include <gtest/gtest.h>

#include <string>

#include "kit/win32/rules.h"

namespace kit::win32 {
namespace {

TEST(Styles, FramesByBorderCodeWithACaptionOnlyWhenAsked) {
    constexpr DWORD base = WS_POPUP | WS_CLIPCHILDREN;
    struct Case {
        const char* name;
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
        const WindowStyle s =
            windowStyle(static_cast<Border>(c.border), c.title, c.controlBox, c.minimiseBox, c.maximiseBox);
        EXPECT_EQ(s.style, c.style.style);
        EXPECT_EQ(s.exStyle, c.style.exStyle);
    }
}

TEST(Colours, LayoutColoursAreColourRefsAndTheDefaultIsTheSystems) {
    EXPECT_EQ(colourRef(rgb(132, 101, 71), 0x00C0C0C0), RGB(132, 101, 71));
    EXPECT_EQ(colourRef(0x00476584, 0x00C0C0C0), 0x00476584u);
    EXPECT_EQ(colourRef(kSystemDefault, 0x00C0C0C0), 0x00C0C0C0u);
}

TEST(Fonts, TheHeightIsTheCharacterHeight) {
    LOGFONTW f;
    ASSERT_TRUE(logFont({.face = "微软雅黑", .pixelHeight = 16, .weight = 700}, f));
    EXPECT_EQ(f.lfHeight, -16);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(f.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(f.lfFaceName), L"微软雅黑");
    ASSERT_TRUE(logFont({.face = "Tahoma", .pixelHeight = -12, .weight = 0}, f));
    EXPECT_EQ(f.lfHeight, -12) << "a negative height is a character height already";
    EXPECT_EQ(f.lfWeight, FW_NORMAL);
    EXPECT_FALSE(logFont({}, f)) << "no font: the default GUI font";
    ASSERT_TRUE(logFont({.face = "A Font Face Name Longer Than Thirty-One Characters", .pixelHeight = 9}, f));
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
        EXPECT_EQ(textFormat(c.h, c.v, c.wrap), c.format) << static_cast<int>(c.h) << static_cast<int>(c.v) << c.wrap;
    }
    EXPECT_EQ(wrappedTextTop(VAlign::Top, 3, 25, 13), 3);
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
    for (const Case& c : cases) EXPECT_EQ(trayEventFor(c.message), c.event) << c.name;
}

TEST(Mouse, KeyMaskFromTheMessageAndAlt) {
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
    EXPECT_EQ(centredOrigin({1280, 800}, {203, 14}).x, 538);
    EXPECT_EQ(centredOrigin({1280, 800}, {203, 14}).y, 393);
    EXPECT_EQ(centredOrigin({800, 600}, {998, 636}).x, -99) << "wider than the screen";
}

TEST(Places, CentredOnTheMonitorKeptInsideItsWorkArea) {
    struct Case {
        const char* name;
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
    for (const Case& c : lengths) EXPECT_EQ(scaled(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
    // Edges are scaled, so neighbours still meet: the buttons 64 wide, 2 apart.
    const RECT first = scaledPlace(281, 138, 64, 28, 120), second = scaledPlace(347, 138, 64, 28, 120);
    EXPECT_EQ(first.left, 351);
    EXPECT_EQ(first.top, 173);
    EXPECT_EQ(second.left - first.right, scaled(347, 120) - scaled(345, 120));
    const RECT bar = scaledPlace(9, 136, 336, 8, 144), strip = scaledPlace(8, 136, 803, 32, 144);
    EXPECT_EQ(bar.top, strip.top);
    EXPECT_EQ(designLength(1248, 120), 998);
    EXPECT_EQ(designLength(1497, 144), 998);
    for (int dpi : {96, 120, 144, 192}) EXPECT_EQ(pageZoomPercent(dpi), dpi * 100 / 96);
}

TEST(Places, TrayMenuCornerAndDragThreshold) {
    EXPECT_EQ(trayMenuCorner({1269, 11}).x, 1264);
    EXPECT_EQ(trayMenuCorner({1269, 11}).y, 6);
    EXPECT_FALSE(beyondDragThreshold({100, 100}, {104, 96}, {4, 4})) << "inside the drag rectangle";
    EXPECT_TRUE(beyondDragThreshold({100, 100}, {105, 100}, {4, 4}));
    EXPECT_TRUE(beyondDragThreshold({100, 100}, {100, 95}, {4, 4}));
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Buttons, ContentPlaces) {
    struct Case {
        const char* name;
        SIZE button, picture;
        bool caption, pressed, flat;
        POINT at;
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
        const ButtonContent content = buttonContent(c.button, c.picture, c.caption, c.pressed, c.flat, c.dpi);
        EXPECT_EQ(content.picture.x, c.at.x);
        EXPECT_EQ(content.picture.y, c.at.y);
        EXPECT_TRUE(content.caption == c.text) << content.caption.left << "," << content.caption.top << ","
                                               << content.caption.right << "," << content.caption.bottom;
        EXPECT_TRUE(content.clip == c.clip);
    }
}

TEST(Text, Cp936ArrivesAsUtf16) {
    EXPECT_EQ(wideFromCp936("\xC1\xAA\xCF\xB5\xBF\xCD\xB7\xFE"), L"联系客服");
    EXPECT_EQ(wideFromCp936("abc"), L"abc");
    EXPECT_EQ(wideFromCp936(""), L"");
    EXPECT_EQ(wideFromCp936("\xC1"), L"\xFFFD") << "a cut-off character is mended, not dropped silently";
}

}  // namespace
}  // namespace kit::win32
