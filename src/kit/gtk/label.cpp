// Label: a rectangle in its background colour, an optional picture tiled from
// the top-left corner, and an optional text.
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/image.h"
#include "kit/gtk/text.h"

namespace kit::gtk {

namespace {

// Everything is painted in one draw handler from values kept since construction; only the text
// changes later.
class Label final : public Control {
public:
    Label(Window& window, const ControlRecord& record)
        : Control(window, record),
          background_(record.background),
          textColour_(record.textColour),
          text_(record.text),
          font_(fontFor(record.font, theme())),
          hAlign_(record.hAlign),
          vAlign_(record.vAlign) {
        const std::vector<picture::Frame> frames = builtinFrames(record.picture);
        // Only the first frame is used, so an animated picture stays still. `tile_` stays null
        // without a picture or when the conversion fails, and onDraw then leaves the plain
        // background.
        if (!frames.empty()) tile_ = surfaceFromImage(frames.front().image);
        GtkWidget* area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(onDraw), this);
        adopt(area, record, Mouse::DragSource);
    }

    void setText(const std::string& utf8) override {
        text_ = utf8;
        // Only a redraw is asked for: the new text is laid out in the size the label already has.
        gtk_widget_queue_draw(widget());
    }

private:
    static gboolean onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
        auto& l = *static_cast<Label*>(self);
        const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
        setSource(cr, rgbOf(l.background_, l.theme().face));
        cairo_paint(cr);
        if (l.tile_) {
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(l.tile_.get());
            // The pattern starts at the widget's own corner: a tile 20 wide on a label 50 wide is
            // drawn at 0, 20 and 40, the last cut to 10.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            // The context holds its own reference to the pattern while it is the source.
            cairo_pattern_destroy(pattern);
        }
        drawText(cr, l.text_, l.font_.get(), rgbOf(l.textColour_, l.theme().text),
                 {.width = width, .height = height, .hAlign = l.hAlign_, .vAlign = l.vAlign_, .wrap = true});
        // TRUE ends the draw signal here, so no later handler paints over the label.
        return TRUE;
    }

    Colour background_, textColour_;
    std::string text_;
    FontPtr font_;
    HAlign hAlign_;
    VAlign vAlign_;
    SurfacePtr tile_;
};

}  // namespace

std::unique_ptr<Control> makeLabel(Window& window, const ControlRecord& record) {
    return std::make_unique<Label>(window, record);
}

}  // namespace kit::gtk
