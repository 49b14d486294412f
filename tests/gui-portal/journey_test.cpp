#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include "notice_service.h"
#include "portal_fixture.h"
#include "process_tree.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

class Journey : public ShownPortalTest {
protected:
    void clickButton(std::string_view control) {
        auto [x, y] = at(w, control);
        desktop::click(x, y);
    }
    bool waitBrowser(const std::string& address, std::size_t times = 1) {
        return desktop::waitFor([&] {
            auto r = browserRecord();
            return static_cast<std::size_t>(std::count(r.begin(), r.end(), address)) >= times;
        }, 10s);
    }
};

TEST_F(Journey, EveryButtonDoesItsCommand) {
    struct Row {
        std::string_view button;
        const char* caption;
        const char* serverPath;      // the content view shows it
        std::string browserAddress;  // or the browser opens it
    };
    const Row rows[] = {
        {kPublishTaskButton, "发布任务", "/pages/publish", ""},
        {kTakeTaskButton, "接手任务", "/pages/take", ""},
        {kBuySilverButton, "购买碎银", "/pages/buy", ""},
        {kTrackingToolButton, "单号工具", nullptr, page("tool")},
        {kShopAccountsButton, "淘宝小号", nullptr, page("shop")},
        {kTaskHallButton, "返回大厅", "/pages/opener", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        clickButton(row.button);
        if (row.serverPath) {
            EXPECT_TRUE(waitServerSaw(row.serverPath)) << "the content view did not load it";
        } else {
            EXPECT_TRUE(waitBrowser(row.browserAddress)) << "the browser was not asked";
        }
    }
    EXPECT_TRUE(portal->running());
}

TEST_F(Journey, RefreshReloadsThePageReachedByALink) {
    auto [x, y] = at(w, kContentView);
    desktop::click(x, y);
    ASSERT_TRUE(waitServerSaw("/pages/linked")) << "the link in the content view was not followed";
    clickButton(kRefreshButton);
    EXPECT_TRUE(waitServerSaw("/pages/linked", 2)) << "刷新 did not reload the page";
}

TEST_F(Journey, CaptionAndPictureOpenTheirAddresses) {
    auto [cx, cy] = at(w, kTitleLink);
    desktop::click(cx, cy);
    EXPECT_TRUE(waitBrowser(page("title")));
    auto [px, py] = at(w, kChatPicture);
    desktop::click(px, py);
    EXPECT_TRUE(waitBrowser(server.url("/msgrd?v=3&uin=12345&site=qq&menu=yes")));
    std::this_thread::sleep_for(1s);
    auto record = browserRecord();
    EXPECT_EQ(std::count(record.begin(), record.end(), page("title")), 1) << "one press opens the caption's page once";
    // A press that moves drags the window and opens nothing.
    desktop::drag(px, py, px + 40, py + 30);
    auto moved = desktop::window(portal->pid(), "MainWindow");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->x, w.x + 40);
    EXPECT_EQ(browserRecord().size(), record.size());
}

