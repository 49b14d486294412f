// kit-gallery: a window with every control kind of the GTK kit, laid out like
// the program's own windows, printing every event it receives.
//
//   kit-gallery [--pictures DIR] [--screenshot FILE.png]
//
// With --screenshot the gallery waits until everything has drawn, saves the
// window as a PNG and exits.
#include <glib.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "kit/gtk/extras.h"
#include "kit/gtk/gtk_kit.h"
#include "resources/resources.h"
#include "settings/download.h"

namespace {

using kit::ControlKind;
using kit::ControlRecord;
using kit::rgb;

constexpr kit::Colour kBrown = rgb(132, 101, 71);
constexpr kit::Colour kWhite = rgb(255, 255, 255);
constexpr kit::Font kCaptionFont{.face = "微软雅黑", .pixelHeight = 16, .weight = 700};
constexpr kit::Font kSmallFont{.face = "微软雅黑", .pixelHeight = 12, .weight = 400};

// The picture boxes of the formats row: control name and file shown in it.
struct PictureSample {
    std::string_view control;
    std::string_view file;
};
constexpr std::array<PictureSample, 8> kPictureSamples{{
    {"bmp", "sample.bmp"},
    {"jpeg", "sample.jpg"},
    {"ico", "sample.ico"},
    {"cur", "sample.cur"},
    {"gif", "sample.gif"},
    {"pcx8", "sample8.pcx"},
    {"pcx24", "sample24.pcx"},
    {"none", "no-such-picture"},  // not a picture: the background shows
}};

ControlRecord pictureBox(std::string_view name, int left) {
    return {.kind = ControlKind::PictureBox, .name = name, .left = left, .top = 78, .width = 88, .height = 64,
            .background = rgb(255, 255, 230), .animate = true};
}

ControlRecord smallCaption(std::string_view name, std::string_view text, int left, int top) {
    return {.kind = ControlKind::TransparentLabel, .name = name, .left = left, .top = top, .width = 88, .height = 18,
            .text = text, .textColour = rgb(40, 40, 40), .font = kSmallFont, .hAlign = kit::HAlign::Centre,
            .vAlign = kit::VAlign::Centre};
}

ControlRecord alignment(std::string_view name, std::string_view text, kit::HAlign h, kit::VAlign v) {
    return {.kind = ControlKind::TransparentLabel, .name = name, .left = 12, .top = 254, .width = 250, .height = 96,
            .text = text, .textColour = kWhite, .font = kCaptionFont, .hAlign = h, .vAlign = v};
}

ControlRecord progress(std::string_view name, int top, int position) {
    return {.kind = ControlKind::ProgressBar, .name = name, .left = 12, .top = top, .width = 250, .height = 12,
            .minimum = 0, .maximum = 100, .position = position};
}

ControlRecord button(std::string_view name, std::string_view caption, int left, int width, int height, kit::ButtonStyle style) {
    return {.kind = ControlKind::Button, .name = name, .left = left, .top = 372, .width = width, .height = height,
            .tabStop = true, .text = caption, .buttonStyle = style};
}

kit::WindowLayout galleryLayout() {
    kit::WindowLayout layout;
    layout.window = {.name = "KitGallery", .width = 800, .height = 588, .border = kit::Border::FixedDialog, .title = "Kit gallery",
                     .controlBox = true, .background = rgb(216, 222, 233), .startPosition = kit::StartPosition::Centred,
                     .dragAnywhere = true, .escCloses = true};
    auto& c = layout.controls;
    // Banner: logo, captions and the round button over the tiled texture.
    c.push_back({.kind = ControlKind::PictureBox, .name = "logo", .left = 5, .top = 2, .width = 48, .height = 44,
                 .picture = "logo.jpg", .animate = true});
    c.push_back({.kind = ControlKind::Button, .name = "minimise", .left = 735, .top = -38, .width = 56,
                 .height = 79, .cursor = kit::Cursor::Hand, .picture = "minimise.gif", .buttonStyle = kit::ButtonStyle::Flat});
    c.push_back({.kind = ControlKind::TransparentLabel, .name = "title", .left = 64, .top = 9, .width = 420,
                 .height = 32, .text = "窗口部件一览 · 透明标签", .textColour = kWhite, .font = kCaptionFont,
                 .vAlign = kit::VAlign::Centre});
    c.push_back({.kind = ControlKind::TransparentLabel, .name = "cut", .left = 560, .top = 9, .width = 120,
                 .height = 32, .cursor = kit::Cursor::Hand, .text = "超出部分被截断的很长的标题",
                 .textColour = rgb(255, 230, 150), .font = kCaptionFont, .vAlign = kit::VAlign::Centre});
    c.push_back({.kind = ControlKind::Label, .name = "banner", .left = 0, .top = 0, .width = 800, .height = 48,
                 .picture = "banner.jpg"});
    // Pictures of every format, named underneath.
    for (std::size_t i = 0; i < kPictureSamples.size(); ++i) {
        const int left = 12 + static_cast<int>(i) * 96;
        c.push_back(smallCaption(kPictureSamples[i].file, kPictureSamples[i].control, left, 146));
        c.push_back(pictureBox(kPictureSamples[i].control, left));
    }
    c.push_back({.kind = ControlKind::Label, .name = "pictures-strip", .left = 0, .top = 70, .width = 800,
                 .height = 98, .background = rgb(236, 236, 236)});
    // Progress at 0, 50 and 101 (drawn full).
    c.push_back(progress("progress-0", 184, 0));
    c.push_back(progress("progress-50", 204, 50));
    c.push_back(progress("progress-101", 224, 101));
    // Nine alignments of one box over a brown label.
    c.push_back(alignment("左上", "左上", kit::HAlign::Left, kit::VAlign::Top));
    c.push_back(alignment("中上", "中上", kit::HAlign::Centre, kit::VAlign::Top));
    c.push_back(alignment("右上", "右上", kit::HAlign::Right, kit::VAlign::Top));
    c.push_back(alignment("左中", "左中", kit::HAlign::Left, kit::VAlign::Centre));
    c.push_back(alignment("居中", "居中对齐", kit::HAlign::Centre, kit::VAlign::Centre));
    c.push_back(alignment("右中", "右中", kit::HAlign::Right, kit::VAlign::Centre));
    c.push_back(alignment("左下", "左下", kit::HAlign::Left, kit::VAlign::Bottom));
    c.push_back(alignment("中下", "中下", kit::HAlign::Centre, kit::VAlign::Bottom));
    c.push_back(alignment("右下", "右下", kit::HAlign::Right, kit::VAlign::Bottom));
    c.push_back({.kind = ControlKind::Label, .name = "alignment-box", .left = 12, .top = 254, .width = 250,
                 .height = 96, .background = kBrown});
    // Buttons of both styles, with and without pictures, one disabled.
    c.push_back(button("发布任务", "发布任务", 12, 64, 28, kit::ButtonStyle::Raised));
    c.push_back(button("下载单号生成器", "下载单号生成器", 82, 100, 35, kit::ButtonStyle::Raised));
    c.push_back(button("刷新", "刷新", 188, 64, 28, kit::ButtonStyle::Flat));
    c.push_back(button("picture-button", "", 258, 70, 60, kit::ButtonStyle::Raised));
    c.back().picture = "minimise.gif";
    c.push_back(button("picture-caption", "图片", 334, 110, 60, kit::ButtonStyle::Raised));
    c.back().picture = "minimise.gif";
    c.push_back(button("disabled", "禁用", 450, 64, 28, kit::ButtonStyle::Raised));
    c.back().disabled = true;
    // Stacking: the first of three overlapping labels is on top.
    c.push_back({.kind = ControlKind::Label, .name = "stack-red", .left = 560, .top = 372, .width = 80,
                 .height = 60, .background = rgb(220, 40, 40)});
    c.push_back({.kind = ControlKind::Label, .name = "stack-green", .left = 600, .top = 402, .width = 80,
                 .height = 60, .background = rgb(40, 180, 60)});
    c.push_back({.kind = ControlKind::Label, .name = "stack-blue", .left = 640, .top = 432, .width = 120,
                 .height = 60, .background = rgb(50, 80, 220)});
    // A page in a web view, partly under a label, and a disabled view.
    c.push_back({.kind = ControlKind::Label, .name = "over-page", .left = 700, .top = 180, .width = 120,
                 .height = 24, .background = kBrown});
    c.push_back({.kind = ControlKind::WebView, .name = "page", .left = 290, .top = 180, .width = 496, .height = 170,
                 .tabStop = true});
    c.push_back({.kind = ControlKind::WebView, .name = "disabled-page", .left = 12, .top = 440, .width = 520,
                 .height = 40, .disabled = true});
    c.push_back({.kind = ControlKind::Timer, .name = "clock", .period = 500});
    layout.menu = {
        {.caption = "视图"},
        {.caption = "刷新页面", .level = 1},
        {.caption = "放大", .level = 1, .disabled = true},
        {.caption = "文件", .hidden = true},
        {.caption = "打开", .level = 1},
        {.caption = "已选", .level = 1, .checked = true},
        {.caption = "不可用", .level = 1, .disabled = true},
        {.caption = "隐藏项", .level = 1, .hidden = true},
        {.caption = "退出", .level = 1},
    };
    return layout;
}

constexpr std::string_view kPage = R"html(<!doctype html><meta charset="utf-8">
<body style="margin:0;font:14px sans-serif;background:linear-gradient(#fff,#e8eef8)">
<h3 style="margin:8px 12px;color:#744">网页视图</h3>
<p style="margin:4px 12px">A page inside the window: <b>粗体</b>, <a href="#">链接</a>,
<input value="输入框" size="10"> <button onclick="window.open('about:blank','_blank','width=300,height=200')">新窗口</button></p>
<div style="margin:6px 12px;height:40px;background:repeating-linear-gradient(45deg,#c66 0 10px,#fc6 10px 20px)"></div>
</body>)html";

