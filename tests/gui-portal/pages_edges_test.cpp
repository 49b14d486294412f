// Presses near a view's right and bottom edges reach the page: the views'
// scroll bars take their own room beside the page instead of lying over its
// edges. Pages put small targets against their own right and bottom edges
// (inside the scroll bars, when they have them) and report the clicks they
// get, and their own size, by asking the server for /beacon/<name>?<value>.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

// How far from the page's edge each click lands: the band overlay scroll
// bars covered was some 20 pixels wide.
constexpr int kInsets[] = {2, 8, 14, 20};
// The targets: a strip against the right edge from kAlong to kAlong + 80,
// and one against the bottom edge likewise; each 30 pixels thick.
constexpr int kAlong = 60;

// A page called `who` that scrolls both ways when `scrolls`, and otherwise
// fits its view with room to spare; `script` runs once it has loaded.
std::string edgePage(const std::string& who, bool scrolls, const std::string& script = "") {
    const std::string filler = scrolls ? "3000px" : "10px";
    const std::string along = std::to_string(kAlong) + "px";
    return "<!doctype html><html><head><meta charset='utf-8'><style>"
           "html,body{margin:0;background:#fff} .edge{position:fixed;background:#c03}"
           "#right{right:0;top:" + along + ";width:30px;height:80px}"
           "#bottom{bottom:0;left:" + along + ";width:80px;height:30px}"
           "#filler{width:" + filler + ";height:" + filler + "}</style><script>"
           PAGE_BEACON_SCRIPT
           "addEventListener('click', function(e){ beacon('click-" + who +
           "', (e.target.id || e.target.tagName) + ' ' + e.clientX + ',' + e.clientY); });"
           "addEventListener('load', function(){ var e = document.documentElement;"
           "  beacon('size-" + who + "', e.clientWidth + 'x' + e.clientHeight);" + script + " });"
           "</script></head><body><div id=filler></div><div class=edge id=right></div>"
           "<div class=edge id=bottom></div></body></html>";
}

// Where a window's own contents start on the screen, inside any frame the
// window manager put around it.
std::pair<int, int> contentOrigin(long window) {
    const std::string info = desktop::capture("xwininfo -id " + std::to_string(window));
    const std::string x = "Absolute upper-left X:", y = "Absolute upper-left Y:";
    const std::size_t atX = info.find(x), atY = info.find(y);
    if (atX == std::string::npos || atY == std::string::npos) {
        ADD_FAILURE() << "no place for window " << window;
        return {0, 0};
    }
    return {std::atoi(info.c_str() + atX + x.size()), std::atoi(info.c_str() + atY + y.size())};
}


class PageEdges : public ShownPortalTest {
protected:

    // The newest value reported under `name` once there are more than `seen`.
    std::string nextBeacon(const std::string& name, std::size_t seen) const {
        const std::string path = "/beacon/" + name;
        if (!desktop::waitFor([&] { return server.requestsFor(path).size() > seen; }, 10s)) return "(none)";
        const std::string target = server.requestsFor(path).back().target;
        const std::size_t q = target.find('?');
        return q == std::string::npos ? "" : percentDecoded(target.substr(q + 1));
    }
    std::size_t count(const std::string& name) const { return server.requestsFor("/beacon/" + name).size(); }

