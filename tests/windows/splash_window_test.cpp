#include "app_fixture.h"
#include "windows/splash_window.h"

namespace testing_kit {
namespace {

class SplashWindow : public AppTest {
protected:
    kit::WindowId open() {
        app->splash = kit.openWindow(windows::splashWindowLayout(), windows::splashWindowBindings(*app), false);
        return app->splash;
    }
    void tick() { kit.raise(app->splash, kit::EventKind::TimerTick, "时钟1"); }
    int position() { return kit.control(app->splash, "进度条1")->position; }
};

TEST_F(SplashWindow, StartsItsTimerAt6Milliseconds) {
    open();
    EXPECT_EQ(kit.logged("setTimerPeriod"), std::vector<std::string>{"setTimerPeriod(SplashWindow.时钟1, 6)"});
    EXPECT_EQ(kit.window(app->splash)->layout.window.width, 203);
    EXPECT_EQ(kit.window(app->splash)->layout.window.height, 14);
}

TEST_F(SplashWindow, FillsFor100TicksThenOpensThePortalOnce) {
    open();
    for (int i = 0; i < 100; ++i) tick();
    EXPECT_EQ(position(), 100);
    EXPECT_EQ(kit.openCount("MainWindow"), 0);

    int portalsSeen = 0;
    kit.duringModal["MainWindow"] = [&](kit::WindowId main) {
        ++portalsSeen;
        // The timer was stopped before the portal opened.
        EXPECT_EQ(kit.control(app->splash, "时钟1")->period, 0);
        EXPECT_EQ(position(), 100);
        kit.raise(main, kit::EventKind::Clicked, "超级按钮8");  // any input while open
        kit.destroyWindow(main);                                // Esc
    };
    const int code = expectEnd([&] { tick(); });

    EXPECT_EQ(portalsSeen, 1);
    // The interrupted tick resumed and wrote 101; then the program ended in order.
    EXPECT_EQ(position(), 101);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(app->settingsReleased);
    const auto tail = std::vector<std::string>(kit.log.end() - 3, kit.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"modalReturned(MainWindow)", "setProgressPosition(SplashWindow.进度条1, 101)",
                                              "stop()"}));
}

}  // namespace
}  // namespace testing_kit
