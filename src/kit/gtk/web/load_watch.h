// Navigations that are lost rather than refused. A navigation whose web
// process is ended under it before its page is committed ends with no load
// finished or failed, and reloading the view then finds nothing to reload:
// the view would stay blank for good. It happens on a crash, and, under load,
// when a page's first request reaches the network process before the leave
// to use that site's cookies does: the network process then has the web
// process ended. Such a view is sent to its address again, a few times at
// most. Built into the web module only.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::gtk::load_watch {

// The view is being sent to `address`.
void expect(WebKitWebView* view, const char* address);
// The view is being sent elsewhere than to an address (its own HTML, a reload).
void forget(WebKitWebView* view);

// From the view's load-changed.
void loadChanged(WebKitWebView* view, WebKitLoadEvent event);
// From the view's notify::is-loading: the address of a navigation that has
// just been lost, which is loaded again shortly; null otherwise.
const char* loadingChanged(WebKitWebView* view);

}  // namespace kit::gtk::load_watch