// The interface process draws without GL, so it never maps a GL driver
// (on Mesa, the driver and its compiler are a quarter of its memory); the
// web process, which cannot start without one, and the programs the portal
// starts get the environment as the user left it.
TEST_F(Journey, GlIsLeftToTheWebProcessAndToTheProgramsThePortalStarts) {
    std::ifstream maps("/proc/" + std::to_string(portal->pid()) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
    for (const char* driver : {"_dri.so", "libLLVM", "libEGL_mesa", "libGLX_mesa"}) {
        EXPECT_EQ(mapped.find(driver), std::string::npos) << "the interface process maps " << driver;
    }

    auto [cx, cy] = at(w, kTitleLink);
    desktop::click(cx, cy);
    ASSERT_TRUE(waitBrowser(page("title")));
    std::ifstream browser(temp / "browser.env");
    const std::string browserEnvironment((std::istreambuf_iterator<char>(browser)), {});

    std::string webEnvironment;
    for (const auto& [pid, name] : desktop::descendants(portal->pid())) {
        if (name.rfind("WebKitWebProc", 0) != 0) continue;
        std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
        webEnvironment.assign((std::istreambuf_iterator<char>(environ)), {});
        std::replace(webEnvironment.begin(), webEnvironment.end(), '\0', '\n');
    }
    ASSERT_FALSE(webEnvironment.empty()) << "no web process, or its environment unreadable";
    for (const auto& [who, environment] : {std::pair{"the web process", webEnvironment},
                                           std::pair{"the browser", browserEnvironment}}) {
        for (const char* variable : {"GDK_GL=", "__EGL_VENDOR_LIBRARY_FILENAMES="}) {
            EXPECT_EQ(("\n" + environment).find(std::string("\n") + variable), std::string::npos)
                << who << " was started with " << variable;
        }
    }
}

TEST_F(Journey, APageAskingForANewWindowGetsOurOwn) {
    clickButton(kTaskHallButton);  // 返回大厅 shows the page with window.open
    ASSERT_TRUE(waitServerSaw("/pages/opener"));
    std::this_thread::sleep_for(1s);
    auto [x, y] = at(w, kContentView);
    desktop::click(x, y);
    EXPECT_TRUE(waitServerSaw("/pages/linked")) << "the new window did not load its page";
    EXPECT_TRUE(browserRecord().empty()) << "the user's browser was asked";
}

TEST_F(Journey, ParcelQueryWindowTwiceWithAChangedDocument) {
    clickButton(kParcelQueryButton);
    auto parcel = desktop::waitWindow(portal->pid(), "ParcelQueryWindow", 20s);
    ASSERT_TRUE(parcel) << "the parcel-query window did not open";
    EXPECT_EQ(parcel->width, 575);
    EXPECT_EQ(parcel->height, 437);
    EXPECT_TRUE(waitServerSaw("/pages/parcel1"));
    // While it is open the portal takes no input.
    clickButton(kPublishTaskButton);
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(serverSaw("/pages/publish")) << "the portal answered while the parcel window was open";
    desktop::click(parcel->x + 443 + 50, parcel->y + 39 + 17);  // "下载单号生成器"
    EXPECT_TRUE(waitBrowser(page("gen")));
    desktop::click(parcel->x + 540 + 12, parcel->y + 7 + 12);  // "X"
    EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid(), "ParcelQueryWindow").empty(); }, 10s));

    serveDocument("parcel2");
    clickButton(kParcelQueryButton);
    parcel = desktop::waitWindow(portal->pid(), "ParcelQueryWindow", 20s);
    ASSERT_TRUE(parcel);
    EXPECT_TRUE(waitServerSaw("/pages/parcel2")) << "the second opening did not show the new page";
    EXPECT_EQ(server.requestsFor("/kelpwing/en.txt").size(), 3u);
    desktop::click(parcel->x + 300, parcel->y + 20);  // focus the window itself
    desktop::key("Escape");
    EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid(), "ParcelQueryWindow").empty(); }, 10s))
        << "Esc did not close the parcel window";
    clickButton(kPublishTaskButton);
    EXPECT_TRUE(waitServerSaw("/pages/publish")) << "the portal did not take input again";
}

// Client windows from the bottom of the stack up, as the window manager
// keeps them.
std::vector<long> stackingOrder() {
    std::vector<long> order;
    const std::string list = desktop::capture("xprop -root _NET_CLIENT_LIST_STACKING");
    for (std::size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2)) {
        order.push_back(std::stol(list.substr(at), nullptr, 16));
    }
    return order;
}

// True when window `upper` lies above window `lower` in the stack.
bool above(long upper, long lower) {
    const std::vector<long> order = stackingOrder();
    const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
}

TEST_F(Journey, ATrayClickBringsACoveredPortalToTheFront) {
    // Another program's window over the portal, as the active one.
    desktop::Process cover({"/usr/bin/xmessage", "-geometry", "900x500+" + std::to_string(w.x + 40) + "+" +
                                                         std::to_string(w.y + 60),
                            "another program's window"},
                           homeEnvironment);
    std::vector<desktop::Geometry> covers;
    ASSERT_TRUE(desktop::waitFor([&] { return !(covers = desktop::windowsOfClass("Xmessage")).empty(); }, 10s));
    ASSERT_TRUE(desktop::waitFor([&] { return above(covers[0].id, w.id); }, 10s)) << "the cover is not on top";

    const std::vector<Geometry> icons = desktop::trayIconsOf(portal->pid());
    ASSERT_EQ(icons.size(), 1u);
    desktop::click(icons[0].x + icons[0].width / 2, icons[0].y + icons[0].height / 2);
    EXPECT_TRUE(desktop::waitFor([&] { return above(w.id, covers[0].id); }, 10s))
        << "the tray click left the portal under the other window";
    const auto shown = desktop::window(portal->pid(), "MainWindow");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->x, (desktop::screenWidth() - 998) / 2) << "not centred";
}

