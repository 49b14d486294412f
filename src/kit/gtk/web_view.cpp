// Web view: an embedded WebKit view of the program's web engine. It handles
// the mouse and keys itself; a disabled view shows its page but takes no
// input.
#include <webkit2/webkit2.h>

#include "kit/address.h"
#include "kit/gtk/control.h"
#include "kit/gtk/gtk_kit_impl.h"
#include "kit/gtk/rules.h"
#include "kit/gtk/web_engine.h"
#include "kit/gtk/window.h"

namespace kit::gtk {

namespace {

class WebView final : public Control {
public:
    WebView(Window& window, const ControlRecord& record)
        : Control(window, record), initialAddress_(record.initialAddress) {
        GtkWidget* view = window.kit().web().newView();
        webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), textZoom(record.textSize));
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
        webkit_web_view_load_uri(view(), kit::viewAddress(utf8).c_str());
    }
    void refresh() override { webkit_web_view_reload(view()); }
    void loadHtml(const std::string& html) override {
        navigated_ = true;
        webkit_web_view_load_html(view(), html.c_str(), nullptr);
    }
    bool loading() const override { return webkit_web_view_is_loading(view()); }
    void shutDown() override { webkit_web_view_stop_loading(view()); }

private:
    WebKitWebView* view() const { return WEBKIT_WEB_VIEW(widget()); }

    std::string initialAddress_;
    bool navigated_ = false;
};

}  // namespace

std::unique_ptr<Control> makeWebView(Window& window, const ControlRecord& record) {
    return std::make_unique<WebView>(window, record);
}

}  // namespace kit::gtk
