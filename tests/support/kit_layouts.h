// The windows both kits' test drivers open, by name, and the small makers
// they are written with: one set of layouts, so that a test on one kit and
// its twin on the other look at the same window.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "kit/layout.h"

namespace kit_test {

inline constexpr kit::Colour kRed = kit::rgb(255, 0, 0), kGreen = kit::rgb(0, 255, 0), kBlue = kit::rgb(0, 0, 255),
                             kYellow = kit::rgb(255, 255, 0), kMagenta = kit::rgb(255, 0, 255),
                             kBrown = kit::rgb(132, 101, 71), kGrey = kit::rgb(128, 128, 128);

kit::ControlRecord label(std::string_view name, int left, int top, int width, int height, kit::Colour colour);
// A raised button captioned with its name.
kit::ControlRecord button(std::string_view name, int left, int top, int width, int height);
kit::ControlRecord webView(std::string_view name, int left, int top, int width, int height);
// A borderless window, centred.
kit::WindowSettings window(std::string_view name, int width, int height, kit::Colour background);

// The layouts every kit's driver has; each driver adds its own.
std::map<std::string, kit::WindowLayout> sharedLayouts();

}  // namespace kit_test
