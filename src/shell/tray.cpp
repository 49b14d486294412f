/*
 * Moves a window into the tray and back. hideToTray puts up the icon, whose later events arrive
 * through the handlers in trayBindings and restore the window, open the menu or end the program.
 */
#include "shell/tray.h"

#include "resources/resources.h"
#include "shell/app.h"

namespace shell {

void hideToTray(App& app, kit::WindowId window) {
    app.kit.setWindowState(window, 2);
    // Without a tray the window stays unhidden, as no icon could bring it back.
    if (!app.kit.trayAvailable()) return;
    app.kit.setTrayIcon(window, resources::builtinBytes("program.ico"));
    app.kit.setVisible(window, false);
}

namespace {

// Operations 1 and 2 both show the window again and differ only in the state it gets.
void onTrayEvent(App& app, const kit::Event& e) {
    switch (e.operation) {
        case 1:
            app.kit.setVisible(e.window, true);
            app.kit.setWindowState(e.window, 1);
            break;
        case 2:
            app.kit.setVisible(e.window, true);
            app.kit.setWindowState(e.window, 2);
            break;
        case 3:
            app.kit.popupTrayMenu(e.window, "文件");
            break;
        default:
            break;
    }
}

void onExit(App& app, const kit::Event& e) {
    // Ending the program leaves tray icons alone, so the icon goes first.
    app.kit.removeTrayIcon(e.window);
    endProgram(app, 0);
}

}  // namespace

kit::Bindings trayBindings(App& app) {
    // The handlers hold `app` by reference, so it must outlive the bindings.
    return {
        {kit::EventKind::Tray, "", [&app](const kit::Event& e) { onTrayEvent(app, e); }},
        {kit::EventKind::MenuSelected, "退出", [&app](const kit::Event& e) { onExit(app, e); }},
    };
}

}  // namespace shell
