#include "kit/gtk/window.h"

#include <cstdlib>

#include "base/startup_trace.h"
#include "base/text.h"
#include "kit/gtk/desktop_notice.h"
#include "kit/gtk/device_shape.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/text.h"
#include "kit/gtk/theme.h"
#include "kit/gtk/tray.h"
#include "kit/picture/picture.h"

namespace kit::gtk {

namespace {

// A window still unpainted this long after its first show (minimised, or
// hidden again at once) stops waiting for its paint.
constexpr guint kLongestUnpaintedMs = 300;

}  // namespace

Window::Window(GtkKit& kit, WindowId id, const WindowLayout& layout, Bindings bindings, bool modal)
    : kit_(kit),
      id_(id),
      name_(layout.window.name),
      title_(layout.window.title),
      border_(layout.window.border),
      controlBox_(layout.window.controlBox),
      background_(layout.window.background),
      startPosition_(layout.window.startPosition),
      left_(layout.window.left),
      top_(layout.window.top),
      width_(layout.window.width),
      height_(layout.window.height),
      dragAnywhere_(layout.window.dragAnywhere),
      escCloses_(layout.window.escCloses),
      pagesKeepEsc_(layout.window.pagesKeepEsc),
      // A modal window is owned by an invisible window of the program and so
      // never has a taskbar button of its own.
      skipTaskbar_(modal || !layout.window.showInTaskbar) {
    // The records point into these strings; reserving first keeps them put.
    menuCaptions_.reserve(layout.menu.size());
    for (const MenuRecord& item : layout.menu) {
        menuCaptions_.emplace_back(item.caption);
        MenuRecord copy = item;
        copy.caption = menuCaptions_.back();
        menu_.push_back(copy);
    }
    for (kit::Binding& b : bindings) {
        bindings_.push_back({b.kind, std::string(b.control), std::move(b.handler)});
    }
}

Window::~Window() { tearDown(); }

void Window::build(const WindowLayout& layout) {
    building_ = true;
    toplevel_ = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = GTK_WINDOW(toplevel_.get());
    gtk_window_set_role(window, name_.c_str());
    gtk_window_set_title(window, title_.c_str());
    // Frames and captions are ours, drawn in the client of an undecorated window.
    gtk_window_set_decorated(window, FALSE);
    gtk_widget_set_app_paintable(toplevel_.get(), TRUE);
    gtk_window_set_skip_taskbar_hint(window, skipTaskbar_);
    gtk_window_set_default_size(window, width_, height_);

    // Inside the frame: the menu bar, when the layout has a visible menu, and
    // the client area under it.
    frame_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), frame_);
    bar_ = Menu::bar(menu_, reportMenuChoice());
    if (bar_) gtk_box_pack_start(GTK_BOX(frame_), bar_->widget(), FALSE, FALSE, 0);
    client_ = gtk_layout_new(nullptr, nullptr);
    gtk_widget_add_events(client_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    gtk_box_pack_start(GTK_BOX(frame_), client_, TRUE, TRUE, 0);
    applyFrame();

    g_signal_connect(toplevel_.get(), "draw", G_CALLBACK(onDrawFrame), this);
    g_signal_connect_after(toplevel_.get(), "key-press-event", G_CALLBACK(onKeyPress), this);
    g_signal_connect(toplevel_.get(), "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(toplevel_.get(), "window-state-event", G_CALLBACK(onStateEvent), this);
    g_signal_connect(client_, "draw", G_CALLBACK(onDrawClient), this);
    g_signal_connect(client_, "button-press-event", G_CALLBACK(onBackgroundPress), this);
    g_signal_connect(client_, "motion-notify-event", G_CALLBACK(onBackgroundMotion), this);
    g_signal_connect(client_, "button-release-event", G_CALLBACK(onBackgroundRelease), this);
    g_signal_connect_after(client_, "map", G_CALLBACK(onLayoutMap), this);
    if (base::tracingStartup()) g_signal_connect(toplevel_.get(), "map-event", G_CALLBACK(onFirstMap), this);
    g_signal_connect_after(toplevel_.get(), "draw", G_CALLBACK(onFirstPaint), this);

    for (const ControlRecord& record : layout.controls) {
        if (auto control = makeControl(*this, record)) controls_.push_back(std::move(control));
    }
    // A later child of the client draws above an earlier one, so the rows go
    // in from the last: the first row ends on top.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        GtkWidget* widget = (*it)->widget();
        if (!widget) continue;
        gtk_layout_put(GTK_LAYOUT(client_), widget, (*it)->left(), (*it)->top());
        if ((*it)->initiallyVisible()) gtk_widget_show(widget);
    }
    gtk_widget_show(client_);
    gtk_widget_show(frame_);
    building_ = false;
}