constexpr std::string_view kDisabledPage = R"html(<!doctype html><meta charset="utf-8">
<body style="margin:0;font:13px sans-serif;background:#ffd">
<p style="margin:10px">不可用的网页视图：显示页面但不接受输入。</p></body>)html";

void printEvent(const kit::Event& e) {
    const std::string kind(kit::eventKindName(e.kind));
    std::printf("%s control=%s x=%d y=%d keys=%d tray=%s\n", kind.c_str(), e.control.c_str(), e.x, e.y, e.keys,
                std::string(kit::codeName(e.tray)).c_str());
    std::fflush(stdout);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    gchar* data = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &data, &size, nullptr)) return {};
    std::vector<std::uint8_t> bytes(data, data + size);
    g_free(data);
    return bytes;
}

struct Gallery {
    kit::Kit& kit;
    std::string pictures;
    std::string screenshot;
    kit::WindowId window = 0;
    int ticks = 0;
    int progress = 0;
};

// After the pages have loaded and a moment to draw, the picture is taken.
gboolean takeScreenshotWhenReady(gpointer data) {
    auto& g = *static_cast<Gallery*>(data);
    if (++g.ticks < 15 || (kit::gtk::pagesLoading(g.kit, g.window) && g.ticks < 100)) return G_SOURCE_CONTINUE;
    const bool saved = kit::gtk::saveWindowPicture(g.kit, g.window, g.screenshot);
    std::printf("screenshot %s %s\n", saved ? "saved to" : "failed:", g.screenshot.c_str());
    g.kit.stop();
    return G_SOURCE_REMOVE;
}

