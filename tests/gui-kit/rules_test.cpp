// The GTK kit's rules that need no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/address.h"
#include "kit/gtk/interface_gl.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/rules.h"
#include "kit/gtk/web/download_name.h"
#include "kit/gtk/web/drop_files.h"

namespace kit::gtk {
namespace {

bool inside(const std::vector<Span>& spans, int x, int y) {
    for (const Span& s : spans) {
        if (s.y == y) return x >= s.left && x < s.right;
    }
    return false;
}

TEST(RoundRect, PointsInsideAndOutsideTheShape) {
    struct Case {
        const char* name;
        int width, height, corner, x, y;
        bool inside;
    } const cases[] = {
        {"top-left corner pixel", 998, 636, 15, 0, 0, false},
        {"top-right corner pixel", 998, 636, 15, 996, 0, false},
        {"bottom-left corner pixel", 998, 636, 15, 0, 634, false},
        {"bottom-right corner pixel", 998, 636, 15, 996, 634, false},
        {"inside the top-left curve", 998, 636, 15, 4, 4, true},
        {"middle of the top edge", 998, 636, 15, 499, 0, true},
        {"middle of the left edge", 998, 636, 15, 0, 318, true},
        {"last column is excluded", 998, 636, 15, 997, 318, false},
        {"last row is excluded", 998, 636, 15, 499, 635, false},
        {"column before the last", 998, 636, 15, 996, 318, true},
        {"no corner: square corner pixel", 100, 50, 0, 0, 0, true},
        {"corner wider than the window is limited to it", 20, 400, 80, 0, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inside(roundRectSpans(c.width, c.height, c.corner, c.corner), c.x, c.y), c.inside);
    }
}

TEST(RoundRect, ShapeIsSymmetricAndNarrowsTowardsTheCorners) {
    const std::vector<Span> spans = roundRectSpans(998, 636, 15, 15);
    ASSERT_EQ(spans.size(), 635u);  // rows 0..634
    for (const Span& s : spans) {
        SCOPED_TRACE("row " + std::to_string(s.y));
        EXPECT_EQ(s.left, 997 - s.right) << "left and right insets differ";
        const Span& mirror = spans[static_cast<std::size_t>(634 - s.y)];
        EXPECT_EQ(s.left, mirror.left) << "top and bottom differ";
    }
    for (std::size_t y = 1; y < 8; ++y) EXPECT_LE(spans[y].left, spans[y - 1].left) << "row " << y;
    EXPECT_GT(spans[0].left, 0);
    EXPECT_EQ(spans[8].left, 0);
}

TEST(RoundRect, TooSmallWindowsHaveNoShape) {
    EXPECT_TRUE(roundRectSpans(1, 100, 15, 15).empty());
    EXPECT_TRUE(roundRectSpans(100, 1, 15, 15).empty());
    EXPECT_TRUE(roundRectSpans(0, 0, 15, 15).empty());
}

TEST(Frame, InsetsByBorderStyleAndCaption) {
    struct Case {
        const char* name;
        int border;
        const char* title;
        bool controlBox;
        Insets insets;
    } const cases[] = {
        {"none", 0, "", false, {0, 0, 0, 0}},
        {"none ignores title and control box", 0, "快件查询", true, {0, 0, 0, 0}},
        {"fixed thin frame without caption", 2, "", false, {3, 3, 3, 3}},
        {"fixed thin frame with title", 2, "t", false, {3, 21, 3, 3}},
        {"fixed thin frame with control box only", 2, "", true, {3, 21, 3, 3}},
        {"sizable", 1, "", false, {4, 4, 4, 4}},
        {"tool window caption is short", 4, "t", false, {3, 18, 3, 3}},
        {"sunken client edge", 6, "", false, {5, 5, 5, 5}},
        {"unknown style is none", 9, "t", true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto border = static_cast<kit::Border>(c.border);  // the layouts' numbers
        EXPECT_EQ(frameInsets(border, hasCaption(border, c.title, c.controlBox)), c.insets);
    }
}

TEST(Addresses, WebAddressesGoOutAndSchemeLessOnesAsHttp) {
    struct Case {
        const char* address;
        const char* sent;  // empty: refused
    } const cases[] = {
        {"http://example.test/", "http://example.test/"},
        {"HTTPS://example.test/a?b=c", "HTTPS://example.test/a?b=c"},
        {"Http:relative", "Http:relative"},
        // No scheme: the system browser control read these as http.
        {"www.example.test/x", "http://www.example.test/x"},
        {"example.test", "http://example.test"},
        {"127.0.0.1:18936/pages/a", "http://127.0.0.1:18936/pages/a"},
        {"localhost:8080", "http://localhost:8080"},
        {"shop.example.test:81?q=1", "http://shop.example.test:81?q=1"},
        {"[::1]:80/x", "http://[::1]:80/x"},
        {"例子.test/页", "http://例子.test/页"},
        // Every other scheme, and what cannot start a host, stays refused.
        {"", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"JavaScript:void(0)", ""},
        {"data:text/html,x", ""},
        {"ftp://example.test/", ""},
        {"mailto:a@b", ""},
        {"about:blank", ""},
        {"httpx://x", ""},
        {"lanque-internal://x", ""},
        {" http://x", ""},
        {":http", ""},
        {"//example.test/x", ""},
        {"/etc/passwd", ""},
        {"./x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(base::webAddress(c.address), c.sent);
        EXPECT_EQ(base::isWebAddress(c.address), *c.sent != '\0');
    }
}

TEST(Addresses, WebViewsGetWebAddressesAndABlankPageOtherwise) {
    struct Case {
        const char* address;
        const char* shown;
    } const cases[] = {
        {"http://127.0.0.1:18936/ad.html", "http://127.0.0.1:18936/ad.html"},
        {"HTTPS://Example.test/Path#frag", "HTTPS://Example.test/Path#frag"},
        {"www.example.test/x", "http://www.example.test/x"},
        {"about:blank", "about:blank"},
        {"", "about:blank"},
        {"file:///etc/passwd", "about:blank"},
        {"javascript:document.cookie", "about:blank"},
        {"data:text/html,<b>x</b>", "about:blank"},
        {"lanque-internal://x", "about:blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(base::viewAddress(c.address), c.shown);
    }
}

TEST(Limits, ProgressValuesAndTheDrawnShare) {
    EXPECT_EQ(clampProgressValue(-1), 0);
    EXPECT_EQ(clampProgressValue(101), 101);
    EXPECT_EQ(clampProgressValue(40000), 32767);
    struct Case {
        const char* name;
        int minimum, maximum, position;
        double share;
    } const cases[] = {
        {"empty", 0, 100, 0, 0.0},
        {"half", 0, 100, 50, 0.5},
        {"full", 0, 100, 100, 1.0},
        {"past the maximum draws full", 0, 100, 101, 1.0},
        {"below the minimum draws empty", 10, 20, 5, 0.0},
        {"empty range draws nothing", 50, 50, 50, 0.0},
        {"reversed range draws nothing", 60, 50, 55, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(progressFraction(c.minimum, c.maximum, c.position), c.share);
    }
}

TEST(Limits, AnimationDelays) {
    EXPECT_EQ(frameDelayMs(0), 100);
    EXPECT_EQ(frameDelayMs(10), 100);
    EXPECT_EQ(frameDelayMs(20), 20);
    EXPECT_EQ(frameDelayMs(500), 500);
}

TEST(Menus, PopupShowsTheVisibleItemsNestedUnderItsItem) {
    const std::vector<MenuRecord> menu = {
        {.caption = "编辑"},
        {.caption = "复制", .level = 1},
        {.caption = "文件", .hidden = true},
        {.caption = "打开", .level = 1},
        {.caption = "隐藏项", .level = 1, .hidden = true},
        {.caption = "不可用", .level = 1, .disabled = true},
        {.caption = "退出", .level = 1, .checked = true},
        {.caption = "帮助"},
        {.caption = "关于", .level = 1},
    };
    std::vector<std::string> captions;
    for (const MenuRecord& r : popupItems(menu, "文件")) captions.emplace_back(r.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"打开", "不可用", "退出"}));
    EXPECT_TRUE(popupItems(menu, "打开").empty()) << "a nested item is no menu source";
    EXPECT_TRUE(popupItems(menu, "无此项").empty());
    EXPECT_TRUE(popupItems(menu, "帮助").size() == 1);
    const auto items = popupItems(menu, "文件");
    EXPECT_TRUE(items[1].disabled);
    EXPECT_TRUE(items[2].checked);
}

TEST(Menus, BarShowsVisibleTopLevelItemsWithTheirVisibleItems) {
    const std::vector<MenuRecord> menu = {
        {.caption = "编辑"},
        {.caption = "复制", .level = 1},
        {.caption = "粘贴", .level = 1, .hidden = true},
        {.caption = "文件", .hidden = true},
        {.caption = "退出", .level = 1},
        {.caption = "帮助", .disabled = true},
    };
    const std::vector<MenuGroup> bar = menuBar(menu);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].top.caption, "编辑");
    ASSERT_EQ(bar[0].items.size(), 1u);
    EXPECT_EQ(bar[0].items[0].caption, "复制");
    EXPECT_EQ(bar[1].top.caption, "帮助");
    EXPECT_TRUE(bar[1].top.disabled);
    EXPECT_TRUE(bar[1].items.empty());
    EXPECT_TRUE(menuBar({{.caption = "文件", .hidden = true}, {.caption = "退出", .level = 1}}).empty());
}

}  // namespace
}  // namespace kit::gtk

