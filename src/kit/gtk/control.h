// A control on a window: the common part (widget, size, cursor, mouse
// events, drag-anywhere) and the per-kind operations, which do nothing on a
// control of another kind.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "kit/kit.h"
#include "kit/gtk/accessible.h"
#include "kit/gtk/owners.h"

namespace kit::gtk {

class Window;
struct Theme;

class Control {
public:
    Control(Window& window, const ControlRecord& record);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    // Null for controls without a widget (timers).
    GtkWidget* widget() const { return widget_.get(); }
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool initiallyVisible() const { return visible_; }

    virtual void setPicture(const Bytes&) {}
    virtual void setText(const std::string& /*utf8*/) {}
    virtual void setTimerPeriod(int /*milliseconds*/) {}
    virtual int progressPosition() const { return 0; }
    virtual void setProgressPosition(int) {}
    virtual int progressMaximum() const { return 0; }
    virtual void navigate(const std::string& /*utf8*/) {}
    virtual void refresh() {}
    // Web views: the keyboard goes to the page.
    virtual void takeFocus() {}
    virtual void loadHtml(const std::string& /*html*/) {}
    virtual bool loading() const { return false; }
    // The window's created event has run.
    virtual void windowCreated() {}
    // The window is about to show for the first time; then it has painted
    // (or, one that stays off the screen, has waited long enough for that).
    virtual void beforeFirstShow() {}
    virtual void windowSettled() {}
    // Kept off the screen for now; the window shows a blank area in its place.
    virtual bool heldBack() const { return false; }
    // The window is going away: end timers and animations now.
    virtual void shutDown() {}

protected:
    // How left-button presses reach the control.
    enum class Mouse {
        Own,         // pressed and released events, whatever the window's settings
        DragSource,  // on a drag-anywhere window a press moves the window instead
        Itself,      // the widget handles the mouse itself (web views)
    };
    // Takes the control's widget (a floating reference is sunk): size,
    // sensitivity, cursor and mouse events from the record.
    void adopt(GtkWidget* widget, const ControlRecord& record, Mouse mouse);

    // Hooks for controls that react to the left button themselves (buttons).
    virtual void leftPressed() {}
    virtual void leftReleased(bool /*inside*/) {}
    virtual void pointerMoved(bool /*inside*/) {}
    virtual void hoverChanged(bool /*hovering*/) {}

    Window& window() const { return window_; }
    const Theme& theme() const;
    // The control shows a new text or caption.
    void textShown(const std::string& utf8) { accessibleTextChanged(widget_.get(), accessible_, utf8); }
    bool leftButtonDown() const { return leftDown_; }

private:
    static gboolean onPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static void onRealize(GtkWidget*, gpointer self);
    bool inside(double x, double y) const;

    Window& window_;
    std::string name_;
    ControlKind kind_;
    int left_, top_, width_, height_;
    bool visible_;
    Cursor cursor_;
    Mouse mouse_ = Mouse::Itself;
    bool leftDown_ = false;
    GObjectPtr<GtkWidget> widget_;
    AccessibleLook accessible_;
};

// Modifier keys of a GDK event as the kit's key mask.
int keyMask(guint state);

std::unique_ptr<Control> makeLabel(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makePictureBox(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeProgressBar(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeTimer(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeTransparentLabel(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeButton(Window& window, const ControlRecord& record);
std::unique_ptr<Control> makeWebView(Window& window, const ControlRecord& record);

std::unique_ptr<Control> makeControl(Window& window, const ControlRecord& record);

}  // namespace kit::gtk
