#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <thread>
#include <fstream>

#include "portal_fixture.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;

constexpr desktop::Rgb kBrown{132, 101, 71};

class Startup : public PortalTest {};

TEST_F(Startup, StripThenPortalFilledFromTheDocument) {
    serveDocument();
    auto portal = start();

    auto splash = desktop::waitWindow(portal->pid(), "SplashWindow", 10s);
    ASSERT_TRUE(splash) << "the progress strip did not appear";
    EXPECT_EQ(splash->width, 203);
    EXPECT_EQ(splash->height, 14);
    EXPECT_EQ(splash->x, (desktop::screenWidth() - 203) / 2);
    EXPECT_EQ(splash->y, (desktop::screenHeight() - 14) / 2);

    const Geometry w = waitPortal(*portal);
    EXPECT_EQ(w.width, 998);
    EXPECT_EQ(w.height, 636);
    EXPECT_EQ(w.x, (desktop::screenWidth() - 998) / 2);
    EXPECT_EQ(w.y, (desktop::screenHeight() - 636) / 2);
    EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid(), "SplashWindow").empty(); }))
        << "the strip stayed on screen";

    for (const char* path : {"/kelpwing/en.txt", "/kelpwing/counseling_style_52.gif", "/pages/ad", "/pages/notice",
                             "/pages/headline", "/pages/home"}) {
        EXPECT_TRUE(waitServerSaw(path)) << path;
    }
    EXPECT_EQ(server.requestsFor("/kelpwing/en.txt").at(0).requestLine(), "GET /kelpwing/en.txt HTTP/1.0");

    std::this_thread::sleep_for(1s);
    const desktop::Screenshot shot;
    // No frame: the brown background reaches the left edge; round corners:
    // the very corner shows what lies behind the window.
    EXPECT_EQ(shot.pixel(w.x + 2, w.y + 300), kBrown);
    EXPECT_EQ(shot.pixel(w.x, w.y), shot.pixel(w.x - 1, w.y));
    EXPECT_EQ(shot.pixel(w.x + w.width - 1, w.y + w.height - 1), shot.pixel(w.x + w.width, w.y + w.height - 1));
    // The left caption is drawn in white on the banner.
    int white = 0;
    for (int x = 64; x < 200; ++x) {
        for (int y = 9; y < 41; ++y) white += shot.pixel(w.x + x, w.y + y) == desktop::Rgb{255, 255, 255};
    }
    EXPECT_GT(white, 30) << "the caption 标题文字1 is not drawn";

    EXPECT_TRUE(desktop::waitFor([] { return !desktop::trayIcons().empty(); }, 5s)) << "no tray icon docked";
    std::ifstream shortcut(home / "Desktop" / "岚鹊淘宝互刷软件.desktop");
    const std::string entry((std::istreambuf_iterator<char>(shortcut)), {});
    EXPECT_NE(entry.find("Exec=\"" + (temp / "bin").string() + "/岚鹊软件启动\""), std::string::npos) << entry;

    portal->signal(SIGTERM);
    EXPECT_EQ(portal->waitExit(), 0);
    EXPECT_TRUE(desktop::waitFor([] { return desktop::trayIcons().empty(); }, 5s)) << "the tray icon stayed behind";
}

TEST_F(Startup, NoServerHearsFromTheProgramBeforeItFetchesItsSettings) {
    serveDocument();
    auto portal = start();
    waitPortal(*portal);
    ASSERT_TRUE(waitServerSaw("/pages/home"));
    // The web engine readied behind the strip loaded nothing; the views'
    // initial pages, which the created event replaces, were never asked for.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().requestLine(), "GET /kelpwing/en.txt HTTP/1.0");
    for (const char* initial : {"/ad.html", "/pingtairuanjian/you2.html", "/pages/search"}) {
        EXPECT_FALSE(serverSaw(initial)) << initial;
    }
}

TEST_F(Startup, ASecondCopyIsRefusedAndTheFirstGoesOn) {
    serveDocument();
    // A stale lock file left by an earlier run is no obstacle.
    std::ofstream(temp / "binlanque-portal") << "";
    auto first = start();
    waitPortal(*first);

    auto second = start();
    std::vector<Geometry> boxes;
    ASSERT_TRUE(desktop::waitFor([&] { return !(boxes = desktop::windowsNamed("提示：")).empty(); }, 30s))
        << "no message box titled 提示：";
    EXPECT_TRUE(desktop::windows(second->pid(), "MainWindow").empty()) << "the refused copy showed its window";
    // The information icon, which GTK's message dialogs leave out: left of
    // the text and above the button stands something far taller than a line.
    std::this_thread::sleep_for(500ms);
    const Geometry& box = boxes.front();
    const desktop::Screenshot shot(box.id);
    const desktop::Rgb background = shot.pixel(2, box.height / 2);
    int rowsDrawn = 0;
    for (int y = 0; y < box.height - 40; ++y) {
        bool drawn = false;
        for (int x = 0; x < box.width / 3 && !drawn; ++x) {
            const desktop::Rgb p = shot.pixel(x, y);
            drawn = std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60;
        }
        rowsDrawn += drawn;
    }
    EXPECT_GE(rowsDrawn, 32) << "no information icon in the message box";
    desktop::key("Return");
    EXPECT_EQ(second->waitExit(), 0);
    EXPECT_TRUE(first->running());
    // Looked for again for a moment: a window search that meets the refused
    // copy's windows while they are being destroyed comes back empty.
    EXPECT_TRUE(desktop::waitWindow(first->pid(), "MainWindow", 5s)) << "the first copy's window is gone";
}

TEST_F(Startup, CopiesInTwoFoldersRunTogether) {
    serveDocument();
    auto first = start("a/bin");
    auto second = start("b/bin");
    waitPortal(*first);
    waitPortal(*second);
    EXPECT_TRUE(desktop::windowsNamed("提示：").empty());
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(second->running());
}

TEST_F(Startup, AnUnreachableServerStillBringsUpTheWindow) {
    auto portal = start("bin", {{"LANQUE_SETTINGS_HOST", "127.0.0.1:1"}});
    const Geometry w = waitPortal(*portal);
    EXPECT_EQ(w.width, 998);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(desktop::windowsNamed("提示：").empty()) << "a message was shown";
    EXPECT_TRUE(portal->running());
}

}  // namespace
}  // namespace portal_test
