#include "app_fixture.h"
#include "windows/main_window.h"

namespace testing_kit {
namespace {

using settings::RemoteSettings;

struct Case {
    const char* control;
    kit::EventKind event;
    std::string RemoteSettings::*field;  // set to "http://field/value" first, unless null
    std::string value;
    std::vector<std::string> expected;
};

class MainCommands : public AppTest {};

TEST_F(MainCommands, EachControlDoesItsCommand) {
    const std::string chat = "http://chat.test/msgrd?v=3&uin=12345&site=qq&menu=yes";
    const std::vector<Case> cases = {
        {"超级按钮1", kit::EventKind::Clicked, &RemoteSettings::publishTaskPage, "http://p/1",
         {"navigate(MainWindow.超文本浏览框2, http://p/1)", "focusWebView(MainWindow.超文本浏览框2)"}},
        {"超级按钮2", kit::EventKind::Clicked, &RemoteSettings::takeTaskPage, "http://p/2",
         {"navigate(MainWindow.超文本浏览框2, http://p/2)", "focusWebView(MainWindow.超文本浏览框2)"}},
        {"超级按钮3", kit::EventKind::Clicked, &RemoteSettings::buySilverPage, "http://p/3",
         {"navigate(MainWindow.超文本浏览框2, http://p/3)", "focusWebView(MainWindow.超文本浏览框2)"}},
        {"超级按钮4", kit::EventKind::Clicked, &RemoteSettings::trackingToolLink, "https://p/4",
         {"openInBrowser(https://p/4)"}},
        {"超级按钮6", kit::EventKind::Clicked, &RemoteSettings::shopAccountsLink, "HTTP://p/6",
         {"openInBrowser(HTTP://p/6)"}},
        {"超级按钮7", kit::EventKind::Clicked, &RemoteSettings::taskHallPage, "http://p/7",
         {"navigate(MainWindow.超文本浏览框2, http://p/7)", "focusWebView(MainWindow.超文本浏览框2)"}},
        {"超级按钮8", kit::EventKind::Clicked, nullptr, "", {"refresh(MainWindow.超文本浏览框2)", "focusWebView(MainWindow.超文本浏览框2)"}},
        {"透明标签2", kit::EventKind::LeftPressed, &RemoteSettings::titleLink, "http://p/title",
         {"openInBrowser(http://p/title)"}},
        {"透明标签2", kit::EventKind::LeftReleased, &RemoteSettings::titleLink, "http://p/title", {}},
        {"图片框2", kit::EventKind::LeftReleased, nullptr, "", {"openInBrowser(" + chat + ")"}},
        {"图片框2", kit::EventKind::LeftPressed, nullptr, "", {}},
        // Empty fields: navigation goes to the empty address, the browser is not asked.
        {"超级按钮1", kit::EventKind::Clicked, &RemoteSettings::publishTaskPage, "",
         {"navigate(MainWindow.超文本浏览框2, )", "focusWebView(MainWindow.超文本浏览框2)"}},
        {"超级按钮4", kit::EventKind::Clicked, &RemoteSettings::trackingToolLink, "", {}},
        {"透明标签2", kit::EventKind::LeftPressed, &RemoteSettings::titleLink, "", {}},
        // Only web addresses leave the program.
        {"超级按钮6", kit::EventKind::Clicked, &RemoteSettings::shopAccountsLink, "file:///etc/passwd", {}},
        {"超级按钮4", kit::EventKind::Clicked, &RemoteSettings::trackingToolLink, "javascript:alert(1)", {}},
    };
    const kit::WindowId main = openMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.value);
        if (c.field) app->settings.*c.field = c.value;
        kit.log.clear();
        kit.raise(main, c.event, c.control);
        EXPECT_EQ(kit.log, c.expected);
    }
}

TEST_F(MainCommands, ReadTheFieldWhenTheyRun) {
    serveDocument(gbk("单号生成器[http://gen/1]单号生成器\n快递查询网址[http://parcel/1]快递查询网址"));
    const kit::WindowId main = openMain();
    kit.raise(main, kit::EventKind::Clicked, "超级按钮1");
    app->settings.publishTaskPage = "http://later/publish";
    kit.raise(main, kit::EventKind::Clicked, "超级按钮1");
    EXPECT_EQ(kit.logged("navigate(MainWindow.超文本浏览框2"),
              (std::vector<std::string>{"navigate(MainWindow.超文本浏览框2, )",
                                        "navigate(MainWindow.超文本浏览框2, )",
                                        "navigate(MainWindow.超文本浏览框2, http://later/publish)"}));
}

TEST_F(MainCommands, ParcelQueryOpensItsWindowModally) {
    const kit::WindowId main = openMain();
    kit.log.clear();
    kit.raise(main, kit::EventKind::Clicked, "超级按钮5");
    EXPECT_EQ(kit.logged("openWindow"), std::vector<std::string>{"openWindow(ParcelQueryWindow, modal)"});
    EXPECT_EQ(kit.openCount("ParcelQueryWindow"), 1);
}

}  // namespace
}  // namespace testing_kit
