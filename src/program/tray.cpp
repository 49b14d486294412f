#include "program/tray.h"

#include "base/text.h"
#include "resources/resources.h"
#include "program/app.h"

namespace program {

namespace {
// New icons go to the tray's overflow on current Windows, so a user who
// hides the portal for the first time is told where it went.
constexpr std::string_view kNoticeTitle = "岚鹊淘宝互刷软件";
constexpr std::string_view kNoticeText = "程序仍在运行。单击通知区域中的图标可重新打开窗口。";
}  // namespace

void hideToTray(App& app, kit::WindowId window) {
    app.kit.setWindowState(window, kit::WindowState::Minimised);
    if (!app.kit.trayAvailable()) return;
    app.kit.setTrayIcon(window, resources::builtinBytes("program.ico"));
    app.kit.setVisible(window, false);
    if (app.trayNoticeShown) return;
    app.trayNoticeShown = true;
    app.kit.showTrayNotice(window, base::utf8ToCp936(kNoticeTitle), base::utf8ToCp936(kNoticeText));
}

void showFromTray(App& app, kit::WindowId window) {
    app.kit.setVisible(window, true);
    app.kit.setWindowState(window, kit::WindowState::Centre);
}

void exitFromTray(App& app, kit::WindowId window) {
    // Ending the program leaves tray icons alone, so the icon goes first.
    app.kit.removeTrayIcon(window);
    endProgram(app, 0);
}

namespace {

// What each click at the icon does to the portal window.
void onTrayEvent(App& app, const kit::Event& e) {
    using kit::TrayEvent;
    switch (e.tray) {
        case TrayEvent::LeftRelease: showFromTray(app, e.window); break;
        case TrayEvent::LeftDoubleClick:
            app.kit.setVisible(e.window, true);
            app.kit.setWindowState(e.window, kit::WindowState::Minimised);
            break;
        case TrayEvent::RightRelease:
            app.kit.popupTrayMenu(e.window, "文件");
            break;
        case TrayEvent::None:
            break;
    }
}

void onExit(App& app, const kit::Event& e) { exitFromTray(app, e.window); }

}  // namespace

// The handlers capture the App by reference, so it must outlive the bindings.
kit::Bindings trayBindings(App& app) {
    return {
        {kit::EventKind::Tray, "", [&app](const kit::Event& e) { onTrayEvent(app, e); }},
        {kit::EventKind::MenuSelected, "退出", [&app](const kit::Event& e) { onExit(app, e); }},
    };
}

}  // namespace program
