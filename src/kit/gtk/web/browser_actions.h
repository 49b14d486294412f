// What a view does for the keys and mouse buttons people use in a browser
// (web/browser_keys.h): find, zoom, back and forward, print, reload. Built
// into the web module only.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::gtk::browser_actions {

// Takes the view's keys, side buttons and Ctrl + wheel before its page does.
void attach(WebKitWebView* view);
// The layout's own level for the view, which Ctrl 0 returns to.
void setLayoutZoom(WebKitWebView* view, double level);

}  // namespace kit::gtk::browser_actions
