// Button: a push button drawn in the system button colours. Style 0 is flat
// (a thin raised frame while hovered or pressed), style 1 a raised button
// that sinks while pressed and shows a frame while focused. The caption is
// centred and wraps; the picture is drawn masked; the content moves one
// pixel right and down while pressed.
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/image.h"
#include "kit/gtk/text.h"
#include "kit/gtk/window.h"

namespace kit::gtk {

namespace {

class Button final : public Control {
public:
    Button(Window& window, const ControlRecord& record)
        : Control(window, record), flat_(record.buttonStyle == ButtonStyle::Flat), caption_(record.text), font_(guiFont(theme())) {
        const std::vector<picture::Frame> frames = builtinFrames(record.picture);
        if (!frames.empty()) picture_ = surfaceFromImage(picture::maskTopLeft(frames.front().image));
        GtkWidget* area = gtk_drawing_area_new();
        gtk_widget_set_can_focus(area, record.tabStop);
        gtk_widget_add_events(area, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
        g_signal_connect(area, "draw", G_CALLBACK(onDraw), this);
        g_signal_connect(area, "key-press-event", G_CALLBACK(onKeyPress), this);
        g_signal_connect(area, "key-release-event", G_CALLBACK(onKeyRelease), this);
        g_signal_connect(area, "focus-in-event", G_CALLBACK(onFocusChange), this);
        g_signal_connect(area, "focus-out-event", G_CALLBACK(onFocusChange), this);
        adopt(area, record, Mouse::Own);
    }

    void setText(const std::string& utf8) override {
        caption_ = utf8;
        textShown(utf8);
        gtk_widget_queue_draw(widget());
    }

private:
    void setLook(bool pressed, bool hover) {
        if (pressed == pressed_ && hover == hover_) return;
        pressed_ = pressed;
        hover_ = hover;
        gtk_widget_queue_draw(widget());
    }

    void clicked() {
        auto hold = window().shared_from_this();
        window().raise({.kind = EventKind::Clicked, .control = name()});
    }

    void leftPressed() override {
        if (gtk_widget_get_can_focus(widget())) gtk_widget_grab_focus(widget());
        setLook(true, true);
    }
    void pointerMoved(bool inside) override {
        // While the button is held the look follows the pointer in and out.
        setLook(leftButtonDown() && inside, inside);
    }
    void hoverChanged(bool hovering) override { setLook(leftButtonDown() && hovering, hovering); }
    void leftReleased(bool inside) override {
        setLook(false, inside);
        if (inside) clicked();
    }

    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
        auto& b = *static_cast<Button*>(self);
        switch (event->keyval) {
            case GDK_KEY_space:
            case GDK_KEY_KP_Space: b.setLook(true, b.hover_); return TRUE;
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
            case GDK_KEY_ISO_Enter: b.clicked(); return TRUE;
            default: return FALSE;
        }
    }

    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
        auto& b = *static_cast<Button*>(self);
        if ((event->keyval != GDK_KEY_space && event->keyval != GDK_KEY_KP_Space) || !b.pressed_) return FALSE;
        b.setLook(false, b.hover_);
        b.clicked();
        return TRUE;
    }

    static gboolean onFocusChange(GtkWidget* widget, GdkEventFocus*, gpointer) {
        gtk_widget_queue_draw(widget);
        return FALSE;
    }

    static gboolean onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
        auto& b = *static_cast<Button*>(self);
        const Theme& t = b.theme();
        const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
        const bool focused = gtk_widget_has_focus(widget);
        setSource(cr, t.face);
        cairo_paint(cr);

        if (b.flat_) {
            if (b.hover_ || b.pressed_) drawEdge(cr, 0, 0, w, h, t.light, t.shadow);
        } else {
            int x = 0, y = 0, ew = w, eh = h;
            if (focused) {
                // The focused button's black frame, the 3D edge inside it.
                setSource(cr, Rgb{0, 0, 0});
                cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                x = y = 1;
                ew -= 2;
                eh -= 2;
            }
            if (b.pressed_) {
                drawEdge(cr, x, y, ew, eh, t.shadow, t.shadow);
            } else {
                drawEdge(cr, x, y, ew, eh, t.light, t.darkShadow);
                drawEdge(cr, x + 1, y + 1, ew - 2, eh - 2, t.face, t.shadow);
            }
        }

        const int shift = b.pressed_ ? 1 : 0;
        // The content stays inside a raised button's edge; a flat button has
        // none, so its picture may reach the border.
        const int inset = b.flat_ ? 0 : 2;
        cairo_save(cr);
        cairo_rectangle(cr, inset, inset, std::max(0, w - 2 * inset), std::max(0, h - 2 * inset));
        cairo_clip(cr);
        int textLeft = 3;
        if (b.picture_) {
            const int pw = cairo_image_surface_get_width(b.picture_.get());
            const int ph = cairo_image_surface_get_height(b.picture_.get());
            // Alone, the picture is centred both ways; with a caption it
            // stands at the left and the caption takes the rest.
            const int px = b.caption_.empty() ? (w - pw) / 2 : 3;
            const int py = (h - ph) / 2;
            cairo_set_source_surface(cr, b.picture_.get(), px + shift, py + shift);
            cairo_paint(cr);
            if (!b.caption_.empty()) textLeft = px + pw + 2;
        }
        const bool enabled = gtk_widget_is_sensitive(widget);
        drawText(cr, b.caption_, b.font_.get(), enabled ? t.text : t.grayText,
                 {.x = textLeft + shift,
                  .y = 3 + shift,
                  .width = w - textLeft - 3,
                  .height = h - 6,
                  .hAlign = HAlign::Centre,
                  .vAlign = VAlign::Centre,
                  .wrap = true});
        cairo_restore(cr);

        if (focused && !b.flat_ && w > 8 && h > 8) {
            // The dotted focus rectangle.
            const double dash = 1;
            setSource(cr, t.text);
            cairo_set_dash(cr, &dash, 1, 0);
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, 4.5, 4.5, w - 9, h - 9);
            cairo_stroke(cr);
        }
        return TRUE;
    }

    bool flat_;
    std::string caption_;
    FontPtr font_;
    SurfacePtr picture_;
    bool pressed_ = false, hover_ = false;
};

}  // namespace

std::unique_ptr<Control> makeButton(Window& window, const ControlRecord& record) {
    return std::make_unique<Button>(window, record);
}

}  // namespace kit::gtk
