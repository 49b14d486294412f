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

    all["state"] = {.window = window("state", 300, 200, kGreen)};
    all["pictures"] = {.window = window("pictures", 300, 200, kGrey),
                       .controls = {{.kind = kit::ControlKind::PictureBox, .name = "box", .left = 10, .top = 10,
                                     .width = 120, .height = 100, .background = kYellow, .animate = true}}};
    return all;
}

}  // namespace kit_test
