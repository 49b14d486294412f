// Picture box: one picture at natural size from the top-left corner, clipped,
// over the background colour; an animated GIF plays when animate is on.
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/image.h"
#include "kit/gtk/rules.h"

namespace kit::gtk {

namespace {

// The picture is held as ready cairo surfaces, with current_ indexing the one drawn. A timeout is
// pending only while animate_ is set and at least two frames exist.
class PictureBox final : public Control {
public:
    PictureBox(Window& window, const ControlRecord& record)
        : Control(window, record), background_(record.background), animate_(record.animate) {
        GtkWidget* area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(onDraw), this);
        adopt(area, record, Mouse::DragSource);
        show(builtinFrames(record.picture));
    }

    // Bytes of no known picture kind clear the picture, silently.
    void setPicture(const Bytes& bytes) override { show(picture::decode(bytes)); }
    // The timeout carries a raw pointer to this object, so removing it keeps onNextFrame from
    // running later.
    void shutDown() override { nextFrame_.reset(); }

private:
    struct Shown {
        SurfacePtr surface;
        int delayMs;
    };

    void show(const std::vector<picture::Frame>& frames) {
        // The old timeout goes before the frames: onNextFrame divides by frames_.size(), which
        // must not be zero.
        nextFrame_.reset();
        frames_.clear();
        current_ = 0;
        for (const picture::Frame& f : frames) {
            // A frame that yields no surface is left out, so the count tested below is of drawable
            // frames.
            if (SurfacePtr s = surfaceFromImage(f.image)) frames_.push_back({std::move(s), frameDelayMs(f.delayMs)});
        }
        if (animate_ && frames_.size() > 1) scheduleNextFrame();
        gtk_widget_queue_draw(widget());
    }

    void scheduleNextFrame() {
        // Frames may have different delays, so each timeout runs once and the next is set from the
        // new current_.
        nextFrame_.reset(g_timeout_add(static_cast<guint>(frames_[current_].delayMs), onNextFrame, this));
    }

    static gboolean onNextFrame(gpointer self) {
        auto& p = *static_cast<PictureBox*>(self);
        // Forgotten first, because scheduleNextFrame() resets nextFrame_ and would otherwise
        // remove the source now running.
        p.nextFrame_.forget();
        p.current_ = (p.current_ + 1) % p.frames_.size();
        p.scheduleNextFrame();
        gtk_widget_queue_draw(p.widget());
        return G_SOURCE_REMOVE;
    }

    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
        auto& p = *static_cast<PictureBox*>(self);
        setSource(cr, rgbOf(p.background_, p.theme().face));
        cairo_paint(cr);
        // With no frames current_ is 0 and 0 < 0 fails, leaving the plain background.
        if (p.current_ < p.frames_.size()) {
            cairo_set_source_surface(cr, p.frames_[p.current_].surface.get(), 0, 0);
            cairo_paint(cr);
        }
        return TRUE;
    }

    Colour background_;
    bool animate_;
    std::vector<Shown> frames_;
    std::size_t current_ = 0;
    SourceId nextFrame_;
};

}  // namespace

std::unique_ptr<Control> makePictureBox(Window& window, const ControlRecord& record) {
    return std::make_unique<PictureBox>(window, record);
}

}  // namespace kit::gtk
