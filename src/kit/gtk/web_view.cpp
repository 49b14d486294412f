// Web view: an embedded view of the program's web engine (the web module).
// It handles the mouse and keys itself; a disabled view shows its page but
// takes no input.
#include "base/address.h"
#include "base/startup_trace.h"
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/rules.h"
#include "kit/gtk/web_part.h"
#include "kit/gtk/window.h"

namespace kit::gtk {

namespace {

class WebView final : public Control {
public:
    WebView(Window& window, const ControlRecord& record)
        : Control(window, record), part_(window.kit().webPart()), initialAddress_(record.initialAddress) {
        GtkWidget* view = window.kit().web().newView();
        part_.setTextZoom(view, textZoom(record.textSize));
        adopt(view, record, Mouse::Itself);
    }

    // The initial address waits for the created event, which usually sends
    // the view elsewhere before it: no server hears from a window before its
    // created event has run.
    void windowCreated() override {
        if (!navigated_ && !initialAddress_.empty()) navigate(initialAddress_);
    }
    void navigate(const std::string& utf8) override {
        navigated_ = true;
        part_.load(widget(), base::viewAddress(utf8).c_str());
    }
    void refresh() override { part_.reload(widget()); }
    // The page's own focused field then gets the keys.
    void takeFocus() override {
        if (gtk_widget_is_sensitive(widget()) && gtk_widget_get_visible(widget())) gtk_widget_grab_focus(widget());
    }
    void loadHtml(const std::string& html) override {
        navigated_ = true;
        part_.loadHtml(widget(), html.c_str());
    }
    bool loading() const override { return part_.loading(widget()); }
    void shutDown() override {
        release();
        part_.stopLoading(widget());
    }

    // A view on screen before its web process has drawn the page it was sent
    // to holds up the whole window's paint until it has, up to half a second
    // a view. So a view still loading when its window first shows is held
    // back: the window appears at once, and the view joins it once its page
    // is in (or after a while at most, for a slow page).
    void beforeFirstShow() override {
        if (!loading() || !gtk_widget_get_visible(widget())) return;
        held_ = true;
        base::tracePhase(window().name(), "view held " + name());
        gtk_widget_hide(widget());
        g_signal_connect_swapped(widget(), "notify::is-loading", G_CALLBACK(onLoadingChanged), this);
        longest_.reset(g_timeout_add(kLongestHoldMs, onHoldOver, this));
    }
    void windowSettled() override {
        windowSettled_ = true;
        revealWhenReady();
    }
    bool heldBack() const override { return held_; }

private:
    static constexpr guint kLongestHoldMs = 1000;

    // Not from inside the engine's signal: showing the view sends the engine
    // messages of its own.
    static void onLoadingChanged(gpointer self) {
        auto& view = *static_cast<WebView*>(self);
        if (!view.loadingChanged_.active()) view.loadingChanged_.reset(g_idle_add(onLoadingSettled, self));
    }
    static gboolean onLoadingSettled(gpointer self) {
        auto& view = *static_cast<WebView*>(self);
        view.loadingChanged_.forget();
        view.revealWhenReady();
        return G_SOURCE_REMOVE;
    }
    static gboolean onHoldOver(gpointer self) {
        auto& view = *static_cast<WebView*>(self);
        view.longest_.forget();
        view.holdOver_ = true;
        view.revealWhenReady();
        return G_SOURCE_REMOVE;
    }
    static gboolean onShownDraw(GtkWidget* widget, cairo_t*, gpointer self) {
        auto& view = *static_cast<WebView*>(self);
        g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onShownDraw), self);
        base::tracePhase(view.window().name(), "view drawn " + view.name());
        return FALSE;
    }

    // Never into the window's first paint, which it would hold up.
    void revealWhenReady() {
        if (!held_ || !windowSettled_ || (loading() && !holdOver_)) return;
        release();
        if (base::tracingStartup()) g_signal_connect_after(widget(), "draw", G_CALLBACK(onShownDraw), this);
        gtk_widget_show(widget());
        window().restackControls();
    }
    void release() {
        held_ = false;
        longest_.reset();
        loadingChanged_.reset();
        if (widget()) g_signal_handlers_disconnect_by_func(widget(), reinterpret_cast<gpointer>(onLoadingChanged), this);
    }

    const WebPart& part_;  // the module's, loaded for good
    std::string initialAddress_;
    bool navigated_ = false;
    bool held_ = false, windowSettled_ = false, holdOver_ = false;
    SourceId longest_, loadingChanged_;
};

}  // namespace

std::unique_ptr<Control> makeWebView(Window& window, const ControlRecord& record) {
    return std::make_unique<WebView>(window, record);
}

}  // namespace kit::gtk
