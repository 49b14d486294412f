/*
 * Turns the desktop's GTK theme into plain colours and a font family, and layout colours and fonts
 * into cairo and Pango values. Theme::fromDesktop takes a snapshot: the Theme it returns keeps no
 * tie to GTK and does not follow later theme changes. fontFor and guiFont draw on that snapshot,
 * while rgbOf takes its default colour from the caller.
 */
#include "kit/gtk/theme.h"

#include <gtk/gtk.h>

#include "kit/gtk/owners.h"
#include "kit/gtk/stand_in_theme.h"

namespace kit::gtk {

namespace {

// A theme need not define each name, so every lookup carries a fallback colour.
Rgb lookup(GtkStyleContext* context, const char* name, Rgb fallback) {
    GdkRGBA c;
    if (!gtk_style_context_lookup_color(context, name, &c)) return fallback;
    return {c.red, c.green, c.blue};
}

Rgb scaled(const Rgb& c, double factor) { return {c.r * factor, c.g * factor, c.b * factor}; }

}  // namespace

Theme Theme::fromDesktop() {
    // Named colours live on any widget's style context; a window that is
    // never shown is enough to read them.
    auto probe = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkStyleContext* context = gtk_widget_get_style_context(probe.get());
    if (StandInTheme::inUse()) StandInTheme::lendColours(context);

    Theme theme;
    theme.face = lookup(context, "theme_bg_color", {0.941, 0.941, 0.941});
    theme.text = lookup(context, "theme_fg_color", {0, 0, 0});
    theme.selection = lookup(context, "theme_selected_bg_color", {0.0, 0.329, 0.890});
    theme.field = lookup(context, "theme_base_color", {1, 1, 1});
    theme.grayText = lookup(context, "insensitive_fg_color", {0.427, 0.427, 0.427});
    theme.caption = theme.selection;
    // The classic 3D edges, derived from the face so they suit any theme.
    theme.light = {1, 1, 1};
    // With the fallback face of 0.941 the shadow comes to about 0.628 and the dark shadow to about
    // 0.412.
    theme.shadow = scaled(theme.face, 0.667);
    theme.darkShadow = scaled(theme.face, 0.4375);

    // g_object_get hands over a newly allocated string, which the owner below frees; it stays null
    // if the setting is unset.
    gchar* fontName = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &fontName, nullptr);
    GCharPtr fontNameOwner(fontName);
    FontPtr desktopFont(pango_font_description_from_string(fontName ? fontName : "Sans"));
    // The family is null when the font name holds none, such as a bare size. The string belongs to
    // desktopFont, so it is copied into the theme.
    const char* family = pango_font_description_get_family(desktopFont.get());
    theme.guiFontFamily = family ? family : "Sans";

    // GTK keeps its own reference to a toplevel window, so dropping ours would not be enough to
    // free the probe.
    gtk_widget_destroy(probe.get());
    return theme;
}

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128/255 (about 0.502) and blue 1.
Rgb rgbOf(Colour colour, const Rgb& systemDefault) {
    if (colour == kSystemDefault) return systemDefault;
    return {(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0};
}

void setSource(cairo_t* cr, const Rgb& colour) { cairo_set_source_rgb(cr, colour.r, colour.g, colour.b); }

// The top and left lines stop one pixel short, leaving the top right and bottom left corners to
// bottomRight. In a 10 by 10 box the top line covers x 0 to 8 and the right line all of column 9.
void drawEdge(cairo_t* cr, int x, int y, int width, int height, const Rgb& topLeft, const Rgb& bottomRight) {
    if (width <= 0 || height <= 0) return;
    setSource(cr, topLeft);
    cairo_rectangle(cr, x, y, width - 1, 1);
    cairo_rectangle(cr, x, y, 1, height - 1);
    cairo_fill(cr);
    setSource(cr, bottomRight);
    cairo_rectangle(cr, x, y + height - 1, width, 1);
    cairo_rectangle(cr, x + width - 1, y, 1, height);
    cairo_fill(cr);
}

FontPtr fontFor(const Font& font, const Theme& theme) {
    FontPtr description(pango_font_description_new());
    std::string family = font.face.empty() ? theme.guiFontFamily : std::string(font.face);
    family += ",sans-serif";
    pango_font_description_set_family(description.get(), family.c_str());
    // Only the size of pixelHeight counts, not its sign: -16 and 16 both give 16 pixels, and 0
    // gives 12.
    const int pixels = font.pixelHeight != 0 ? (font.pixelHeight < 0 ? -font.pixelHeight : font.pixelHeight) : 12;
    pango_font_description_set_absolute_size(description.get(), pixels * PANGO_SCALE);
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(font.weight > 0 ? font.weight : 400));
    return description;
}

FontPtr guiFont(const Theme& theme) { return fontFor(Font{}, theme); }

void useProgramLanguage(PangoLayout* layout) {
    // Pango consults the context's language for font fallback. Layouts are
    // made with pango_cairo_create_layout, which gives each its own context.
    pango_context_set_language(pango_layout_get_context(layout), pango_language_from_string("zh-cn"));
    // A layout does not reliably notice changes made straight to its context, so it is told to lay
    // out afresh.
    pango_layout_context_changed(layout);
}

}  // namespace kit::gtk
