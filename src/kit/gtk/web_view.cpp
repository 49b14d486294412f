// Web view: an embedded view of the program's web engine (the web module).
// It handles the mouse and keys itself; a disabled view shows its page but
// takes no input.
#include "kit/address.h"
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
        part_.load(widget(), kit::viewAddress(utf8).c_str());
    }
    void refresh() override { part_.reload(widget()); }
    void loadHtml(const std::string& html) override {
        navigated_ = true;
        part_.loadHtml(widget(), html.c_str());
    }
    bool loading() const override { return part_.loading(widget()); }
    void shutDown() override { part_.stopLoading(widget()); }

private:
    const WebPart& part_;  // the module's, loaded for good
    std::string initialAddress_;
    bool navigated_ = false;
};

}  // namespace

std::unique_ptr<Control> makeWebView(Window& window, const ControlRecord& record) {
    return std::make_unique<WebView>(window, record);
}

}  // namespace kit::gtk
