// The desktop's colours and GUI font, read once from the GTK theme, and the
// helpers that turn layout colours and fonts into cairo and Pango terms.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>

#include "kit/layout.h"

namespace kit::gtk {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Theme {
    Rgb face;        // button face: the system default background
    Rgb text;        // button and label text
    Rgb light;       // 3D highlight edge
    Rgb shadow;      // 3D shadow edge
    Rgb darkShadow;  // outer 3D shadow edge
    Rgb selection;   // filled part of a progress bar
    Rgb field;       // empty part of a progress bar
    Rgb grayText;    // text of a disabled control
    Rgb caption;     // caption bar of a framed window
    std::string guiFontFamily;

    // Reads the running GTK theme; the display must be open.
    static Theme fromDesktop();
};

// 0x00BBGGRR, or the system default.
Rgb rgbOf(Colour colour, const Rgb& systemDefault);
void setSource(cairo_t* cr, const Rgb& colour);

// A rectangle edge in two colours, as classic 3D frames are drawn: the top and
// left lines in `topLeft`, the bottom and right ones in `bottomRight`.
void drawEdge(cairo_t* cr, int x, int y, int width, int height, const Rgb& topLeft, const Rgb& bottomRight);

struct FontDeleter {
    void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
using FontPtr = std::unique_ptr<PangoFontDescription, FontDeleter>;

// A layout font (empty face: the GUI font), sized in pixels. Unknown faces fall
// back through fontconfig to the installed sans fonts.
FontPtr fontFor(const Font& font, const Theme& theme);
// The default GUI font: 12 pixels, like the classic 9-point dialog font.
FontPtr guiFont(const Theme& theme);

// Texts are Simplified Chinese: lays them out with that language so Han
// characters take the matching glyph forms.
void useProgramLanguage(PangoLayout* layout);

}  // namespace kit::gtk
