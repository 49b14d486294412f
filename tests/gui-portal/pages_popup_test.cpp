// The windows the portal's pages open for themselves, on the real program:
// where they open, what they are named, and that they belong to the portal.
#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

class PageWindows : public ShownPortalTest {
protected:
    // Shows `body` in the content view through "发布任务" and waits until it is in.
    void show(const std::string& body) {
        server.serve("/pages/publish",
                     lanque::test::Reply{.body = page(body), .contentType = "text/html; charset=utf-8"});
        auto [x, y] = at(w, kPublishTaskButton);
        desktop::click(x, y);
        ASSERT_TRUE(waitServerSaw("/pages/publish")) << "the content view did not load the page";
        std::this_thread::sleep_for(700ms);  // drawn and its scripts run
    }
    void serve(const std::string& path, const std::string& html) {
        server.serve(path, lanque::test::Reply{.body = html, .contentType = "text/html; charset=utf-8"});
    }
    static std::string page(const std::string& body, const std::string& head = "") {
        return "<!doctype html><html><head><meta charset='utf-8'>" + head +
               "<style>body{margin:0} button{position:fixed;left:0;width:100%;height:50%;font-size:20px}"
               ".top{top:0} .bottom{top:50%}</style></head><body>" +
               body + "</body></html>";
    }
    // The content view's top or bottom half, on screen.
    void clickHalf(bool topHalf) const {
        const kit::Rect r = mainControl(kContentView);
        desktop::click(w.x + r.centreX(), w.y + r.top + r.height * (topHalf ? 1 : 3) / 4);
    }
    std::vector<Geometry> pageWindows() const { return desktop::windows(portal->pid(), "web-popup"); }
    Geometry current(long id) const {
        for (const Geometry& g : pageWindows())
            if (g.id == id) return g;
        return {};
    }
    // The one page window not among `known`, once it shows.
    std::optional<Geometry> newPageWindow(const std::set<long>& known) const {
        std::optional<Geometry> found;
        desktop::waitFor(
            [&] {
                for (const Geometry& g : pageWindows())
                    if (!known.count(g.id)) found = g;
                return found.has_value();
            },
            15s);
        return found;
    }
    static std::string name(long id) {
        std::string out = desktop::capture("xdotool getwindowname " + std::to_string(id) + " 2>/dev/null");
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // The X window a window is transient for; 0 for none.
    static long transientFor(long id) {
        const std::string out = desktop::capture("xprop -id " + std::to_string(id) + " WM_TRANSIENT_FOR 2>/dev/null");
        std::smatch m;
        return std::regex_search(out, m, std::regex("# (0x[0-9a-fA-F]+)")) ? std::stol(m[1], nullptr, 16) : 0;
    }
    // Where a window's content is on screen, as the X server has it.
    static std::pair<int, int> corner(long id) {
        const std::string out = desktop::capture("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
        std::smatch x, y;
        if (!std::regex_search(out, x, std::regex("Absolute upper-left X: +(-?\\d+)")) ||
            !std::regex_search(out, y, std::regex("Absolute upper-left Y: +(-?\\d+)")))
            return {-1, -1};
        return {std::stoi(x[1]), std::stoi(y[1])};
    }
    // The window manager's frame around a window: left, right, top, bottom.
    static std::array<int, 4> frame(long id) {
        const std::string out =
            desktop::capture("xprop -id " + std::to_string(id) + " _NET_FRAME_EXTENTS 2>/dev/null");
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) return {};
        return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    }
};

TEST_F(PageWindows, OpenWhereThePageAsksElseCentredOverThePortalAndStayWithIt) {
    struct Row {
        const char* name;
        const char* features;
        bool topHalf;  // the opener's button
        // The window's content size and its frame's corner; no corner:
        // centred over the portal.
        int width, height;
        std::optional<std::pair<int, int>> corner;
    } const rows[] = {
        // First: it leaves the other button uncovered.
        {"the page's place and size", "left=60,top=40,width=420,height=260", false, 420, 260,
         std::pair{60, 40}},
        {"no features: 800 x 600 over the portal", "", true, 800, 600, std::nullopt},
    };
    // Off the screen's centre, so that over the portal is not merely centred.
    desktop::capture("xdotool windowmove " + std::to_string(w.id) + " 260 150 2>&1");
    ASSERT_TRUE(desktop::waitFor([&] {
        const auto moved = desktop::window(portal->pid(), "MainWindow");
        if (moved && moved->x == 260 && moved->y == 150) w = *moved;
        return w.x == 260 && w.y == 150;
    }, 5s)) << "the portal did not move";
    serve("/pages/own", page("<p>a page window</p>", "<title>own</title>"));
    show("<button class=top onclick=\"window.open('/pages/own', '_blank', '" + std::string(rows[1].features) +
         "')\">open</button><button class=bottom onclick=\"window.open('/pages/own', '_blank', '" +
         rows[0].features + "')\">open</button>");
    std::set<long> known;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clickHalf(row.topHalf);
        const std::optional<Geometry> g = newPageWindow(known);
        ASSERT_TRUE(g) << "no page window";
        known.insert(g->id);
        EXPECT_EQ(transientFor(g->id), w.id) << "not tied to the portal's window";
        // Placed once shown; the window manager's frame comes around it.
        ASSERT_TRUE(desktop::waitFor([&] { return frame(g->id) != std::array<int, 4>{}; }, 5s)) << "no frame";
        const std::array<int, 4> edges = frame(g->id);
        const int left = edges[0], top = edges[2];
        const auto [x, y] =
            row.corner.value_or(std::pair{w.x + (w.width - row.width) / 2, w.y + (w.height - row.height) / 2});
        const auto placed = [&] {
            const Geometry now = current(g->id);
            const auto [cx, cy] = corner(g->id);
            return std::array{now.width, now.height, cx - left, cy - top};
        };
        EXPECT_TRUE(desktop::waitFor([&] { return placed() == std::array{row.width, row.height, x, y}; }, 5s))
            << "content " << placed()[0] << " x " << placed()[1] << " with its frame at " << placed()[2] << ", "
            << placed()[3] << "; wanted " << row.width << " x " << row.height << " at " << x << ", " << y;
        if (!row.corner) {
            // Once its page is in and drawn.
            desktop::waitFor([&] { return name(g->id) == "own"; }, 10s);
            std::this_thread::sleep_for(1s);
            desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "page-window-over-portal.png");
        }
    }
    // The portal brought to the front (as its taskbar button does): its page
    // windows stay above it.
    desktop::capture("xdotool windowactivate " + std::to_string(w.id) + " 2>&1");
    std::string listed;
    const auto allAbove = [&] {
        listed = desktop::capture("xprop -root _NET_CLIENT_LIST_STACKING");
        std::vector<long> stacking;  // bottom first
        const std::regex hex("0x[0-9a-fA-F]+");
        for (auto it = std::sregex_iterator(listed.begin(), listed.end(), hex); it != std::sregex_iterator(); ++it)
            stacking.push_back(std::stol(it->str(), nullptr, 16));
        const auto level = [&](long id) { return std::find(stacking.begin(), stacking.end(), id) - stacking.begin(); };
        const auto portalLevel = level(w.id);
        return portalLevel < static_cast<long>(stacking.size()) &&
               std::all_of(known.begin(), known.end(), [&](long id) { return level(id) > portalLevel; });
    };
    EXPECT_TRUE(desktop::waitFor(allAbove, 5s)) << "a page window fell behind the portal: " << listed;
    EXPECT_EQ(desktop::capture("xdotool getactivewindow 2>/dev/null"), std::to_string(w.id) + "\n")
        << "the portal did not come to the front";
}

