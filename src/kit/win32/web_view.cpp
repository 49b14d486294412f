// Web view: the system web browser control filling the control's rectangle.
// It handles the mouse and keys itself; a disabled view shows its page but
// takes no input.
#include "base/address.h"
#include "base/debug_log.h"
#include "base/wide_win32.h"
#include "kit/win32/browser_host.h"
#include "kit/win32/control.h"
#include "kit/win32/rules.h"
#include "kit/win32/window.h"

namespace kit::win32 {

namespace {

class WebView final : public Control {
public:
    WebView(Window& window, const ControlRecord& record)
        : Control(window, record), initialAddress_(record.initialAddress) {
        host_ = std::make_unique<BrowserHost>(window.handle(), place(), record.disabled);
        if (!host_->ok()) {
            base::debugLog(G_LOG_DOMAIN, "no web browser control for " + name());
            host_.reset();
            return;
        }
        adopt(host_->window(), Mouse::Itself);
        scaleChanged();
    }

    // The initial address waits for the created event, which usually sends
    // the view elsewhere before it: no server hears from a window before its
    // created event has run.
    void windowCreated() override {
        if (!navigated_ && !initialAddress_.empty()) navigate(initialAddress_);
    }
    void navigate(const std::string& utf8) override {
        navigated_ = true;
        if (host_) host_->navigate(base::widen(base::viewAddress(utf8)));
    }
    void refresh() override {
        if (host_) host_->refresh();
    }
    void takeFocus() override {
        if (host_) host_->takeFocus();
    }
    bool translateKey(MSG& message) override { return host_ && host_->translateKey(message); }
    // The pages grow with the window.
    void scaleChanged() override {
        if (host_) host_->setPageZoom(pageZoomPercent(window().dpi()));
    }
    void shutDown() override {
        adopt(nullptr, Mouse::Itself);
        host_.reset();
    }

private:
    std::unique_ptr<BrowserHost> host_;
    std::string initialAddress_;
    bool navigated_ = false;
};

}  // namespace

std::unique_ptr<Control> makeWebView(Window& window, const ControlRecord& record) {
    return std::make_unique<WebView>(window, record);
}

}  // namespace kit::win32
