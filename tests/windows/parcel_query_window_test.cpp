#include "app_fixture.h"
#include "windows/parcel_query_window.h"

namespace testing_kit {
namespace {

class ParcelQueryWindow : public AppTest {
protected:
    kit::WindowId open() {
        windows::openParcelQueryWindow(*app);
        return kit.find("ParcelQueryWindow");
    }
};

TEST_F(ParcelQueryWindow, EachOpeningDownloadsAgainAndShowsTheLatestPage) {
    serveDocument(gbk("快递查询网址[http://parcel/1]快递查询网址 单号生成器[http://gen/1]单号生成器"));
    kit::WindowId w = open();
    EXPECT_EQ(kit.log, (std::vector<std::string>{"openWindow(ParcelQueryWindow, modal)",
                                                 "navigate(ParcelQueryWindow.超文本浏览框1, http://parcel/1)",
                                                 "applyRoundCorners(ParcelQueryWindow, 15, 15)",
                                                 "shown(ParcelQueryWindow)", "modalReturned(ParcelQueryWindow)"}));
    kit.raise(w, kit::EventKind::Clicked, "超级按钮2");  // "X"
    EXPECT_EQ(kit.openCount("ParcelQueryWindow"), 0);

    serveDocument(gbk("快递查询网址[http://parcel/2]快递查询网址 单号生成器[http://gen/2]单号生成器"));
    kit.log.clear();
    w = open();
    EXPECT_EQ(kit.logged("navigate"), std::vector<std::string>{"navigate(ParcelQueryWindow.超文本浏览框1, http://parcel/2)"});
    kit.raise(w, kit::EventKind::Clicked, "超级按钮1");
    EXPECT_EQ(kit.logged("openInBrowser"), std::vector<std::string>{"openInBrowser(http://gen/2)"});
    EXPECT_EQ(requests, (std::vector<std::string>{settingsAddress(), settingsAddress()}));
}

TEST_F(ParcelQueryWindow, AFailedDownloadEmptiesOnlyItsTwoFields) {
    app->settings.homePage = "http://home/";
    app->settings.parcelQueryPage = "http://parcel/old";
    app->settings.generatorLink = "http://gen/old";
    const kit::WindowId w = open();
    EXPECT_EQ(app->settings.parcelQueryPage, "");
    EXPECT_EQ(app->settings.generatorLink, "");
    EXPECT_EQ(app->settings.homePage, "http://home/");
    kit.log.clear();
    kit.raise(w, kit::EventKind::Clicked, "超级按钮1");
    EXPECT_TRUE(kit.log.empty());
}

TEST_F(ParcelQueryWindow, OpeningItAgainWhileOpenOnlyBringsItForward) {
    const kit::WindowId first = open();
    const kit::WindowId second = open();
    EXPECT_EQ(first, second);
    EXPECT_EQ(kit.openCount("ParcelQueryWindow"), 1);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ParcelQueryWindow, LayoutMatchesTheDesignTable) {
    const kit::WindowLayout layout = windows::parcelQueryWindowLayout();
    EXPECT_EQ(layout.window.title, "快件查询");
    EXPECT_EQ(layout.window.width, 575);
    EXPECT_EQ(layout.window.height, 437);
    EXPECT_EQ(layout.window.background, 0x00476684u);
    ASSERT_EQ(layout.controls.size(), 6u);
    EXPECT_EQ(layout.controls[3].background, 0x00466584u);
    // The page reaches below the bottom edge, under 标签1.
    EXPECT_GT(layout.controls[5].top + layout.controls[5].height, layout.window.height);
}

}  // namespace
}  // namespace testing_kit