TEST_F(PageWindows, AreNamedByTheirPagesTitleAndFollowIt) {
    serve("/pages/titled",
          page("<button class=top onclick=\"document.title = '第二页 second'\">rename</button>",
               "<title>第一页 first</title>"));
    serve("/pages/untitled", page("<p>no title</p>"));
    show("<button class=top onclick=\"window.open('/pages/titled', '_blank', 'left=60,top=40,width=420,height=260')\">"
         "open</button><button class=bottom onclick=\"window.open('/pages/untitled', '_blank', "
         "'left=700,top=420,width=420,height=260')\">open</button>");
    clickHalf(true);
    const std::optional<Geometry> titled = newPageWindow({});
    ASSERT_TRUE(titled);
    EXPECT_TRUE(desktop::waitFor([&] { return name(titled->id) == "第一页 first"; }, 10s)) << name(titled->id);
    // A page without a title is named by its address.
    clickHalf(false);
    const std::optional<Geometry> untitled = newPageWindow({titled->id});
    ASSERT_TRUE(untitled);
    EXPECT_TRUE(desktop::waitFor([&] { return name(untitled->id) == server.url("/pages/untitled"); }, 10s))
        << name(untitled->id);

    // The page renames itself on a click, while the modal parcel window holds
    // the portal: the page window still takes the click, and its name follows.
    auto [px, py] = at(w, kParcelQueryButton);
    desktop::click(px, py);
    ASSERT_TRUE(desktop::waitWindow(portal->pid(), "ParcelQueryWindow", 20s)) << "no parcel window";
    desktop::click(titled->x + titled->width / 2, titled->y + titled->height / 4);
    EXPECT_TRUE(desktop::waitFor([&] { return name(titled->id) == "第二页 second"; }, 10s))
        << "the page window took no click while a modal window was open, or its name stayed: " << name(titled->id);
}

}  // namespace
}  // namespace portal_test
