#include "kit_layouts.h"

namespace kit_test {

kit::ControlRecord label(std::string_view name, int left, int top, int width, int height, kit::Colour colour) {
    return {.kind = kit::ControlKind::Label, .name = name, .left = left, .top = top, .width = width, .height = height,
            .background = colour};
}

kit::ControlRecord button(std::string_view name, int left, int top, int width, int height) {
    return {.kind = kit::ControlKind::Button, .name = name, .left = left, .top = top, .width = width, .height = height,
            .tabStop = true, .text = name, .buttonStyle = kit::ButtonStyle::Raised};
}

kit::ControlRecord webView(std::string_view name, int left, int top, int width, int height) {
    return {.kind = kit::ControlKind::WebView, .name = name, .left = left, .top = top, .width = width, .height = height,
            .tabStop = true};
}

// Size and name are fixed and only the position varies. A window can hold one of these, since
// control names have to be unique within a layout. With no text on it, the accessible name is what
// describes the button.
kit::ControlRecord roundButton(int left, int top) {
    return {.kind = kit::ControlKind::Button, .name = "round", .left = left, .top = top, .width = 56, .height = 79,
            .cursor = kit::Cursor::Hand, .picture = "minimise.gif", .buttonStyle = kit::ButtonStyle::Flat,
            .accessibleName = "隐藏到托盘"};
}

kit::WindowSettings window(std::string_view name, int width, int height, kit::Colour background) {
    return {.name = name, .width = width, .height = height, .border = kit::Border::None, .background = background,
            .startPosition = kit::StartPosition::Centred};
}

std::map<std::string, kit::WindowLayout> sharedLayouts() {
    std::map<std::string, kit::WindowLayout> all;

    // Covers the screen in one colour, so what shows through a shaped
    // window is known.
    all["backdrop"] = {.window = window("backdrop", 1280, 800, kMagenta)};
    all["backdrop"].window.startPosition = kit::StartPosition::Stored;

    // Overlapping controls; first row on top.
    all["stack"] = {.window = window("stack", 300, 200, kGrey),
                    .controls = {
                        {.kind = kit::ControlKind::TransparentLabel, .name = "tlabel", .left = 200, .top = 20,
                         .width = 80, .height = 40, .text = "测", .textColour = kit::rgb(255, 255, 255),
                         .font = {.face = "微软雅黑", .pixelHeight = 16, .weight = 700}},
                        label("red", 20, 20, 100, 80, kRed),
                        label("green", 60, 60, 100, 80, kGreen),
                        label("cover", 200, 120, 40, 40, kYellow),
                        label("under", 190, 10, 100, 60, kBlue),
                        webView("web", 140, 100, 140, 80),
                    }};

    // A framed strip with a progress bar filling its client area.
    all["strip"] = {.window = {.name = "strip", .width = 203, .height = 14, .border = kit::Border::FixedDialog,
                               .background = kit::kSystemDefault, .startPosition = kit::StartPosition::Centred,
                               .escCloses = true},
                    .controls = {{.kind = kit::ControlKind::ProgressBar, .name = "bar", .width = 196, .height = 8,
                                  .minimum = 0, .maximum = 100},
                                 {.kind = kit::ControlKind::Timer, .name = "clock"}}};

    all["shape"] = {.window = window("shape", 200, 150, kBrown)};

    all["main"] = {.window = window("main", 400, 300, kGrey),
                   .controls = {button("b1", 20, 20, 80, 30), button("destroy-self", 20, 80, 120, 30),
                                {.kind = kit::ControlKind::Timer, .name = "clock"}}};
    all["dialog"] = {.window = window("dialog", 240, 120, kBlue), .controls = {button("close", 20, 20, 80, 30)}};
    all["dialog"].window.escCloses = true;
    all["inner"] = {.window = window("inner", 160, 80, kYellow), .controls = {button("close", 10, 10, 80, 30)}};

    all["drag"] = {.window = window("drag", 400, 300, kGrey),
                   .controls = {
                       label("bar", 0, 0, 400, 40, kBrown),
                       button("btn", 20, 100, 80, 30),
                       {.kind = kit::ControlKind::PictureBox, .name = "pic", .left = 200, .top = 100, .width = 80,
                        .height = 60, .background = kYellow},
                       {.kind = kit::ControlKind::TransparentLabel, .name = "tl", .left = 20, .top = 200, .width = 100,
                        .height = 30, .text = "透明"},
                       {.kind = kit::ControlKind::ProgressBar, .name = "progress", .left = 200, .top = 200,
                        .width = 150, .height = 12, .position = 40},
                   }};
    all["drag"].window.dragAnywhere = true;
    all["nodrag"] = all["drag"];
    all["nodrag"].window.name = "nodrag";
    all["nodrag"].window.dragAnywhere = false;

    all["esc"] = {.window = window("esc", 400, 300, kGrey),
                  .controls = {button("btn", 10, 10, 80, 30), webView("web", 10, 60, 380, 220)}};
    all["esc"].window.escCloses = true;
    all["noesc"] = all["esc"];
    all["noesc"].window.name = "noesc";
    all["noesc"].window.escCloses = false;
    // As the portal: Esc typed in the page stays there.
    all["pageesc"] = all["esc"];
    all["pageesc"].window.name = "pageesc";
    all["pageesc"].window.pagesKeepEsc = true;

    // Its visible top-level item forms a menu bar where the kit draws one.
    all["tray"] = {.window = window("tray", 300, 200, kGrey),
                   .menu = {
                       {.caption = "编辑"},
                       {.caption = "复制", .level = 1},
                       {.caption = "文件", .hidden = true},
                       {.caption = "打开", .level = 1},
                       {.caption = "隐藏项", .level = 1, .hidden = true},
                       {.caption = "不可用", .level = 1, .disabled = true},
                       {.caption = "已选", .level = 1, .checked = true},
                       {.caption = "退出", .level = 1},
                   }};

    all["state"] = {.window = window("state", 300, 200, kGreen)};
    all["pictures"] = {.window = window("pictures", 300, 200, kGrey),
                       .controls = {{.kind = kit::ControlKind::PictureBox, .name = "box", .left = 10, .top = 10,
                                     .width = 120, .height = 100, .background = kYellow, .animate = true}}};
    return all;
}

// Binds the two window events first, then one handler for each menu item and four for each
// control, whatever the control's kind: "main" has three controls and no menu, which gives 2 + 3 *
// 4 = 14 bindings. Some handlers keep a reference to `kit`, so it must outlive the bindings.
kit::Bindings printedEvents(kit::Kit& kit, const std::string& window, const kit::WindowLayout& layout, Say say,
                            std::function<void(const kit::Event&)> created) {
    static constexpr kit::EventKind kinds[] = {kit::EventKind::LeftPressed, kit::EventKind::LeftReleased,
                                               kit::EventKind::Clicked, kit::EventKind::TimerTick};
    kit::Bindings b;
    // Captures by value, because the handlers run after this call has returned and `window` is a
    // reference. An empty control name prints as "-", which keeps the number of fields constant: x
    // 5, y 6 and keys 0 on "btn" give "btn 5 6 0" after the kind, and "- 5 6 0" on the window
    // itself.
    auto print = [window, say](const kit::Event& e) {
        say("event " + window + " " + std::string(kit::eventKindName(e.kind)) + " " +
            (e.control.empty() ? "-" : e.control) + " " + std::to_string(e.x) + " " + std::to_string(e.y) + " " +
            std::to_string(e.keys) + " " + std::to_string(static_cast<int>(e.tray)));
    };
    // `created` must hold a function, since calling an empty std::function throws.
    b.push_back({kit::EventKind::Created, "", [created, print](const kit::Event& e) {
                     created(e);
                     print(e);
                 }});
    // Printed before the menu pops up, so this line comes ahead of anything printed while the menu
    // is open.
    b.push_back({kit::EventKind::Tray, "", [&kit, print](const kit::Event& e) {
                     print(e);
                     if (e.tray == kit::TrayEvent::RightRelease) kit.popupTrayMenu(e.window, "文件");
                 }});
    // Menu items are bound by caption, hidden and disabled ones included, so an unexpected
    // selection would show in the output too.
    for (const kit::MenuRecord& item : layout.menu) b.push_back({kit::EventKind::MenuSelected, item.caption, print});
    for (const kit::ControlRecord& c : layout.controls) {
        for (kit::EventKind kind : kinds) {
            // Only the click destroys; the press and release on the same button fall through to
            // plain printing.
            if (kind == kit::EventKind::Clicked && (c.name == "close" || c.name == "destroy-self")) {
                b.push_back({kind, c.name, [&kit, say, print](const kit::Event& e) {
                                 print(e);
                                 // The id is used once more after this call, so the kit has to
                                 // keep the window until the handler ends. For "dialog" on
                                 // RecordingKit the next line says 240; had the window been erased
                                 // at once, it would say 0.
                                 kit.destroyWindow(e.window);
                                 // Destruction waits until the handler has returned.
                                 say("width-after-destroy " + std::to_string(kit.windowWidth(e.window)));
                             }});
            } else {
                b.push_back({kind, c.name, print});
            }
        }
    }
    return b;
}

}  // namespace kit_test