void Window::tearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    destroyIdle_.reset();
    settle_.reset();
    popup_.reset();
    bar_.reset();
    tray_.reset();
    drag_.reset();
    for (auto& control : controls_) control->shutDown();
    if (toplevel_) {
        g_signal_handlers_disconnect_by_data(toplevel_.get(), this);
        if (client_) g_signal_handlers_disconnect_by_data(client_, this);
        gtk_widget_destroy(toplevel_.get());
        frame_ = client_ = nullptr;
    }
    if (modalLoop_) g_main_loop_quit(std::exchange(modalLoop_, nullptr));
}

Control* Window::control(std::string_view name) const {
    for (const auto& c : controls_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

Handler Window::handlerFor(EventKind kind, std::string_view control) const {
    return boundHandler(bindings_, kind, control);
}

void Window::raise(Event event) const {
    event.window = id_;
    kit_.dispatch(event);
}

void Window::created() {
    for (auto& control : controls_) control->windowCreated();
}

void Window::showFirst() {
    GtkWindow* window = GTK_WINDOW(toplevel_.get());
    if (startPosition_ == StartPosition::Stored) gtk_window_move(window, left_, top_);
    // A window that starts minimised comes back from the taskbar centred.
    if (startPosition_ == StartPosition::Minimised) centre();
    applyState(stateAtStart(startPosition_));
    for (auto& control : controls_) control->beforeFirstShow();
    settle_.reset(g_timeout_add(kLongestUnpaintedMs, onSettled, this));
    gtk_window_present(window);
}

void Window::present() {
    GtkWindow* window = GTK_WINDOW(toplevel_.get());
    if (!gtk_widget_get_visible(toplevel_.get())) return;
    gtk_window_deiconify(window);
    minimisedWish_ = false;
    gtk_window_present(window);
}

void Window::scheduleDestroy() {
    if (tornDown_ || destroyIdle_.active()) return;
    destroyIdle_.reset(g_idle_add(
        [](gpointer self) -> gboolean {
            auto& w = *static_cast<Window*>(self);
            w.destroyIdle_.forget();
            w.kit_.destroyNow(w.id_);  // may free the window: nothing after this
            return G_SOURCE_REMOVE;
        },
        this));
}

bool Window::minimised() const { return minimisedWish_; }

void Window::setVisible(bool visible) {
    GtkWidget* widget = toplevel_.get();
    if (!visible) {
        if (!gtk_widget_get_visible(widget)) return;
        hiddenMinimised_ = minimised();
        gtk_widget_hide(widget);
        return;
    }
    if (gtk_widget_get_visible(widget)) return;
    // GTK maps a window iconified when asked to iconify it while unmapped.
    applyState(pendingState_.value_or(hiddenMinimised_ ? WindowState::Minimised : WindowState::Normal));
    pendingState_.reset();
    gtk_widget_show(widget);
}

void Window::setState(WindowState state) {
    if (state < WindowState::Normal || state > WindowState::Maximised) return;
    if (!gtk_widget_get_visible(toplevel_.get())) {
        // Only remembered; it acts when the window is shown.
        pendingState_ = state;
        return;
    }
    applyState(state);
}

// The one place a window state is carried out, shown or about to be.
void Window::applyState(WindowState state) {
    GtkWindow* window = GTK_WINDOW(toplevel_.get());
    minimisedWish_ = state == WindowState::Minimised;
    if (minimisedWish_) {
        gtk_window_iconify(window);
        return;
    }
    gtk_window_deiconify(window);
    if (state == WindowState::Maximised) {
        gtk_window_maximize(window);
        return;
    }
    gtk_window_unmaximize(window);
    if (state != WindowState::Centre) return;
    centre();
    // Centred on request (the tray's click) it also comes to the front: it
    // may lie under other programs' windows. One not yet shown is presented
    // when it shows.
    if (gtk_widget_get_visible(toplevel_.get())) gtk_window_present_with_time(window, gtk_get_current_event_time());
}

void Window::centre() {
    GdkDisplay* display = gtk_widget_get_display(toplevel_.get());
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle screen;
    gdk_monitor_get_geometry(monitor, &screen);
    gtk_window_move(GTK_WINDOW(toplevel_.get()), screen.x + (screen.width - width()) / 2,
                    screen.y + (screen.height - height()) / 2);
}

int Window::width() const {
    int w = 0;
    gtk_window_get_size(GTK_WINDOW(toplevel_.get()), &w, nullptr);
    return w;
}

int Window::height() const {
    int h = 0;
    gtk_window_get_size(GTK_WINDOW(toplevel_.get()), nullptr, &h);
    return h;
}

void Window::applyFrame() {
    const Insets in = frameInsets(border_, hasCaption(border_, title_, controlBox_));
    gtk_widget_set_margin_start(frame_, in.left);
    gtk_widget_set_margin_top(frame_, in.top);
    gtk_widget_set_margin_end(frame_, in.right);
    gtk_widget_set_margin_bottom(frame_, in.bottom);
    // Like the frame, the menu bar takes its height from the client area.
    int barHeight = 0;
    if (bar_) gtk_widget_get_preferred_height(bar_->widget(), nullptr, &barHeight);
    const int clientWidth = std::max(0, width_ - in.left - in.right);
    const int clientHeight = std::max(0, height_ - in.top - in.bottom - barHeight);
    gtk_widget_set_size_request(client_, clientWidth, clientHeight);
    gtk_layout_set_size(GTK_LAYOUT(client_), static_cast<guint>(clientWidth), static_cast<guint>(clientHeight));
}

void Window::setBorder(Border style) {
    if (style < Border::None || style > Border::FixedSunken || style == border_) return;
    // The outer rectangle stays; the client area takes what the frame gives up.
    width_ = width();
    height_ = height();
    border_ = style;
    applyFrame();
    gtk_window_resize(GTK_WINDOW(toplevel_.get()), width_, height_);
    gtk_widget_queue_draw(toplevel_.get());
}

void Window::applyRoundCorners(int cornerWidth, int cornerHeight) {
    // The shape acts on the X window, which exists once realized.
    gtk_widget_realize(toplevel_.get());
    const int scale = gtk_widget_get_scale_factor(toplevel_.get());
    if (scale > 1) {
        const auto rows = roundRectSpans(width() * scale, height() * scale, cornerWidth * scale, cornerHeight * scale);
        if (shapeInDevicePixels(gtk_widget_get_window(toplevel_.get()), rows)) return;
    }
    RegionPtr region(cairo_region_create());
    for (const Span& s : roundRectSpans(width(), height(), cornerWidth, cornerHeight)) {
        const cairo_rectangle_int_t row{s.left, s.y, s.right - s.left, 1};
        cairo_region_union_rectangle(region.get(), &row);
    }
    // GDK hands the shape to X only when it next paints the window, so ask
    // for a paint.
    gtk_widget_shape_combine_region(toplevel_.get(), region.get());
    gtk_widget_queue_draw(toplevel_.get());
}

void Window::setTrayIcon(const Bytes& iconFile) {
    if (!tray_) {
        GtkKit* kit = &kit_;
        const WindowId id = id_;
        tray_ = makeTrayIcon(id, [kit, id](TrayEvent event) {
            kit->dispatch({.kind = EventKind::Tray, .window = id, .tray = event});
        });
        if (!tray_) {
            // No tray on this desktop: the window keeps a taskbar button, or
            // once minimised nothing could bring it back.
            gtk_window_set_skip_taskbar_hint(GTK_WINDOW(toplevel_.get()), FALSE);
            return;
        }
    }
    trayPicture_ = picture::iconImage(iconFile);
    tray_->setImage(trayPicture_);
}

void Window::removeTrayIcon() { tray_.reset(); }

void Window::showTrayNotice(const Text& title, const Text& text) {
    // The tray host has no balloons of its own: the desktop's notification
    // service speaks for the icon.
    if (!tray_) return;
    sendDesktopNotice(base::cp936ToUtf8(title), base::cp936ToUtf8(text), trayPicture_);
}

Menu::Chosen Window::reportMenuChoice() const {
    GtkKit* kit = &kit_;
    const WindowId id = id_;
    return [kit, id](const std::string& caption) {
        kit->dispatch({.kind = EventKind::MenuSelected, .window = id, .control = caption});
    };
}

void Window::popupMenu(std::string_view item) {
    std::vector<MenuRecord> items = popupItems(menu_, item);
    if (items.empty()) return;
    kit_.useFullTheme();
    if (tray_ && tray_->takeMenu(items, reportMenuChoice())) return;
    popup_ = Menu::popup(items, reportMenuChoice());
    // A tray host that names the place of its click is believed; otherwise
    // the menu goes to the pointer.
    const std::optional<ScreenPoint> at = tray_ ? tray_->menuPoint() : std::nullopt;
    if (at) popup_->showAt(at->x, at->y);
    else popup_->showAtPointer();
}

void Window::dragPressed(const std::string& control, const GdkEventButton* event) {
    drag_ = PendingDrag{control, event->x_root, event->y_root};
}

void Window::dragMotion(double rootX, double rootY, guint32 time) {
    if (!drag_) return;
    int threshold = 8;
    g_object_get(gtk_widget_get_settings(toplevel_.get()), "gtk-dnd-drag-threshold", &threshold, nullptr);
    const double dx = rootX - drag_->rootX, dy = rootY - drag_->rootY;
    if (std::abs(dx) <= threshold && std::abs(dy) <= threshold) return;
    // Hand the move to the window manager from where the press was, so the
    // window catches up with the pointer at once.
    const PendingDrag start = *drag_;
    drag_.reset();
    gtk_window_begin_move_drag(GTK_WINDOW(toplevel_.get()), GDK_BUTTON_PRIMARY, static_cast<int>(start.rootX),
                               static_cast<int>(start.rootY), time);
}

bool Window::dragReleased() {
    const bool click = drag_.has_value();
    drag_.reset();
    return click;
}

gboolean Window::onDrawFrame(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    w.kit_.windowDrawn();
    const Theme& theme = w.kit_.theme();
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    setSource(cr, theme.face);
    cairo_paint(cr);
    if (w.border_ == Border::None) return FALSE;

    // Classic raised window edge, then the caption bar and sunken client edge.
    drawEdge(cr, 0, 0, width, height, theme.face, theme.darkShadow);
    drawEdge(cr, 1, 1, width - 2, height - 2, theme.light, theme.shadow);
    const bool caption = hasCaption(w.border_, w.title_, w.controlBox_);
    const Insets bare = frameInsets(w.border_, false);
    const Insets in = frameInsets(w.border_, caption);
    const bool sunken = w.border_ == Border::SizableSunken || w.border_ == Border::FixedSunken;
    const int edge = bare.left - (sunken ? 2 : 0);
    if (caption) {
        const int captionHeight = in.top - bare.top;
        setSource(cr, theme.caption);
        cairo_rectangle(cr, edge, edge, width - 2 * edge, captionHeight - 1);
        cairo_fill(cr);
        FontPtr font = fontFor(Font{.face = {}, .pixelHeight = 12, .weight = 700}, theme);
        drawText(cr, w.title_, font.get(), Rgb{1, 1, 1},
                 {.x = edge + 3, .y = edge, .width = width - 2 * edge - 6, .height = captionHeight - 1,
                  .vAlign = VAlign::Centre});
    }
    if (sunken) {
        const int cw = width - in.left - in.right, ch = height - in.top - in.bottom;
        drawEdge(cr, in.left - 2, in.top - 2, cw + 4, ch + 4, theme.shadow, theme.light);
        drawEdge(cr, in.left - 1, in.top - 1, cw + 2, ch + 2, theme.darkShadow, theme.face);
    }
    return FALSE;
}

gboolean Window::onDrawClient(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    if (gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget)))) {
        setSource(cr, rgbOf(w.background_, w.kit_.theme().face));
        cairo_paint(cr);
        // A held-back web view's place is blank, as an empty view would be.
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (const auto& c : w.controls_) {
            if (c->heldBack()) cairo_rectangle(cr, c->left(), c->top(), c->width(), c->height());
        }
        cairo_fill(cr);
    }
    return FALSE;
}

