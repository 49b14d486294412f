// Drawing a control's text inside its box, and the fonts it is drawn in.
#pragma once

#include <windows.h>

#include <string>

#include "kit/layout.h"
#include "kit/win32/owners.h"

namespace kit::win32 {

// A layout's font kept by a control, whose layout may go before it does.
struct KeptFont {
    explicit KeptFont(const Font& font) : face(font.face), pixelHeight(font.pixelHeight), weight(font.weight) {}
    Font view() const { return {.face = face, .pixelHeight = pixelHeight, .weight = weight}; }

    std::string face;
    int pixelHeight, weight;
};

// The layout's font at the display scale `dpi`; empty for the default GUI
// font (the window's guiFont()).
FontHandle fontFor(const Font& font, int dpi);
// The system's default GUI font at the display scale `dpi`, in a face with
// the Chinese glyphs where the system's own has none.
FontHandle guiFontFor(int dpi);
// The font described, or, when it has no Chinese glyphs of its own (a face
// the system lacks, on a system of another language where nothing links a
// Chinese face in), the same size and weight in a face that has them.
FontHandle fontWithChinese(LOGFONTW description);

struct TextBox {
    RECT area{};
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    // Off: one line, cut at the box's edge. On: wrapped at word boundaries.
    bool wrap = false;
};

// Draws with no background; the font is selected for the call only (null:
// the system's stock GUI font).
void drawText(HDC dc, const std::wstring& text, HFONT font, COLORREF colour, const TextBox& box);

}  // namespace kit::win32
