// The windows both kits' test drivers open, by name, the small makers they
// are written with, and the events they print from them: one set, so that a
// test on one kit and its twin on the other look at the same window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "kit/layout.h"

namespace kit_test {

inline constexpr kit::Colour kRed = kit::rgb(255, 0, 0), kGreen = kit::rgb(0, 255, 0), kBlue = kit::rgb(0, 0, 255),
                             kYellow = kit::rgb(255, 255, 0), kMagenta = kit::rgb(255, 0, 255),
                             kBrown = kit::rgb(132, 101, 71), kGrey = kit::rgb(128, 128, 128);

kit::ControlRecord label(std::string_view name, int left, int top, int width, int height, kit::Colour colour);
// A raised button captioned with its name.
kit::ControlRecord button(std::string_view name, int left, int top, int width, int height);
kit::ControlRecord webView(std::string_view name, int left, int top, int width, int height);
// The portal's round hide button: a flat picture button with no caption.
kit::ControlRecord roundButton(int left, int top);
// A borderless window, centred.
kit::WindowSettings window(std::string_view name, int width, int height, kit::Colour background);

// The layouts every kit's driver has; each driver adds its own.
std::map<std::string, kit::WindowLayout> sharedLayouts();

using Say = std::function<void(const std::string& line)>;

// Every event of the window's controls, menu items and tray, printed by `say`
// as "event WINDOW KIND CONTROL X Y KEYS OPERATION". `created` runs before
// the Created event is printed. A right release on the tray pops up the
// "文件" menu; a click on "close" or "destroy-self" destroys the window and
// says the width the kit reports right after.
kit::Bindings printedEvents(kit::Kit& kit, const std::string& window, const kit::WindowLayout& layout, Say say,
                            std::function<void(const kit::Event&)> created);

}  // namespace kit_test
