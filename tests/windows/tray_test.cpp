#include "app_fixture.h"

namespace testing_kit {
namespace {

class Tray : public AppTest {
protected:
    void SetUp() override {
        main = openMain();
        kit.log.clear();
    }
    void tray(int operation) { kit.raise(main, kit::EventKind::Tray, "", operation); }
    kit::WindowId main = 0;
};

TEST_F(Tray, RoundButtonMinimisesThenHides) {
    kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
    const std::string icon = kit.logged("setTrayIcon").at(0);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"setWindowState(MainWindow, 2)", icon, "setVisible(MainWindow, false)"}));
    EXPECT_EQ(kit.trayIconCount(), 1);
}

TEST_F(Tray, EventsByOperationType) {
    struct Row {
        std::vector<int> operations;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {{1}, {"setVisible(MainWindow, true)", "setWindowState(MainWindow, 1)"}},
        {{2}, {"setVisible(MainWindow, true)", "setWindowState(MainWindow, 2)"}},
        {{3}, {"popupTrayMenu(MainWindow, 文件)"}},
        // A double-click arrives as 1, 2, 1 and so ends restored and centred.
        {{1, 2, 1},
         {"setVisible(MainWindow, true)", "setWindowState(MainWindow, 1)", "setVisible(MainWindow, true)",
          "setWindowState(MainWindow, 2)", "setVisible(MainWindow, true)", "setWindowState(MainWindow, 1)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.operations));
        kit.log.clear();
        for (int op : row.operations) tray(op);
        EXPECT_EQ(kit.log, row.expected);
    }
    EXPECT_EQ(kit.window(main)->state, 0);
}

TEST_F(Tray, HidingAndShowingNeverAddsASecondIcon) {
    for (int i = 0; i < 5; ++i) {
        kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
        tray(1);
    }
    EXPECT_EQ(kit.trayIconCount(), 1);
    EXPECT_TRUE(kit.window(main)->visible);
}

TEST_F(Tray, ExitRemovesTheIconBeforeTheEnd) {
    tray(3);
    const int code = expectEnd([&] { kit.raise(main, kit::EventKind::MenuSelected, "退出"); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"popupTrayMenu(MainWindow, 文件)", "removeTrayIcon(MainWindow)",
                                                 "stop()"}));
    EXPECT_EQ(kit.trayIconCount(), 0);
    EXPECT_TRUE(app->settingsReleased);
}

TEST_F(Tray, WorksWhileTheParcelWindowIsOpen) {
    kit.duringModal["ParcelQueryWindow"] = [&](kit::WindowId) {
        tray(1);
        const int code = expectEnd([&] { kit.raise(main, kit::EventKind::MenuSelected, "退出"); });
        EXPECT_EQ(code, 0);
    };
    kit.raise(main, kit::EventKind::Clicked, "超级按钮5");
    EXPECT_EQ(kit.logged("setWindowState"), std::vector<std::string>{"setWindowState(MainWindow, 1)"});
    EXPECT_EQ(kit.logged("removeTrayIcon"), std::vector<std::string>{"removeTrayIcon(MainWindow)"});
}

TEST_F(Tray, WithoutATrayTheRoundButtonOnlyMinimises) {
    kit.trayHost = false;
    kit.raise(main, kit::EventKind::Clicked, "超级按钮9");
    EXPECT_EQ(kit.log, std::vector<std::string>{"setWindowState(MainWindow, 2)"});
    EXPECT_TRUE(kit.window(main)->visible);
}

}  // namespace
}  // namespace testing_kit