    // The page's own width and height, as it reported them.
    std::pair<int, int> pageSize(const std::string& who, std::size_t seen) const {
        const std::string size = nextBeacon("size-" + who, seen);
        int width = 0, height = 0;
        if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2) ADD_FAILURE() << "no size from " << who;
        return {width, height};
    }

    // Clicks each target of the page `who` at each inset from its right and
    // bottom edges, which are `right` and `bottom` pixels from its top left,
    // at (left, top) on the screen; no bottom: that edge is out of sight.
    void expectEdgesReachPage(const std::string& who, int left, int top, int right, std::optional<int> bottom) {
        std::this_thread::sleep_for(500ms);  // drawn
        struct Edge {
            const char* target;
            int x, y;  // in the page, for the inset 0
            int dx, dy;  // which way the inset goes
        };
        std::vector<Edge> edges = {{"right", right, kAlong + 40, -1, 0}};
        if (bottom) edges.push_back({"bottom", kAlong + 40, *bottom, 0, -1});
        for (const Edge& edge : edges) {
            for (int inset : kInsets) {
                const int x = edge.x + edge.dx * inset, y = edge.y + edge.dy * inset;
                SCOPED_TRACE(std::string(edge.target) + " edge, " + std::to_string(inset) + " px inside");
                const std::size_t seen = count("click-" + who);
                desktop::click(left + x, top + y);
                EXPECT_EQ(nextBeacon("click-" + who, seen),
                          std::string(edge.target) + " " + std::to_string(x) + "," + std::to_string(y))
                    << "the click did not reach the page's target";
            }
        }
    }
};

TEST_F(PageEdges, ClicksAgainstTheContentViewsEdgesReachThePage) {
    const kit::Rect view = mainControl(kContentView);
    struct Row {
        const char* name;
        bool scrolls;
    };
    const Row rows[] = {
        {"a page that scrolls both ways", true},
        {"a page that fits", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t seen = count("size-content");
        show(edgePage("content", row.scrolls));
        const auto [width, height] = pageSize("content", seen);
        if (row.scrolls) {
            // Its scroll bars take their own room, the same on both sides.
            EXPECT_LT(width, view.width);
            EXPECT_GT(width, view.width - 30);
            EXPECT_EQ(view.width - width, view.height - height);
        } else {
            EXPECT_EQ(width, view.width) << "a page that does not scroll lost width";
            EXPECT_EQ(height, view.height) << "a page that does not scroll lost height";
        }
        // The window's brown edge covers the view's last few pixels on the
        // right, as the layout has it: the page's right edge is where it is
        // seen.
        const int seenWidth = mainControl(kRightEdge).left - view.left;
        expectEdgesReachPage("content", w.x + view.left, w.y + view.top, std::min(width, seenWidth), height);
        if (row.scrolls) desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "page-edges.png");
    }
}

TEST_F(PageEdges, ClicksAgainstAPopUpsEdgesReachThePage) {
    // The content view's page opens a window of its own, which scrolls.
    const std::string popup = "/pages/edges-popup";
    server.serve(popup,
                 lanque::test::Reply{.body = edgePage("popup", true), .contentType = "text/html; charset=utf-8"});
    show(edgePage("content", false, "window.open('" + popup + "', 'edges', 'width=420,height=320');"));
    const auto [width, height] = pageSize("popup", 0);
    const auto window = desktop::waitWindow(portal->pid(), "web-popup", 10s);
    ASSERT_TRUE(window) << "the pop-up did not open";
    EXPECT_LT(width, window->width) << "the pop-up's page has no scroll bar of its own room";
    EXPECT_LT(height, window->height);
    const auto [left, top] = contentOrigin(window->id);
    expectEdgesReachPage("popup", left, top, width, height);
}

TEST_F(PageEdges, ClicksAgainstTheParcelViewsRightEdgeReachThePage) {
    // The window's brown strip covers the view's bottom, scroll bar and all,
    // as the layout has it; its right edge is in sight.
    server.serve("/pages/parcel1",
                 lanque::test::Reply{.body = edgePage("parcel", true), .contentType = "text/html; charset=utf-8"});
    auto [x, y] = at(w, kParcelQueryButton);
    desktop::click(x, y);
    const auto window = desktop::waitWindow(portal->pid(), "ParcelQueryWindow", 20s);
    ASSERT_TRUE(window) << "the parcel-query window did not open";
    const kit::Rect view = parcelControl(windows::parcel_controls::kQueryView);
    const auto [width, height] = pageSize("parcel", 0);
    EXPECT_LT(width, view.width) << "the page has no scroll bar of its own room";
    const auto [left, top] = contentOrigin(window->id);
    expectEdgesReachPage("parcel", left + view.left, top + view.top, width, std::nullopt);
}

}  // namespace
}  // namespace portal_test
