#include <filesystem>

#include "app_fixture.h"
#include "environment.h"
#include "resources/resources.h"
#include "program/desktop_shortcut.h"
#include "program/instance_lock.h"
#include "windows/main_window.h"

namespace testing_kit {
namespace {

const std::string kFullDocument = gbk(
    "标题3网址[http://t/title]标题3网址\n广告网址[http://t/ad]广告网址\n公告网址[http://t/notice]公告网址\n"
    "标题公告[http://t/headline]标题公告\n任务大厅[http://t/hall]任务大厅\n发布任务[http://t/publish]发布任务\n"
    "接手任务[http://t/take]接手任务\n购买碎银[http://t/buy]购买碎银\n单号工具[http://t/tool]单号工具\n"
    "淘宝小号[http://t/shop]淘宝小号\n标题文字1[岚鹊任务平台]标题文字1\n标题文字3[联系客服]标题文字3\n"
    "网页网址[http://t/home]网页网址\n快递查询网址[http://t/parcel]快递查询网址\n单号生成器[http://t/gen]单号生成器\n");

struct Case {
    const char* name;
    std::optional<std::string> document;  // nullopt: server down
    std::optional<std::string> picture;
    bool lockHeld;
    std::vector<std::string> expected;
};

std::string tray() {
    return "setTrayIcon(MainWindow, " + std::to_string(resources::builtin("program.ico").size()) + " bytes)";
}

class MainWindowCreated : public AppTest {};

TEST_F(MainWindowCreated, RunsTheLoadingStepsInOrder) {
    const std::vector<std::string> tail = {"setVisible(SplashWindow, false)", "setBorder(MainWindow, None)",
                                           "applyRoundCorners(MainWindow, 15, 15)", tray(), "shown(MainWindow)",
                                           "modalReturned(MainWindow)"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<Case> cases = {
        {"full document", kFullDocument, std::string("GIF89a-picture"), false,
         with({"setPicture(MainWindow.图片框2, 14 bytes)", "navigate(MainWindow.超文本浏览框1, http://t/ad)",
               "navigate(MainWindow.超文本浏览框3, http://t/notice)",
               "navigate(MainWindow.超文本浏览框4, http://t/headline)",
               "setText(MainWindow.透明标签1, " + gbk("岚鹊任务平台") + ")",
               "setText(MainWindow.透明标签2, " + gbk("联系客服") + ")",
               "navigate(MainWindow.超文本浏览框2, http://t/home)"})},
        {"server down", std::nullopt, std::nullopt, false,
         with({"setPicture(MainWindow.图片框2, 0 bytes)", "navigate(MainWindow.超文本浏览框1, )",
               "navigate(MainWindow.超文本浏览框3, )", "navigate(MainWindow.超文本浏览框4, )",
               "setText(MainWindow.透明标签1, )", "setText(MainWindow.透明标签2, )",
               "navigate(MainWindow.超文本浏览框2, )"})},
        {"only the home page", gbk("网页网址[http://t/only]网页网址"), std::nullopt, false,
         with({"setPicture(MainWindow.图片框2, 0 bytes)", "navigate(MainWindow.超文本浏览框1, )",
               "navigate(MainWindow.超文本浏览框3, )", "navigate(MainWindow.超文本浏览框4, )",
               "setText(MainWindow.透明标签1, )", "setText(MainWindow.透明标签2, )",
               "navigate(MainWindow.超文本浏览框2, http://t/only)"})},
        {"another copy holds the lock", kFullDocument, std::nullopt, true,
         {"setPicture(MainWindow.图片框2, 0 bytes)", "navigate(MainWindow.超文本浏览框1, http://t/ad)",
          "navigate(MainWindow.超文本浏览框3, http://t/notice)",
          "navigate(MainWindow.超文本浏览框4, http://t/headline)",
          "setText(MainWindow.透明标签1, " + gbk("岚鹊任务平台") + ")",
          "setText(MainWindow.透明标签2, " + gbk("联系客服") + ")",
          "navigate(MainWindow.超文本浏览框2, http://t/home)", "setVisible(SplashWindow, false)",
          "setBorder(MainWindow, None)", "showMessage(" + gbk("有一个程序在运行啦！") + ", " + gbk("提示：") + ")",
          "stop()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        network.clear();
        requests.clear();
        kit.log.clear();
        kit.stopped = false;
        app->ending = false;
        app->settings = {};
        app->lock.release();
        std::filesystem::remove(temp / "Desktop" / utf8Path(program::shortcutFileName()));
        if (c.document) serveDocument(*c.document);
        if (c.picture) serve(windows::consultationPictureAddress(), *c.picture);
        program::InstanceLock other;
        if (c.lockHeld) {
            ASSERT_EQ(other.acquire((temp / "binlanque-portal").string()), program::InstanceLock::Result::Held);
        }

        const int code = expectEnd([&] { openMain(); });

        std::vector<std::string> log = kit.log;
        log.erase(log.begin(), log.begin() + 3);  // the splash stand-in shown, the portal opened
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(requests, (std::vector<std::string>{settingsAddress(), windows::consultationPictureAddress()}));
        EXPECT_EQ(code, c.lockHeld ? 0 : -999);
        EXPECT_EQ(std::filesystem::exists(temp / "Desktop" / utf8Path(program::shortcutFileName())), !c.lockHeld);
        // Tear the stand-in windows down for the next row.
        for (const char* name : {"MainWindow", "SplashWindow"}) kit.destroyWindow(kit.find(name));
    }
}

TEST_F(MainWindowCreated, KeepsEveryFieldOfTheDocument) {
    serveDocument(kFullDocument);
    openMain();
    const settings::RemoteSettings& s = app->settings;
    EXPECT_EQ(s.titleLink, "http://t/title");
    EXPECT_EQ(s.advertPage, "http://t/ad");
    EXPECT_EQ(s.noticePage, "http://t/notice");
    EXPECT_EQ(s.headlinePage, "http://t/headline");
    EXPECT_EQ(s.taskHallPage, "http://t/hall");
    EXPECT_EQ(s.publishTaskPage, "http://t/publish");
    EXPECT_EQ(s.takeTaskPage, "http://t/take");
    EXPECT_EQ(s.buySilverPage, "http://t/buy");
    EXPECT_EQ(s.trackingToolLink, "http://t/tool");
    EXPECT_EQ(s.shopAccountsLink, "http://t/shop");
    EXPECT_EQ(s.homePage, "http://t/home");
    // The parcel-query window reads its two keys itself.
    EXPECT_EQ(s.parcelQueryPage, "");
    EXPECT_EQ(s.generatorLink, "");
}

TEST(MainWindowLayout, MatchesTheDesignTable) {
    lanque::test::setVariable("LANQUE_SETTINGS_HOST", "settings.test");
    lanque::test::setVariable("LANQUE_VENDOR2_HOST", "vendor.test");
    const kit::WindowLayout layout = windows::mainWindowLayout();
    EXPECT_EQ(layout.window.width, 998);
    EXPECT_EQ(layout.window.height, 636);
    EXPECT_EQ(layout.window.background, 0x00476584u);
    ASSERT_EQ(layout.controls.size(), 23u);
    const char* order[] = {"图片框2", "超级按钮9", "标签6", "超级按钮1", "标签5", "透明标签2", "标签4", "标签2",
                           "超级按钮8", "超级按钮7", "超级按钮6", "超级按钮5", "超级按钮4", "超级按钮3", "超级按钮2",
                           "透明标签1", "超文本浏览框3", "超文本浏览框2", "超文本浏览框1", "图片框1", "标签1",
                           "超文本浏览框4", "标签3"};
    for (std::size_t i = 0; i < 23; ++i) EXPECT_EQ(layout.controls[i].name, order[i]) << "row " << i + 1;
    // "发布任务" is k = 0, "刷新" k = 7.
    EXPECT_EQ(layout.controls[3].left, 281);
    EXPECT_EQ(layout.controls[8].left, 281 + 66 * 7);
    EXPECT_EQ(layout.controls[16].initialAddress, "http://vendor.test/pingtairuanjian/you2.html");
    EXPECT_EQ(layout.controls[18].initialAddress, "http://settings.test/ad.html");
    EXPECT_TRUE(layout.controls[21].disabled);
}

}  // namespace
}  // namespace testing_kit