gboolean Window::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    // Connected after the default handler: a focused web view has seen the
    // key by now, and it only comes back here when the page did not use it.
    if (event->keyval != GDK_KEY_Escape || !w.escClosesNow()) return FALSE;
    w.scheduleDestroy();
    return TRUE;
}

gboolean Window::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    // While a window waits, a close is the user asking for the end.
    if (!w.kit_.endWaitOnClose()) w.scheduleDestroy();
    return TRUE;
}

gboolean Window::onStateEvent(GtkWidget* widget, GdkEventWindowState* event, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    // While hidden the window manager's view says nothing about how the
    // window should come back.
    if (!gtk_widget_get_visible(widget) || (event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN)) return FALSE;
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        w.minimisedWish_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    }
    return FALSE;
}

gboolean Window::onBackgroundPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    if (!w.dragAnywhere_ || event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
    w.dragPressed({}, event);
    return TRUE;
}

gboolean Window::onBackgroundMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    if (!w.drag_) return FALSE;
    w.dragMotion(event->x_root, event->y_root, event->time);
    return TRUE;
}

gboolean Window::onBackgroundRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    if (event->button != GDK_BUTTON_PRIMARY || !w.drag_) return FALSE;
    w.dragReleased();
    return TRUE;
}

void Window::onLayoutMap(GtkWidget*, gpointer self) { static_cast<Window*>(self)->restackControls(); }

