// Progress bar: a smooth horizontal bar with a thin sunken edge, drawn by us.
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/rules.h"

namespace kit::gtk {

namespace {

class ProgressBar final : public Control {
public:
    ProgressBar(Window& window, const ControlRecord& record)
        : Control(window, record), values_(record.minimum, record.maximum, record.position) {
        GtkWidget* area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(onDraw), this);
        adopt(area, record, Mouse::DragSource);
    }

    int progressPosition() const override { return values_.position; }
    void setProgressPosition(int position) override {
        // The new value shows only once onDraw runs again, hence the redraw request.
        values_.setPosition(position);
        gtk_widget_queue_draw(widget());
    }
    int progressMaximum() const override { return values_.maximum; }

private:
    static gboolean onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
        auto& p = *static_cast<ProgressBar*>(self);
        const Theme& theme = p.theme();
        // The size is read at each draw, so the bar follows a resize.
        const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
        setSource(cr, theme.field);
        cairo_paint(cr);
        drawEdge(cr, 0, 0, width, height, theme.shadow, theme.light);
        // One pixel on each side belongs to the edge; a width below 2 gives 0 rather than a
        // negative length.
        const int inner = std::max(0, width - 2);
        // Adding 0.5 before the cast rounds to the nearest pixel: width 102 leaves 100 inside, and
        // a fraction of 0.256 gives 25.6, so 26 are filled.
        const int filled = static_cast<int>(inner * p.values_.fraction() + 0.5);
        // At height 2 or less the edge takes all the rows and nothing is left to fill.
        if (filled > 0 && height > 2) {
            setSource(cr, theme.selection);
            cairo_rectangle(cr, 1, 1, filled, height - 2);
            cairo_fill(cr);
        }
        return TRUE;
    }

    ProgressValues values_;
};

}  // namespace

std::unique_ptr<Control> makeProgressBar(Window& window, const ControlRecord& record) {
    return std::make_unique<ProgressBar>(window, record);
}

}  // namespace kit::gtk
