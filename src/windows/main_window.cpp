#include "windows/main_window.h"

#include <algorithm>

#include "base/startup_trace.h"
#include "base/text.h"
#include "resources/resources.h"
#include "settings/document.h"
#include "settings/hosts.h"
#include "program/app.h"
#include "program/tray.h"
#include "windows/main_commands.h"

namespace windows {

using kit::ControlKind;
using kit::Cursor;
using namespace main_controls;

namespace {

constexpr kit::Colour kBrown = kit::rgb(132, 101, 71);
constexpr kit::Colour kLightGrey = kit::rgb(236, 236, 236);
constexpr kit::Colour kWhite = kit::rgb(255, 255, 255);
constexpr kit::Font kCaptionFont{.face = "微软雅黑", .pixelHeight = 16, .weight = 700};

// The position comes from the name's place in kTaskButtons, not from the order of rows in the
// layout. The first button starts at 281 and the eighth, index 7, at 281 + 66 * 7 = 743, ending at
// 807. With a width of 64 this leaves 2 pixels between neighbours. A name outside the array would
// get index 8 and land to the right of the row.
kit::ControlRecord commandButton(std::string_view name) {
    // The eight task buttons stand in one row, 66 pixels apart.
    const auto index = std::ranges::find(kTaskButtons, name) - std::ranges::begin(kTaskButtons);
    return {.kind = ControlKind::Button, .name = name, .left = 281 + 66 * static_cast<int>(index), .top = 138, .width = 64,
            .height = 28, .tabStop = true, .text = commandCaption(name), .buttonStyle = kit::ButtonStyle::Raised};
}

// The text is a placeholder: onCreated replaces it for both captions once the settings have been
// read.
kit::ControlRecord caption(std::string_view name, int left, int width, Cursor cursor) {
    return {.kind = ControlKind::TransparentLabel, .name = name, .left = left, .top = 9, .width = width,
            .height = 32, .cursor = cursor, .text = "透明标签", .textColour = kWhite, .font = kCaptionFont,
            .hAlign = kit::HAlign::Left, .vAlign = kit::VAlign::Centre};
}

kit::ControlRecord bar(std::string_view name, int left, int top, int width, int height, kit::Colour colour) {
    return {.kind = ControlKind::Label, .name = name, .left = left, .top = top, .width = width,
            .height = height, .background = colour};
}

kit::ControlRecord webView(std::string_view name, int left, int top, int width, int height,
                           std::string initialAddress) {
    return {.kind = ControlKind::WebView, .name = name, .left = left, .top = top, .width = width,
            .height = height, .tabStop = true, .initialAddress = std::move(initialAddress)};
}

}  // namespace

kit::WindowLayout mainWindowLayout() {
    kit::ControlRecord contentView =
        webView(kContentView, 8, 177, 982, 440, settings::searchPage());
    contentView.cursor = Cursor::Hand;
    kit::ControlRecord headlineView = webView(kHeadlineView, 8, 139, 336, 28, "");
    headlineView.disabled = true;

    return {
        .window = {.name = "MainWindow", .left = 50, .top = 50, .width = 998, .height = 636, .border = kit::Border::FixedDialog,
                   .title = "", .controlBox = false, .minimiseBox = false, .maximiseBox = false,
                   .background = kBrown, .startPosition = kit::StartPosition::Centred, .movable = true, .dragAnywhere = true,
                   .escCloses = true, .showInTaskbar = true, .pagesKeepEsc = true},
        // Stacking order: the first row is on top.
        .controls = {
            {.kind = ControlKind::PictureBox, .name = kChatPicture, .left = 510, .top = 10, .width = 83, .height = 30,
             .cursor = Cursor::Hand, .background = kit::kSystemDefault, .displayMode = 0, .animate = true,
             .accessibleName = "在线客服"},
            {.kind = ControlKind::Button, .name = kHideButton, .left = 941, .top = -38, .width = 56, .height = 79,
             .tabStop = true, .cursor = Cursor::Hand, .picture = "minimise.gif", .buttonStyle = kit::ButtonStyle::Flat,
             .accessibleName = "隐藏到托盘"},
            bar(kLeftEdge, 8, 48, 2, 800, kBrown),
            commandButton(kPublishTaskButton),
            bar(kHeadlineStrip, 9, 136, 336, 8, kLightGrey),
            caption(kTitleLink, 861, 80, Cursor::Hand),
            bar(kNoticeEdge, 810, 48, 6, 120, kBrown),
            bar(kRightEdge, 987, 48, 18, 800, kBrown),
            commandButton(kRefreshButton),
            commandButton(kTaskHallButton),
            commandButton(kShopAccountsButton),
            commandButton(kParcelQueryButton),
            commandButton(kTrackingToolButton),
            commandButton(kBuySilverButton),
            commandButton(kTakeTaskButton),
            caption(kTitleCaption, 64, 448, Cursor::Arrow),
            webView(kNoticeView, 816, 48, 300, 120,
                    "http://" + settings::vendor2Host() + "/pingtairuanjian/you2.html"),
            contentView,
            webView(kAdView, 8, 48, 824, 88, "http://" + settings::settingsHost() + "/ad.html"),
            {.kind = ControlKind::PictureBox, .name = kLogo, .left = 5, .top = 2, .width = 48, .height = 44,
             .background = kit::kSystemDefault, .picture = "logo.jpg", .displayMode = 0, .animate = true},
            {.kind = ControlKind::Label, .name = kBanner, .left = 0, .top = 0, .width = 1000, .height = 48,
             .background = kit::kSystemDefault, .picture = "banner.jpg"},
            headlineView,
            bar(kCommandStrip, 8, 136, 803, 32, kLightGrey),
        },
        .menu = {{.caption = "文件", .level = 0, .hidden = true}, {.caption = "退出", .level = 1}},
    };
}

std::string consultationPictureAddress() {
    return "http://" + settings::settingsHost() + "/kelpwing/counseling_style_52.gif";
}

// Used by the chat picture's command. It is put together on each call, so nothing has to be loaded
// first.
std::string supportChatAddress() {
    return "http://" + settings::chatHost() + "/msgrd?v=3&uin=" + settings::supportUin() +
           "&site=qq&menu=yes";
}

namespace {

void onCreated(program::App& app, const kit::Event& e) {
    kit::Kit& k = app.kit;
    settings::RemoteSettings& s = app.settings;
    const kit::WindowId w = e.window;
    app.main = w;
    // LANQUE_TRACE_STARTUP: when each step of the loading starts.
    auto step = [](int number) { base::tracePhase("MainWindow step", number); };

    // Each download runs off the window thread; this handler waits for it.
    auto download = [&app](const std::string& address) { return program::waitForDownload(app, address); };
    step(1);
    const std::string document = settings::fetchSettingsDocument(download);
    step(2);
    k.setPicture({w, kChatPicture}, download(consultationPictureAddress()));

    auto read = [&](std::string_view key) { return settings::readInto(s, document, key); };
    step(3);
    read("标题3网址");
    step(4);
    k.navigate({w, kAdView}, read("广告网址"));
    step(5);
    k.navigate({w, kNoticeView}, read("公告网址"));
    step(6);
    k.navigate({w, kHeadlineView}, read("标题公告"));
    step(7);
    for (std::string_view key : {"任务大厅", "发布任务", "接手任务", "购买碎银", "单号工具", "淘宝小号"}) read(key);
    step(8);
    k.setText({w, kTitleCaption}, read("标题文字1"));
    step(9);
    k.setText({w, kTitleLink}, read("标题文字3"));
    step(10);
    k.navigate({w, kContentView}, read("网页网址"));

    step(11);
    k.setVisible(app.splash, false);
    step(12);
    k.setBorder(w, kit::Border::None);
    step(13);
    if (!program::acquireInstanceLock(app)) {
        k.showMessage(base::utf8ToCp936("有一个程序在运行啦！"), base::utf8ToCp936("提示："));
        program::bringRunningCopyForward(app);
        program::endProgram(app, 0);
    }
    program::answerSecondStarts(app, w);
    step(14);
    k.applyRoundCorners(w, 15, 15);
    step(15);
    k.setTrayIcon(w, resources::builtinBytes("program.ico"));
    step(16);
    program::ensureDesktopShortcut(app);
    step(17);
}

}  // namespace

// The empty control name on the Created binding stands for the window itself. The tray bindings
// are moved out of the temporary list, which lives until the loop ends.
kit::Bindings mainWindowBindings(program::App& app) {
    kit::Bindings bindings = mainCommandBindings(app);
    bindings.push_back({kit::EventKind::Created, "", [&app](const kit::Event& e) { onCreated(app, e); }});
    for (kit::Binding& b : program::trayBindings(app)) bindings.push_back(std::move(b));
    return bindings;
}

void openMainWindow(program::App& app) {
    app.kit.openWindow(mainWindowLayout(), mainWindowBindings(app), true);
    // Reached only once the modal call has returned, when the id no longer refers to a live
    // window.
    app.main = 0;
}

}  // namespace windows
