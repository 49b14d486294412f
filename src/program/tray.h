// The portal's tray icon: hiding to it, coming back, and the exit menu.
#pragma once

#include "kit/kit.h"

namespace program {

struct App;

// Minimise, set the icon again, hide; the first time in a run the icon also
// says that the portal still runs. Where the desktop has no tray, the window
// is only minimised so that the user can always get it back.
void hideToTray(App& app, kit::WindowId window);
// Shows the portal again, centred and in front: a click on the icon, or a
// second start.
void showFromTray(App& app, kit::WindowId window);
// Removes the icon, then ends the program in order: "退出" in the icon's
// menu, or an installer asking the running copy to end.
[[noreturn]] void exitFromTray(App& app, kit::WindowId window);
// Tray event and the "退出" menu item of the portal window.
kit::Bindings trayBindings(App& app);

}  // namespace program
