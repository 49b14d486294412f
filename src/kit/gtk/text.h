// Drawing a control's text inside its box.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <string>

#include "kit/layout.h"
#include "kit/gtk/theme.h"

namespace kit::gtk {

struct TextBox {
    int x = 0, y = 0, width = 0, height = 0;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    // Off: one line, cut at the box's edge. On: wrapped at word boundaries.
    bool wrap = false;
};

void drawText(cairo_t* cr, const std::string& utf8, const PangoFontDescription* font, const Rgb& colour,
              const TextBox& box);

// Draws Latin and Chinese text in the GUI font off screen, so that the first
// window with text finds the fonts found and loaded.
void warmUpFonts(const Theme& theme);

}  // namespace kit::gtk
