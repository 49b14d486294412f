// Scroll bars that take their own room in every view. The engine's overlay
// bars lie over the page's right and bottom edges and, grown under the
// pointer, take the presses meant for the page there (some 20 pixels of
// it); classic ones sit beside the page, which keeps all of its own pixels.
// Built into the web module only.
#pragma once

namespace kit::gtk::scroll_bars {

// Before the engine's first web process starts: the interface process hands
// GTK's overlay-scrolling setting to its web processes, at their start and on
// every change. GTK's own scrolled windows in the program follow the same
// setting.
void useClassic();

}  // namespace kit::gtk::scroll_bars
