// Keeps a normal run silent: what GTK and the accessibility bridge would
// print for no fault of ours is settled before the display opens.
#pragma once

namespace kit::gtk {

// Call once, before GTK opens the display and before any web process starts.
void quietenToolkit();

}  // namespace kit::gtk
