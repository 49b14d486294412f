// The GTK kit's rules that need no display: shapes, frames and zoom (the
// rules all kits share are in kit/rules.h). Kept apart so they are tested
// without X.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/layout.h"
#include "kit/rules.h"

namespace kit::gtk {

// One row of a window shape: pixels [left, right) of row y.
struct Span {
    int y = 0, left = 0, right = 0;
    bool operator==(const Span&) const = default;
};

// The rounded rectangle from (0, 0) to (width, height) with corner ellipses
// cornerWidth x cornerHeight, as the classic round-rect region has it: the
// right and bottom edges are excluded, so the shape covers columns
// [0, width - 1) and rows [0, height - 1). Rows outside the corners are full.
std::vector<Span> roundRectSpans(int width, int height, int cornerWidth, int cornerHeight);

// Space the frame takes on each side of a window's client area.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
};
// Border style 0..6; a caption bar only on a frame with a title or control box.
bool hasCaption(Border border, std::string_view title, bool controlBox);
Insets frameInsets(Border border, bool caption);

// Zoom factor of a web view text size 0..4 (2 is 1.0).
double textZoom(int textSize);

}  // namespace kit::gtk