namespace kit::gtk {
namespace {

TEST(DownloadNames, OfferedNamesMadeSafe) {
    struct Case {
        const char* offered;
        const char* saved;
    } const cases[] = {
        {"report.zip", "report.zip"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\evil.exe", "evil.exe"},
        {"..", "download"},
        {"", "download"},
        {"name\nwith\x01" "controls.txt", "namewithcontrols.txt"},
        {"单号生成器.zip", "单号生成器.zip"},
        {"trailing. . ", "trailing"},
    };
    for (const Case& c : cases) EXPECT_EQ(safeDownloadName(c.offered), c.saved) << c.offered;
}

TEST(DownloadNames, NumberedPastEveryNameTaken) {
    struct Case {
        const char* offered;
        std::vector<std::string> taken;
        const char* saved;
    } const cases[] = {
        {"report.zip", {}, "report.zip"},
        {"report.zip", {"report.zip"}, "report (1).zip"},
        {"report.zip", {"report.zip", "report (1).zip"}, "report (2).zip"},
        {"backup.tar.gz", {"backup.tar.gz"}, "backup (1).tar.gz"},
        {"README", {"README"}, "README (1)"},
        {"my.report.pdf", {"my.report.pdf"}, "my.report (1).pdf"},
    };
    for (const Case& c : cases) {
        const auto taken = [&](const std::string& name) {
            return std::find(c.taken.begin(), c.taken.end(), name) != c.taken.end();
        };
        EXPECT_EQ(freeDownloadName(c.offered, taken), c.saved) << c.offered;
    }
}

// What the interface process holds back from GL while its libraries look,
// and what it gives back: the user's own value is never touched.
TEST(InterfaceGl, HeldWhileTheLibrariesLookThenGivenBack) {
    constexpr interface_gl::Hold kHold = {"LANQUE_TEST_GL_HOLD", "held"};
    struct Case {
        const char* name;
        const char* before;  // nullptr: unset
        const char* whileHeld;
        const char* after;
    } const cases[] = {
        {"unset: held, then unset again", nullptr, "held", nullptr},
        {"the user's value stays throughout", "always", "always", "always"},
        {"the user's empty value stays throughout", "", "", ""},
    };
    const auto value = [&] {
        const char* v = g_getenv(kHold.variable);
        return v ? std::string("=") + v : std::string("unset");
    };
    const auto expected = [](const char* v) { return v ? std::string("=") + v : std::string("unset"); };
    for (const Case& c : cases) {
        if (c.before) g_setenv(kHold.variable, c.before, TRUE); else g_unsetenv(kHold.variable);
        interface_gl::holdBack(kHold);
        EXPECT_EQ(value(), expected(c.whileHeld)) << c.name;

        const auto context = GObjectPtr<GAppLaunchContext>::take(g_app_launch_context_new());
        interface_gl::releaseFor(context.get(), kHold);
        const std::unique_ptr<gchar*, decltype(&g_strfreev)> launched(
            g_app_launch_context_get_environment(context.get()), g_strfreev);
        const char* given = g_environ_getenv(launched.get(), kHold.variable);
        EXPECT_EQ(given ? std::string("=") + given : std::string("unset"), expected(c.after))
            << c.name << ": a program started while held";

        interface_gl::release(kHold);
        EXPECT_EQ(value(), expected(c.after)) << c.name;
    }
    g_unsetenv(kHold.variable);
}

TEST(DroppedFiles, OnlyThisComputersFilesAreTaken) {
    struct Case {
        const char* uri;
        const char* path;  // empty: not a file of ours
    } const cases[] = {
        {"file:///home/me/a.txt", "/home/me/a.txt"},
        {"file:///home/me/%E6%8B%96%E6%94%BE%20proof.txt", "/home/me/拖放 proof.txt"},
        {"file://localhost/home/me/a.txt", "/home/me/a.txt"},
        {"file://desk/home/me/a.txt", "/home/me/a.txt"},  // this computer's own name
        {"file://other/home/me/a.txt", ""},
        {"FILE:///home/me/a.txt", "/home/me/a.txt"},
        {"file:relative.txt", ""},
        {"http://example.test/a.txt", ""},
        {"data:text/plain,a", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(droppedFilePath(c.uri, "desk"), c.path) << c.uri;
}

}  // namespace
}  // namespace kit::gtk
