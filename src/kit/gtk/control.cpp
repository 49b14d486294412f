/*
 * Gives widgets the behaviour that controls share. A derived constructor builds its widget and
 * passes it to adopt(), which sizes it and connects signals with the control as user data; the
 * static handlers turn that pointer back into the control. A left press either starts a window
 * drag or becomes a window event plus a call to a virtual hook, and leftDown_ ties a release to
 * its press. makeControl() picks the factory for a record's kind.
 */
#include "kit/gtk/control.h"

#include <algorithm>

#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/window.h"

namespace kit::gtk {

// Bits without a kit counterpart, such as held mouse buttons, are dropped; Ctrl and Shift together
// give kCtrl | kShift.
int keyMask(guint state) {
    int keys = 0;
    if (state & GDK_CONTROL_MASK) keys |= kCtrl;
    if (state & GDK_SHIFT_MASK) keys |= kShift;
    if (state & GDK_MOD1_MASK) keys |= kAlt;
    return keys;
}

// Keeps a reference to the window, which must outlive the control. widget_ stays null until
// adopt() runs.
Control::Control(Window& window, const ControlRecord& record)
    : window_(window),
      name_(record.name),
      kind_(record.kind),
      left_(record.left),
      top_(record.top),
      width_(record.width),
      height_(record.height),
      visible_(record.visible),
      cursor_(record.cursor) {}

Control::~Control() {
    // The widget can outlive the control if something else holds a reference. Matching by data
    // also drops the handlers a derived class connected with this as their data.
    if (widget_) g_signal_handlers_disconnect_by_data(widget_.get(), this);
}

const Theme& Control::theme() const { return window_.kit().theme(); }

void Control::adopt(GtkWidget* widget, const ControlRecord& record, Mouse mouse) {
    widget_ = GObjectPtr<GtkWidget>::take(widget);
    mouse_ = mouse;
    // The control's name on its widget, for inspectors and tests.
    gtk_widget_set_name(widget, name_.c_str());
    // Kept because textShown() needs it again at each change of text.
    accessible_ = accessibleLook(record);
    applyAccessibleLook(widget, accessible_);
    // GTK reads -1 as "no size set", so a negative size from the record is raised to 0.
    gtk_widget_set_size_request(widget, std::max(record.width, 0), std::max(record.height, 0));
    gtk_widget_set_sensitive(widget, !record.disabled);
    // Connected before the early return, so widgets that handle the mouse themselves get their
    // cursor too. The cursor has to wait for this signal because an unrealized widget has no GDK
    // window yet.
    g_signal_connect(widget, "realize", G_CALLBACK(onRealize), this);
    if (mouse == Mouse::Itself) return;
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(onPress), this);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(onRelease), this);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(onCrossing), this);
}

void Control::onRealize(GtkWidget* widget, gpointer self) {
    auto& c = *static_cast<Control*>(self);
    if (c.cursor_ != Cursor::Hand) return;
    auto cursor = GObjectPtr<GdkCursor>::take(gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer"));
    if (cursor) gdk_window_set_cursor(gtk_widget_get_window(widget), cursor.get());
}

// The right and bottom edges are outside: with a width of 10, x = 9.5 is inside and x = 10 is not.
bool Control::inside(double x, double y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

gboolean Control::onPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& c = *static_cast<Control*>(self);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    // GDK reports a double-click as press, release, press, double-press,
    // release; the extra double-press is no new press.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (c.mouse_ == Mouse::DragSource && c.window_.dragAnywhere()) {
        c.window_.dragPressed(c.name_, event);
        return TRUE;
    }
    // Handlers run by raise() may close the window; this reference keeps it alive until the
    // function returns.
    auto hold = c.window_.shared_from_this();
    // Set before the hook, so that leftButtonDown() is already true in it.
    c.leftDown_ = true;
    c.leftPressed();
    c.window_.raise({.kind = EventKind::LeftPressed,
                     .control = c.name_,
                     .x = static_cast<int>(event->x),
                     .y = static_cast<int>(event->y),
                     .keys = keyMask(event->state)});
    return TRUE;
}

gboolean Control::onRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& c = *static_cast<Control*>(self);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    auto hold = c.window_.shared_from_this();
    const Event released{.kind = EventKind::LeftReleased,
                         .control = c.name_,
                         .x = static_cast<int>(event->x),
                         .y = static_cast<int>(event->y),
                         .keys = keyMask(event->state)};
    // Tested before leftDown_, because a press that began a drag never set that flag.
    if (c.window_.dragPending()) {
        // A press that never moved the window is a click on the control.
        if (c.window_.dragReleased()) c.window_.raise(released);
        return TRUE;
    }
    if (!c.leftDown_) return TRUE;
    // Cleared before the event and the hook, which then see the button as up. The event goes
    // first, so a button's Clicked follows its LeftReleased.
    c.leftDown_ = false;
    c.window_.raise(released);
    c.leftReleased(c.inside(event->x, event->y));
    return TRUE;
}

gboolean Control::onMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto& c = *static_cast<Control*>(self);
    if (c.window_.dragPending()) {
        // Root coordinates, since positions relative to the widget would shift as the window
        // moves.
        c.window_.dragMotion(event->x_root, event->y_root, event->time);
        return TRUE;
    }
    c.pointerMoved(c.inside(event->x, event->y));
    return FALSE;
}

gboolean Control::onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto& c = *static_cast<Control*>(self);
    // GDK turns the first motion out of a control into a leave event: it
    // counts as motion for a pending drag (thin bars are left at once).
    if (event->type == GDK_LEAVE_NOTIFY && c.window_.dragPending()) {
        c.window_.dragMotion(event->x_root, event->y_root, event->time);
    }
    // Crossings caused by grabs (menus, window moves) say nothing about
    // where the pointer is.
    if (event->mode != GDK_CROSSING_NORMAL) return FALSE;
    c.hoverChanged(event->type == GDK_ENTER_NOTIFY);
    return FALSE;
}

std::unique_ptr<Control> makeControl(Window& window, const ControlRecord& record) {
    switch (record.kind) {
        case ControlKind::Label: return makeLabel(window, record);
        case ControlKind::PictureBox: return makePictureBox(window, record);
        case ControlKind::ProgressBar: return makeProgressBar(window, record);
        case ControlKind::Timer: return makeTimer(window, record);
        case ControlKind::TransparentLabel: return makeTransparentLabel(window, record);
        case ControlKind::Button: return makeButton(window, record);
        case ControlKind::WebView: return makeWebView(window, record);
    }
    // Reached when kind holds none of the listed values; callers get a null control.
    return nullptr;
}

}  // namespace kit::gtk
