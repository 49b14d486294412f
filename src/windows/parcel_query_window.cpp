#include "windows/parcel_query_window.h"

#include "settings/document.h"
#include "program/app.h"

namespace windows {

using kit::ControlKind;
using namespace parcel_controls;

// The web view spans 37 to 485 in a window 437 high, and the bottom label covers it from 415 down.
// The generator button lies over the page and stays visible because its row comes before the
// view's. The view has no initial address, so it has no page until onCreated navigates it.
kit::WindowLayout parcelQueryWindowLayout() {
    constexpr kit::Colour kWhite = kit::rgb(255, 255, 255);
    return {
        .window = {.name = "ParcelQueryWindow", .left = 50, .top = 50, .width = 575, .height = 437,
                   .border = kit::Border::None, .title = "快件查询", .controlBox = true, .minimiseBox = false,
                   .maximiseBox = false, .background = kit::rgb(132, 102, 71), .startPosition = kit::StartPosition::Centred,
                   .movable = true, .dragAnywhere = true, .escCloses = true, .showInTaskbar = true},
        // Stacking order: the first row is on top; the web view reaches below
        // the bottom edge, covered there by 标签1.
        .controls = {
            {.kind = ControlKind::Label, .name = kLeftEdge, .left = 0, .top = 32, .width = 6, .height = 408,
             .background = kit::rgb(132, 101, 71)},
            {.kind = ControlKind::Button, .name = kCloseButton, .left = 540, .top = 7, .width = 24, .height = 24,
             .tabStop = true, .text = "X", .buttonStyle = kit::ButtonStyle::Raised},
            {.kind = ControlKind::TransparentLabel, .name = kTitleCaption, .left = 8, .top = 0, .width = 100,
             .height = 40, .text = "快件查询工具", .textColour = kWhite,
             .font = {.face = "微软雅黑", .pixelHeight = 16, .weight = 400}, .hAlign = kit::HAlign::Left,
             .vAlign = kit::VAlign::Centre},
            {.kind = ControlKind::Label, .name = kBottomEdge, .left = 3, .top = 415, .width = 580, .height = 48,
             .background = kit::rgb(132, 101, 70)},
            {.kind = ControlKind::Button, .name = kGeneratorButton, .left = 443, .top = 39, .width = 100, .height = 35,
             .tabStop = true, .text = "下载单号生成器", .buttonStyle = kit::ButtonStyle::Raised},
            {.kind = ControlKind::WebView, .name = kQueryView, .left = 0, .top = 37, .width = 568,
             .height = 448, .tabStop = true},
        },
        .menu = {},
    };
}

namespace {

void onCreated(program::App& app, const kit::Event& e) {
    const std::string document = settings::fetchSettingsDocument(
        [&app](const std::string& address) { return program::waitForDownload(app, address); });
    app.kit.navigate({e.window, kQueryView}, settings::readInto(app.settings, document, "快递查询网址"));
    settings::readInto(app.settings, document, "单号生成器");
    app.kit.applyRoundCorners(e.window, 15, 15);
}

}  // namespace

// The handlers keep a reference to app, which must outlive the window. The close button destroys
// the window, and that ends the modal call in openParcelQueryWindow.
kit::Bindings parcelQueryWindowBindings(program::App& app) {
    return {
        {kit::EventKind::Created, "", [&app](const kit::Event& e) { onCreated(app, e); }},
        {kit::EventKind::Clicked, kGeneratorButton,
         [&app](const kit::Event&) { app.kit.openInBrowser(app.settings.generatorLink); }},
        {kit::EventKind::Clicked, kCloseButton, [&app](const kit::Event& e) { app.kit.destroyWindow(e.window); }},
    };
}

void openParcelQueryWindow(program::App& app) {
    app.kit.openWindow(parcelQueryWindowLayout(), parcelQueryWindowBindings(app), true);
}

}  // namespace windows
