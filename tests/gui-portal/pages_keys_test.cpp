// The keys people use in a browser, in the portal's content view: find,
// zoom, back and forward (keys and the mouse's side buttons), print. Pages
// report what they see by asking the server for /beacon/<name>?<value>.
#include <cstdlib>
#include <fstream>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

std::string keysPage(const std::string& body, const std::string& script = "") {
    return "<!doctype html><html><head><meta charset='utf-8'><style>body{margin:0;font-size:20px}"
           "a{display:block;padding:40px}</style><script>"
           PAGE_BEACON_SCRIPT +
           script + "</script></head><body>" + body + "</body></html>";
}

class PageKeys : public ShownPortalTest {
protected:
    void serve(const std::string& path, const std::string& html) {
        server.serve(path, lanque::test::Reply{.body = html, .contentType = "text/html; charset=utf-8"});
    }
    // Shows /pages/publish in the content view and gives the view the keyboard.
    void show(const std::string& html) {
        ShownPortalTest::show(html);
        clickView();
    }
    // A click low in the content view, below the pages' links.
    void clickView() const {
        const kit::Rect r = mainControl(kContentView);
        desktop::click(w.x + r.left + r.width - 30, w.y + r.top + r.height - 20);
    }
    std::pair<int, int> link() const {
        const kit::Rect r = mainControl(kContentView);
        return {w.x + r.left + 60, w.y + r.top + 50};
    }

    // Waits for the page's report under `name` to be `value` (its latest one).
    bool waitBeacon(const std::string& name, const std::string& value) const {
        return desktop::waitFor([&] {
            const auto values = reported(name);
            return !values.empty() && values.back() == value;
        }, 15s);
    }
    // Waits for the page's reported innerWidth to be `expected` (to the
    // engine's rounding).
    bool waitWidth(int expected) const {
        return desktop::waitFor([&] { return std::abs(std::atoi(lastBeacon("width").c_str()) - expected) <= 1; }, 10s);
    }
    // The find bar's count as the program logs it, latest last.
    std::string lastFindCount() const {
        std::ifstream in(logs.at(0));
        std::string line, last = "(none)";
        constexpr std::string_view kMark = "find bar: ";
        while (std::getline(in, line)) {
            if (const auto at = line.find(kMark); at != std::string::npos) last = line.substr(at + kMark.size());
        }
        return last;
    }
    bool waitFindCount(const std::string& text) const {
        return desktop::waitFor([&] { return lastFindCount() == text; }, 10s);
    }
};

TEST_F(PageKeys, CtrlFFindsInThePageAndEscClosesOnlyTheBar) {
    // The page reports what is selected in it.
    show(keysPage("<p>apple banana</p><p>Apple cherry</p><p>apple 岚鹊</p>",
                  "document.addEventListener('selectionchange', function(){"
                  " beacon('selection', window.getSelection().toString()); });"));
    desktop::key("ctrl+f");
    desktop::type("apple");
    EXPECT_TRUE(waitFindCount("第 1 个，共 3 个")) << lastFindCount();
    EXPECT_TRUE(waitBeacon("selection", "apple")) << lastBeacon("selection");
    desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "find-bar.png");

    struct Row {
        const char* key;
        const char* count;
        const char* selected;
    } const steps[] = {
        {"Return", "第 2 个，共 3 个", "Apple"},
        {"F3", "第 3 个，共 3 个", "apple"},
        {"Return", "第 1 个，共 3 个", "apple"},  // round to the first again
        {"shift+Return", "第 3 个，共 3 个", "apple"},
        {"shift+F3", "第 2 个，共 3 个", "Apple"},
    };
    for (const Row& row : steps) {
        SCOPED_TRACE(row.key);
        desktop::key(row.key);
        EXPECT_TRUE(waitFindCount(row.count)) << lastFindCount();
        EXPECT_TRUE(waitBeacon("selection", row.selected)) << lastBeacon("selection");
    }

    desktop::key("BackSpace");
    desktop::type("x");
    EXPECT_TRUE(waitFindCount("无结果")) << lastFindCount();

    // Esc closes the bar, not the portal; the page has the keys again.
    desktop::key("Escape");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(portalShown());
    EXPECT_TRUE(portal->running());
}

TEST_F(PageKeys, TheParcelWindowsViewFindsTooAndItsEscClosesTheBarFirst) {
    serve("/pages/parcel1", keysPage("<p>SF1234 顺丰</p><p>SF5678</p>"));
    auto [bx, by] = at(w, kParcelQueryButton);
    desktop::click(bx, by);
    auto parcel = desktop::waitWindow(portal->pid(), "ParcelQueryWindow", 20s);
    ASSERT_TRUE(parcel) << "the parcel-query window did not open";
    ASSERT_TRUE(waitServerSaw("/pages/parcel1"));
    std::this_thread::sleep_for(700ms);
    const kit::Rect view = parcelControl(windows::parcel_controls::kQueryView);
    desktop::click(parcel->x + view.centreX(), parcel->y + view.centreY());
    desktop::key("ctrl+f");
    desktop::type("sf");
    EXPECT_TRUE(waitFindCount("第 1 个，共 2 个")) << lastFindCount();
    // The window closes on Esc, but not while its find bar takes the key.
    desktop::key("Escape");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(desktop::windows(portal->pid(), "ParcelQueryWindow").size(), 1u)
        << "Esc in the find bar closed the window";
    desktop::key("Escape");
    EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid(), "ParcelQueryWindow").empty(); }, 10s))
        << "the window's own Esc was lost with the bar";
}

