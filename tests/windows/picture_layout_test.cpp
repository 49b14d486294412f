// scripts/make-pictures draws the minimise button's picture and the
// consultation picture to fit their controls, so its table of those controls'
// rectangles must agree with the window's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "windows/main_window.h"

namespace {

using Rectangle = std::array<int, 4>;  // left, top, width, height

// Rows of WINDOW_CONTROLS in the artwork script:   "超级按钮9": (941, -38, 56, 79),
std::map<std::string, Rectangle> rectanglesDrawnFor() {
    std::ifstream file(ARTWORK_SCRIPT);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const std::regex row(R"re("([^"]+)":\s*\((-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(-?\d+)\))re");
    std::map<std::string, Rectangle> rows;
    for (std::sregex_iterator m(source.begin(), source.end(), row), end; m != end; ++m) {
        rows[(*m)[1]] = {std::stoi((*m)[2]), std::stoi((*m)[3]), std::stoi((*m)[4]), std::stoi((*m)[5])};
    }
    return rows;
}

TEST(PictureLayout, ArtworkScriptKnowsWhereItsPicturesStand) {
    const auto drawnFor = rectanglesDrawnFor();
    ASSERT_FALSE(drawnFor.empty()) << "no control rectangles found in " << ARTWORK_SCRIPT;
    const kit::WindowLayout layout = windows::mainWindowLayout();
    for (const auto& [name, rectangle] : drawnFor) {
        const auto control = std::find_if(layout.controls.begin(), layout.controls.end(),
                                          [&](const kit::ControlRecord& c) { return c.name == name; });
        ASSERT_NE(control, layout.controls.end()) << name << " is not in the main window's layout";
        EXPECT_EQ((Rectangle{control->left, control->top, control->width, control->height}), rectangle)
            << name << ": the layout moved it; update WINDOW_CONTROLS in " << ARTWORK_SCRIPT
            << " and run scripts/make-pictures";
    }
}

}  // namespace
