#include "app_fixture.h"

#include <algorithm>

namespace testing_kit {
namespace {

class Tray : public AppTest {
protected:
    void SetUp() override {
        main = openMain();
        kit.log.clear();
    }
    void tray(kit::TrayEvent event) { kit.raise(main, kit::EventKind::Tray, "", event); }
    kit::WindowId main = 0;
};

const std::string kNotice =
    "showTrayNotice(MainWindow, " + gbk("岚鹊淘宝互刷软件") + ", " + gbk("程序仍在运行。单击通知区域中的图标可重新打开窗口。") + ")";

TEST_F(Tray, RoundButtonMinimisesThenHides) {
    kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
    const std::string icon = kit.logged("setTrayIcon").at(0);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"setWindowState(MainWindow, Minimised)", icon, "setVisible(MainWindow, false)",
                                                 kNotice}));
    EXPECT_EQ(kit.trayIconCount(), 1);
}

TEST_F(Tray, OnlyTheFirstHideOfARunSaysThatThePortalStillRuns) {
    for (int i = 0; i < 3; ++i) {
        kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
        tray(kit::TrayEvent::LeftRelease);
    }
    EXPECT_EQ(kit.logged("showTrayNotice"), std::vector<std::string>{kNotice});
    // The notice follows the hide, so it points at an icon the user can use.
    const auto at = std::find(kit.log.begin(), kit.log.end(), kNotice);
    ASSERT_NE(at, kit.log.begin());
    EXPECT_EQ(*(at - 1), "setVisible(MainWindow, false)");
}

TEST_F(Tray, EventsByOperationType) {
    struct Row {
        std::vector<kit::TrayEvent> events;
        std::vector<std::string> expected;
    };
    constexpr auto Left = kit::TrayEvent::LeftRelease, Double = kit::TrayEvent::LeftDoubleClick,
                   Right = kit::TrayEvent::RightRelease;
    const std::vector<Row> rows = {
        {{Left}, {"setVisible(MainWindow, true)", "setWindowState(MainWindow, Centre)"}},
        {{Double}, {"setVisible(MainWindow, true)", "setWindowState(MainWindow, Minimised)"}},
        {{Right}, {"popupTrayMenu(MainWindow, 文件)"}},
        // A double-click arrives as release, double-click, release and so
        // ends restored and centred.
        {{Left, Double, Left},
         {"setVisible(MainWindow, true)", "setWindowState(MainWindow, Centre)", "setVisible(MainWindow, true)",
          "setWindowState(MainWindow, Minimised)", "setVisible(MainWindow, true)", "setWindowState(MainWindow, Centre)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.back());
        kit.log.clear();
        for (kit::TrayEvent event : row.events) tray(event);
        EXPECT_EQ(kit.log, row.expected);
    }
    EXPECT_EQ(kit.window(main)->state, kit::WindowState::Normal);
}

TEST_F(Tray, HidingAndShowingNeverAddsASecondIcon) {
    for (int i = 0; i < 5; ++i) {
        kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
        tray(kit::TrayEvent::LeftRelease);
    }
    EXPECT_EQ(kit.trayIconCount(), 1);
    EXPECT_TRUE(kit.window(main)->visible);
}

TEST_F(Tray, ExitRemovesTheIconBeforeTheEnd) {
    tray(kit::TrayEvent::RightRelease);
    const int code = expectEnd([&] { kit.raise(main, kit::EventKind::MenuSelected, "退出"); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"popupTrayMenu(MainWindow, 文件)", "removeTrayIcon(MainWindow)",
                                                 "stop()"}));
    EXPECT_EQ(kit.trayIconCount(), 0);
    EXPECT_TRUE(app->settingsReleased);
}

TEST_F(Tray, WorksWhileTheParcelWindowIsOpen) {
    kit.duringModal["ParcelQueryWindow"] = [&](kit::WindowId) {
        tray(kit::TrayEvent::LeftRelease);
        const int code = expectEnd([&] { kit.raise(main, kit::EventKind::MenuSelected, "退出"); });
        EXPECT_EQ(code, 0);
    };
    kit.raise(main, kit::EventKind::Clicked, "超级按钮5");
    EXPECT_EQ(kit.logged("setWindowState"), std::vector<std::string>{"setWindowState(MainWindow, Centre)"});
    EXPECT_EQ(kit.logged("removeTrayIcon"), std::vector<std::string>{"removeTrayIcon(MainWindow)"});
}

TEST_F(Tray, WithoutATrayTheRoundButtonOnlyMinimises) {
    kit.trayHost = false;
    kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
    EXPECT_EQ(kit.log, std::vector<std::string>{"setWindowState(MainWindow, Minimised)"});
    EXPECT_TRUE(kit.window(main)->visible);
    // Nor a notice; the first hide to a tray that comes later still has it.
    kit.trayHost = true;
    kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
    EXPECT_EQ(kit.logged("showTrayNotice"), std::vector<std::string>{kNotice});
}

}  // namespace
}  // namespace testing_kit