TEST_F(Journey, ASecondStartBringsTheHiddenPortalBack) {
    clickRoundButton();
    ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button did not hide the portal";

    desktop::Process* second = start();
    ASSERT_TRUE(desktop::waitFor([&] { return !desktop::windowsNamed("提示：").empty(); }, 30s))
        << "the second copy did not say why it ends";
    EXPECT_FALSE(portalShown()) << "the portal came before the notice was answered";
    desktop::key("Return");
    EXPECT_EQ(second->waitExit(), 0);
    auto shown = desktop::waitWindow(portal->pid(), "MainWindow", 10s);
    ASSERT_TRUE(shown) << "the running portal did not come back";
    EXPECT_EQ(shown->x, (desktop::screenWidth() - 998) / 2);
    EXPECT_EQ(shown->y, (desktop::screenHeight() - 636) / 2);
    EXPECT_EQ(desktop::trayIcons().size(), 1u);
}

TEST_F(Journey, AnInstallersRequestEndsTheRunningPortalInOrder) {
    // What an installer runs before it replaces the program: whether a copy
    // runs from this folder (0: one does), then the request to end, after
    // which the copy has ended as "退出" ends it and the request ends with 0.
    const std::string program = (temp / "bin" / "lanque-portal").string();
    EXPECT_EQ(desktop::Process({program, "--running"}, homeEnvironment).waitExit(), 0);
    desktop::Process request({program, "--end-running"}, homeEnvironment);
    EXPECT_EQ(request.waitExit(), 0);
    EXPECT_EQ(portal->waitExit(), 0) << "the running portal did not end";
    EXPECT_TRUE(desktop::waitFor([] { return desktop::trayIcons().empty(); }, 5s)) << "the icon stayed behind";

    desktop::Process again({program, "--end-running"}, homeEnvironment);
    EXPECT_EQ(again.waitExit(), 0) << "with no copy running there is nothing to wait for";
    EXPECT_EQ(desktop::Process({program, "--running"}, homeEnvironment).waitExit(), 1);
}

TEST_F(Journey, HideToTrayShowAgainAndExitFromTheMenu) {
    clickRoundButton();
    ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button did not hide the portal";
    auto icons = desktop::trayIcons();
    ASSERT_EQ(icons.size(), 1u) << "expected exactly one tray icon";
    const Geometry icon = icons[0];

    desktop::click(icon.x + icon.width / 2, icon.y + icon.height / 2);
    auto shown = desktop::waitWindow(portal->pid(), "MainWindow", 10s);
    ASSERT_TRUE(shown) << "a tray click did not bring the portal back";
    EXPECT_EQ(shown->x, (desktop::screenWidth() - 998) / 2);
    EXPECT_EQ(shown->y, (desktop::screenHeight() - 636) / 2);
    EXPECT_EQ(desktop::trayIcons().size(), 1u);

    desktop::click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3);
    std::this_thread::sleep_for(1s);
    // The popup is the process's one window that hangs just left of and below the pointer.
    std::vector<Geometry> popup;
    for (const Geometry& g : desktop::windows(portal->pid())) {
        const int pointerX = icon.x + icon.width / 2, pointerY = icon.y + icon.height / 2;
        if (std::abs(g.x + g.width - (pointerX - 5)) <= 2 && std::abs(g.y - (pointerY - 5)) <= 2) popup.push_back(g);
    }
    ASSERT_EQ(popup.size(), 1u) << "the tray menu did not show right-aligned at the pointer's x - 5, y - 5";
    // One item only ("退出"): the menu is a single row high.
    EXPECT_LT(popup[0].height, 40);
    desktop::click(popup[0].x + popup[0].width / 2, popup[0].y + popup[0].height / 2);
    EXPECT_EQ(portal->waitExit(), 0);
    EXPECT_TRUE(desktop::waitFor([] { return desktop::trayIcons().empty(); }, 5s)) << "the icon stayed behind";
}

TEST_F(Journey, OnlyTheFirstHideOfARunNotifies) {
    NoticeService service;
    ASSERT_TRUE(service.serving()) << "the test's notification service did not get its name on the session bus";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("hide " + std::to_string(i + 1));
        clickRoundButton();
        ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button did not hide the portal";
        const auto icons = desktop::trayIcons();
        ASSERT_EQ(icons.size(), 1u);
        desktop::click(icons[0].x + icons[0].width / 2, icons[0].y + icons[0].height / 2);
        ASSERT_TRUE(desktop::waitWindow(portal->pid(), "MainWindow", 10s)) << "a tray click did not bring it back";
    }
    EXPECT_TRUE(desktop::waitFor([&] { return !service.noticesFrom(portal->pid()).empty(); }, 10s));
    std::this_thread::sleep_for(1s);  // a second one would have come by now
    const auto notices = service.noticesFrom(portal->pid());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, "岚鹊淘宝互刷软件");
    EXPECT_EQ(notices[0].body, "程序仍在运行。单击通知区域中的图标可重新打开窗口。");
}

}  // namespace
}  // namespace portal_test