TEST_F(PageKeys, APagesPopUpFindsAndZoomsToo) {
    serve("/pages/popup", keysPage("<p>岚鹊 one</p><p>岚鹊 two</p><p>岚鹊 three</p>",
                                   "addEventListener('resize', function(){ beacon('popup-width', innerWidth); });"));
    show(keysPage("<a href='#' onclick=\"window.open('/pages/popup', 'keys', 'width=400,height=300'); return false\">"
                  "open</a>"));
    auto [x, y] = link();
    desktop::click(x, y);
    ASSERT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid(), "web-popup").size() == 1; }, 10s));
    ASSERT_TRUE(waitServerSaw("/pages/popup"));
    std::this_thread::sleep_for(700ms);
    const auto popup = desktop::windows(portal->pid(), "web-popup").front();
    desktop::click(popup.x + popup.width / 2, popup.y + popup.height - 20);
    desktop::key("ctrl+f");
    desktop::type("岚鹊");
    EXPECT_TRUE(waitFindCount("第 1 个，共 3 个")) << lastFindCount();
    desktop::key("Escape");
    desktop::key("ctrl+equal");
    EXPECT_TRUE(desktop::waitFor([&] { return !reported("popup-width").empty(); }, 10s)) << "the pop-up did not zoom";
    EXPECT_EQ(desktop::windows(portal->pid(), "web-popup").size(), 1u);
}

TEST_F(PageKeys, ZoomScalesTheWholePageAndStaysWithTheView) {
    const std::string report = "addEventListener('load', function(){ beacon('width', innerWidth); });"
                               "addEventListener('resize', function(){ beacon('width', innerWidth); });";
    serve("/pages/next", keysPage("<p>next</p>", report));
    show(keysPage("<a href='/pages/next'>next</a>", report));
    const int width = mainControl(kContentView).width;
    ASSERT_TRUE(waitBeacon("width", std::to_string(width))) << lastBeacon("width");

    struct Row {
        const char* keys;
        double zoom;
    } const rows[] = {
        {"ctrl+equal", 1.1}, {"ctrl+plus", 1.25}, {"ctrl+minus", 1.1}, {"ctrl+0", 1.0}, {"ctrl+KP_Add", 1.1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        desktop::key(row.keys);
        const int expected = static_cast<int>(width / row.zoom);
        EXPECT_TRUE(waitWidth(expected)) << lastBeacon("width") << " for " << expected;
    }

    // Ctrl + wheel up zooms in a step more.
    const kit::Rect r = mainControl(kContentView);
    desktop::capture("xdotool mousemove " + std::to_string(w.x + r.centreX()) + " " +
                     std::to_string(w.y + r.centreY()) + " keydown ctrl click 4 keyup ctrl");
    const int zoomed = static_cast<int>(width / 1.25);
    EXPECT_TRUE(waitWidth(zoomed)) << lastBeacon("width") << " for " << zoomed;

    // The next page in the view is shown at the same zoom.
    auto [x, y] = link();
    const std::size_t before = reported("width").size();
    desktop::click(x, y);
    EXPECT_TRUE(waitServerSaw("/pages/next"));
    EXPECT_TRUE(desktop::waitFor([&] { return reported("width").size() > before; }, 10s));
    EXPECT_NEAR(std::atoi(lastBeacon("width").c_str()), zoomed, 1) << "the zoom was lost on navigating";
}

TEST_F(PageKeys, AltArrowsAndTheSideButtonsGoBackAndForward) {
    const std::string report = "addEventListener('pageshow', function(){ beacon('shown', location.pathname); });";
    serve("/pages/second", keysPage("<p>second</p>", report));
    show(keysPage("<a href='/pages/second'>second</a>", report));
    ASSERT_TRUE(waitBeacon("shown", "/pages/publish"));
    auto [x, y] = link();
    desktop::click(x, y);
    ASSERT_TRUE(waitBeacon("shown", "/pages/second"));

    struct Row {
        const char* what;
        int button;  // 0: `key`
        const char* key;
        const char* shown;
    } const rows[] = {
        {"Alt Left", 0, "alt+Left", "/pages/publish"},
        {"Alt Right", 0, "alt+Right", "/pages/second"},
        {"back button", 8, "", "/pages/publish"},
        {"forward button", 9, "", "/pages/second"},
    };
    const kit::Rect r = mainControl(kContentView);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.button) {
            desktop::click(w.x + r.centreX(), w.y + r.top + r.height - 20, row.button);
        } else {
            desktop::key(row.key);
        }
        EXPECT_TRUE(waitBeacon("shown", row.shown)) << lastBeacon("shown");
    }
}

TEST_F(PageKeys, CtrlPAndThePagesOwnPrintShowThePrintDialog) {
    // GLib, once the print dialog's quarks outgrow its first quark table
    // (made in its constructor), leaves that table behind on purpose.
    restartLeavingOutLeaks("leak:_dl_init");
    show(keysPage("<a href='#' onclick='window.print(); return false'>print</a>"));
    const std::size_t windows = desktop::windows(portal->pid()).size();
    struct Row {
        const char* what;
        bool byKey;
    } const rows[] = {{"Ctrl P", true}, {"window.print()", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.byKey) {
            desktop::key("ctrl+p");
        } else {
            auto [x, y] = link();
            desktop::click(x, y);
        }
        EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid()).size() > windows; }, 15s))
            << "no print dialog";
        std::this_thread::sleep_for(1s);
        if (row.byKey) desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "print-dialog.png");
        desktop::key("Escape");  // cancels the dialog
        EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid()).size() == windows; }, 15s))
            << "the print dialog stayed";
        EXPECT_TRUE(portalShown());
        clickView();
    }
}

}  // namespace
}  // namespace portal_test
