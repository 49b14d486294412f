// Files dropped on a view from another program. The engine no longer hands
// a drop's files to the page (it cannot tell a file manager's list of files
// from file addresses a page put in its own drag), so the host does, for
// drags that come from outside the program: each file's bytes reach the
// page as a File, through a drop event where the page accepts the drag and
// into an <input type=file> under the pointer; anywhere else the drop does
// nothing (no address typed into a field, no navigation to the file).
// Drags that start in the program's own views stay the engine's. Built into
// the web module only.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::gtk::drops {

// Takes the view's drops of files from other programs.
void accept(WebKitWebView* view);

}  // namespace kit::gtk::drops
