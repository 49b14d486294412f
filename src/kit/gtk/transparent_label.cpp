// Transparent label: one line of text with no background over whatever lies
// beneath, aligned both ways and cut at the control's edge. It takes the
// mouse itself.
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/text.h"

namespace kit::gtk {

namespace {

class TransparentLabel final : public Control {
public:
    TransparentLabel(Window& window, const ControlRecord& record)
        : Control(window, record),
          text_(record.text),
          colour_(record.textColour),
          font_(fontFor(record.font, theme())),
          hAlign_(record.hAlign),
          vAlign_(record.vAlign) {
        GtkWidget* area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(onDraw), this);
        adopt(area, record, Mouse::Own);
    }

    void setText(const std::string& utf8) override {
        text_ = utf8;
        textShown(utf8);
        // Everything beneath is drawn again with the control, so the old text
        // disappears with it.
        gtk_widget_queue_draw(widget());
    }

private:
    static gboolean onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
        auto& l = *static_cast<TransparentLabel*>(self);
        drawText(cr, l.text_, l.font_.get(), rgbOf(l.colour_, l.theme().text),
                 {.width = gtk_widget_get_allocated_width(widget),
                  .height = gtk_widget_get_allocated_height(widget),
                  .hAlign = l.hAlign_,
                  .vAlign = l.vAlign_});
        return TRUE;
    }

    std::string text_;
    Colour colour_;
    FontPtr font_;
    HAlign hAlign_;
    VAlign vAlign_;
};

}  // namespace

std::unique_ptr<Control> makeTransparentLabel(Window& window, const ControlRecord& record) {
    return std::make_unique<TransparentLabel>(window, record);
}

}  // namespace kit::gtk