kit::Bindings bindings(Gallery& g) {
    kit::Bindings b;
    b.push_back({kit::EventKind::Created, "", [&g](const kit::Event& e) {
                     printEvent(e);
                     g.window = e.window;
                     for (const PictureSample& s : kPictureSamples) {
                         g.kit.setPicture({e.window, s.control}, readFile(g.pictures + "/" + std::string(s.file)));
                     }
                     kit::gtk::loadHtml(g.kit, {e.window, "page"}, std::string(kPage));
                     kit::gtk::loadHtml(g.kit, {e.window, "disabled-page"}, std::string(kDisabledPage));
                     g.kit.setTrayIcon(e.window, resources::builtinBytes("program.ico"));
                 }});
    b.push_back({kit::EventKind::Tray, "", [&g](const kit::Event& e) {
                     printEvent(e);
                     if (e.tray == kit::TrayEvent::RightRelease) g.kit.popupTrayMenu(e.window, "文件");
                 }});
    b.push_back({kit::EventKind::MenuSelected, "退出", [&g](const kit::Event& e) {
                     printEvent(e);
                     g.kit.destroyWindow(e.window);
                 }});
    b.push_back({kit::EventKind::MenuSelected, "刷新页面", [&g](const kit::Event& e) {
                     printEvent(e);
                     g.kit.refresh({e.window, "page"});
                 }});
    b.push_back({kit::EventKind::Clicked, "minimise", [&g](const kit::Event& e) {
                     printEvent(e);
                     g.kit.setWindowState(e.window, kit::WindowState::Minimised);
                 }});
    b.push_back({kit::EventKind::TimerTick, "clock", [&g](const kit::Event& e) {
                     // Keeps the middle bar moving while the gallery is open.
                     g.progress = (g.progress + 10) % 110;
                     g.kit.setProgressPosition({e.window, "progress-50"}, g.screenshot.empty() ? g.progress : 50);
                 }});
    for (std::string_view name : {"发布任务", "下载单号生成器", "刷新", "picture-button", "picture-caption"}) {
        b.push_back({kit::EventKind::Clicked, name, printEvent});
    }
    for (std::string_view name : {"banner", "cut", "title", "jpeg", "gif"}) {
        b.push_back({kit::EventKind::LeftPressed, name, printEvent});
        b.push_back({kit::EventKind::LeftReleased, name, printEvent});
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    gchar* pictures = nullptr;
    gchar* screenshot = nullptr;
    const GOptionEntry options[] = {
        {"pictures", 0, 0, G_OPTION_ARG_FILENAME, &pictures, "Folder of the sample pictures", "DIR"},
        {"screenshot", 0, 0, G_OPTION_ARG_FILENAME, &screenshot, "Save the window as a PNG and exit", "FILE"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new("- every control of the window kit");
    g_option_context_add_main_entries(context, options, nullptr);
    GError* error = nullptr;
    const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
    g_option_context_free(context);
    if (!parsed) {
        std::fprintf(stderr, "kit-gallery: %s\n", error->message);
        g_error_free(error);
        return 2;
    }
    if (!kit::openDisplay(&argc, &argv)) {
        std::fprintf(stderr, "kit-gallery: cannot open the display\n");
        return 1;
    }
    std::unique_ptr<kit::Kit> kit = kit::makeGtkKit(settings::cookieFilePath());
    Gallery gallery{.kit = *kit,
                    .pictures = pictures ? pictures : LANQUE_GALLERY_PICTURES,
                    .screenshot = screenshot ? screenshot : ""};
    g_free(pictures);
    g_free(screenshot);

    // Runs only inside run() below, while `gallery` lives.
    if (!gallery.screenshot.empty()) g_timeout_add(100, takeScreenshotWhenReady, &gallery);
    kit->openWindow(galleryLayout(), bindings(gallery), false);
    kit->run();
    return 0;
}