void Window::restackControls() {
    // Each control has a window of its own, and one mapped later goes on top;
    // restack them from the last row up so the stacking follows the layout
    // whatever order GTK mapped them in.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        GtkWidget* widget = (*it)->widget();
        if (widget && gtk_widget_get_has_window(widget) && gtk_widget_get_realized(widget)) {
            gdk_window_raise(gtk_widget_get_window(widget));
        }
    }
}

gboolean Window::onFirstMap(GtkWidget* widget, GdkEvent*, gpointer self) {
    base::tracePhase(static_cast<Window*>(self)->name_, "mapped");
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onFirstMap), self);
    return FALSE;
}

gboolean Window::onFirstPaint(GtkWidget* widget, cairo_t*, gpointer self) {
    auto& w = *static_cast<Window*>(self);
    base::tracePhase(w.name_, "first paint");
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onFirstPaint), self);
    // Not from inside the paint: what comes next may change it.
    if (!w.settled_) w.settle_.reset(g_idle_add(onSettled, self));
    return FALSE;
}

gboolean Window::onSettled(gpointer self) {
    auto& w = *static_cast<Window*>(self);
    w.settle_.forget();
    w.settled_ = true;
    for (auto& control : w.controls_) control->windowSettled();
    return G_SOURCE_REMOVE;
}

bool Window::escClosesNow() const {
    GtkWidget* focus = toplevel_ ? gtk_window_get_focus(GTK_WINDOW(toplevel_.get())) : nullptr;
    const bool inView = focus && anyControl([focus](const Control& c) {
        return c.kind() == ControlKind::WebView && c.widget() &&
               (focus == c.widget() || gtk_widget_is_ancestor(focus, c.widget()));
    });
    return escClosesWindow({.escCloses = escCloses_, .pagesKeepEsc = pagesKeepEsc_},
                           inView ? EscFocus::WebView : EscFocus::Window);
}

}  // namespace kit::gtk
