// The windows wait for their downloads without stopping the program: an end
// asked for meanwhile (a close, the tray's "退出") ends it at once with 0, and
// nothing of the loading that would have followed runs.
#include "app_fixture.h"
#include "windows/parcel_query_window.h"

namespace testing_kit {
namespace {

enum class Asker { Close, TrayExit };

struct Case {
    const char* name;
    bool parcel;  // the parcel window's download, else the portal's start
    int endAt;    // during the n-th wait (1: the document, 2: the picture)
    Asker asker;
    std::vector<std::string> log;  // from the opening on
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DownloadWait : public AppTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DownloadWait, AnEndAskedForMeanwhileEndsTheProgramAtOnce) {
    const Case& c = GetParam();
    const kit::WindowId main = c.parcel ? openMain() : 0;
    kit.log.clear();
    const int waitsBefore = kit.waits;
    kit.duringWait = [&] {
        if (kit.waits - waitsBefore != c.endAt) return;
        if (c.asker == Asker::Close) kit.endDuringWait = true;
        else kit.raise(main, kit::EventKind::MenuSelected, "退出");
    };
    const int code = expectEnd([&] {
        if (c.parcel) windows::openParcelQueryWindow(*app);
        else openMain();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kit.waits - waitsBefore, c.endAt) << "no wait after the end";
    EXPECT_EQ(kit.log, c.log);
    EXPECT_TRUE(app->settingsReleased);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DownloadWait,
    ::testing::Values(
        Case{"start_document_close", false, 1, Asker::Close,
             {"openWindow(SplashWindow)", "shown(SplashWindow)", "openWindow(MainWindow, modal)", "stop()"}},
        Case{"start_picture_close", false, 2, Asker::Close,
             {"openWindow(SplashWindow)", "shown(SplashWindow)", "openWindow(MainWindow, modal)", "stop()"}},
        Case{"parcel_document_close", true, 1, Asker::Close, {"openWindow(ParcelQueryWindow, modal)", "stop()"}},
        Case{"parcel_document_tray_exit", true, 1, Asker::TrayExit,
             {"openWindow(ParcelQueryWindow, modal)", "removeTrayIcon(MainWindow)", "stop()"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_kit
