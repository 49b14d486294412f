// The find bar of a web view: a small bar at the view's top edge with a text
// entry, previous and next, the match count and a close button, over the
// engine's find controller. Esc closes the bar only. Built into the web
// module only.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::gtk::find_bar {

// Shows the bar of `view` (made the first time) with its text selected.
void open(WebKitWebView* view);
// The next or previous match of the bar's text; opens the bar while it has
// no text.
void step(WebKitWebView* view, bool forward);

}  // namespace kit::gtk::find_bar
