// One top-level window built from a layout: an undecorated GtkWindow whose
// frame we draw, a GtkLayout client area holding the controls (clipped to
// it), and the window's state, tray icon and popup menu.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/gtk/control.h"
#include "kit/gtk/menus.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/rules.h"
#include "kit/picture/picture.h"

namespace kit::gtk {

class GtkKit;
class TrayIcon;

class Window : public std::enable_shared_from_this<Window> {
public:
    Window(GtkKit& kit, WindowId id, const WindowLayout& layout, Bindings bindings, bool modal);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the widgets and controls, hidden; no event is raised meanwhile.
    void build(const WindowLayout& layout);
    // The created event has run: controls that waited for it go on.
    void created();
    // The first show, by the start position.
    void showFirst();
    // Ends everything the window runs and destroys its widgets.
    void tearDown();

    GtkKit& kit() const { return kit_; }
    WindowId id() const { return id_; }
    const std::string& name() const { return name_; }
    bool building() const { return building_; }
    bool dragAnywhere() const { return dragAnywhere_; }
    GtkWidget* toplevel() const { return toplevel_.get(); }
    bool escCloses() const { return escCloses_; }
    // Whether Esc going down now closes the window: where the keyboard is
    // decides (kit/rules.h: escClosesWindow).
    bool escClosesNow() const;
    Control* control(std::string_view name) const;
    template <typename Predicate>
    bool anyControl(Predicate predicate) const {
        for (const auto& c : controls_) {
            if (predicate(*c)) return true;
        }
        return false;
    }
    // The handler bound to an event of this window or one of its controls.
    Handler handlerFor(EventKind kind, std::string_view control) const;
    // Raises an event of this window through the kit.
    void raise(Event event) const;

    void present();
    void scheduleDestroy();
    // Stacks the controls' windows as the layout has them (the first row on top).
    void restackControls();
    void setModalLoop(GMainLoop* loop) { modalLoop_ = loop; }

    void setVisible(bool visible);
    void setState(WindowState state);
    void setBorder(Border border);
    int width() const;
    int height() const;
    void applyRoundCorners(int cornerWidth, int cornerHeight);

    void setTrayIcon(const Bytes& iconFile);
    void removeTrayIcon();
    void showTrayNotice(const Text& title, const Text& text);
    void popupMenu(std::string_view item);

    // Drag anywhere: a left press on the background or a drag-source control.
    void dragPressed(const std::string& control, const GdkEventButton* event);
    // True while a press waits to become a move or a click.
    bool dragPending() const { return drag_.has_value(); }
    // The pointer is at this root position: past the drag threshold the
    // window starts to move.
    void dragMotion(double rootX, double rootY, guint32 time);
    // Ends a pending press; true when it was a plain click (no move).
    bool dragReleased();

private:
    struct Binding {
        EventKind kind;
        std::string control;
        Handler handler;
    };
    struct PendingDrag {
        std::string control;
        double rootX = 0, rootY = 0;
    };

    void applyFrame();
    Menu::Chosen reportMenuChoice() const;
    void centre();
    void applyState(WindowState state);
    bool minimised() const;
    static gboolean onDrawFrame(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onDrawClient(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean onBackgroundPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onBackgroundMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean onBackgroundRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static void onLayoutMap(GtkWidget*, gpointer self);
    static gboolean onFirstMap(GtkWidget* widget, GdkEvent*, gpointer self);
    static gboolean onFirstPaint(GtkWidget* widget, cairo_t*, gpointer self);
    static gboolean onSettled(gpointer self);

    GtkKit& kit_;
    const WindowId id_;
    const std::string name_;
    std::string title_;
    Border border_;
    bool controlBox_;
    Colour background_;
    StartPosition startPosition_;
    int left_, top_, width_, height_;
    bool dragAnywhere_, escCloses_, pagesKeepEsc_, skipTaskbar_;
    std::vector<MenuRecord> menu_;
    std::vector<std::string> menuCaptions_;  // owners of the menu records' texts
    std::vector<Binding> bindings_;

    bool building_ = false;
    bool tornDown_ = false;
    GObjectPtr<GtkWidget> toplevel_;
    GtkWidget* frame_ = nullptr;   // inside our frame: menu bar and client; owned by the toplevel
    GtkWidget* client_ = nullptr;  // owned by the toplevel
    std::vector<std::unique_ptr<Control>> controls_;  // layout order: first on top

    // Window state: what we asked the window manager for, kept so that a
    // hidden window comes back as it went.
    bool minimisedWish_ = false;
    bool hiddenMinimised_ = false;
    std::optional<WindowState> pendingState_;

    std::optional<PendingDrag> drag_;
    GMainLoop* modalLoop_ = nullptr;
    SourceId destroyIdle_;
    // After the first show: its first paint, or a while for a window that
    // stays off the screen (minimised), then what waited for it.
    SourceId settle_;
    bool settled_ = false;
    std::unique_ptr<TrayIcon> tray_;
    picture::Image trayPicture_;  // what the icon shows, for its notices
    std::unique_ptr<Menu> popup_;
    std::unique_ptr<Menu> bar_;
};

}  // namespace kit::gtk
