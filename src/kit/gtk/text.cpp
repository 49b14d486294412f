/*
 * Lays text out with Pango and paints it through cairo, cut at the box's edges. Each drawText call
 * builds its own layout, measures it and only then places it, so nothing is kept between calls.
 * warmUpFonts sends a sample down the same path onto a throwaway image surface, so it goes through
 * the same font lookup as real text.
 */
#include "kit/gtk/text.h"

#include <pango/pangocairo.h>

#include <memory>

#include "base/startup_trace.h"
#include "kit/gtk/owners.h"

namespace kit::gtk {

void drawText(cairo_t* cr, const std::string& utf8, const PangoFontDescription* font, const Rgb& colour,
              const TextBox& box) {
    if (utf8.empty() || box.width <= 0 || box.height <= 0) return;
    auto layout = GObjectPtr<PangoLayout>::take(pango_cairo_create_layout(cr));
    useProgramLanguage(layout.get());
    pango_layout_set_font_description(layout.get(), font);
    pango_layout_set_text(layout.get(), utf8.c_str(), -1);
    if (box.wrap) {
        // Pango counts widths in 1/PANGO_SCALE of a pixel. The set width also gives Pango the span
        // in which it aligns each line.
        pango_layout_set_width(layout.get(), box.width * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    } else {
        // Line breaks in the text start no new line here, and with no width set a long text runs
        // on until the clip cuts it.
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    }
    const PangoAlignment alignment = box.hAlign == HAlign::Centre  ? PANGO_ALIGN_CENTER
                                     : box.hAlign == HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout.get(), alignment);

    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    int x = box.x;
    if (!box.wrap) {
        // A single line is placed by its own width; a wrapped text by Pango.
        if (box.hAlign == HAlign::Centre) x += (box.width - logical.width) / 2;
        else if (box.hAlign == HAlign::Right) x += box.width - logical.width;
    }
    int y = box.y;
    // Text taller than the box gives a negative offset: 16 pixels in a box of 10 move y up by 3,
    // cutting top and bottom alike.
    if (box.vAlign == VAlign::Centre) y += (box.height - logical.height) / 2;
    else if (box.vAlign == VAlign::Bottom) y += box.height - logical.height;

    // The clip and colour set below end with the restore, so the caller's later drawing is not
    // confined to this box.
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    setSource(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

void warmUpFonts(const Theme& theme) {
    using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    using CairoPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 16), cairo_surface_destroy);
    CairoPtr cr(cairo_create(surface.get()), cairo_destroy);
    for (int weight : {400, 700}) {
        FontPtr font = fontFor(Font{.face = {}, .pixelHeight = 12, .weight = weight}, theme);
        drawText(cr.get(), "Aa 岚鹊", font.get(), theme.text, {.width = 64, .height = 16});
    }
    base::tracePhase("fonts loaded");
}

}  // namespace kit::gtk
