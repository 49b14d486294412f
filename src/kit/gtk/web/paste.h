// A paste into a page gives the page's paste event what the clipboard
// holds, as other browsers do: this engine hands the event no picture, and
// for some clipboard owners no text. A script in a world of its own catches
// such a paste of the engine's, asks the host for the clipboard, hands the
// page an event that carries it, and pastes as the engine would when the
// page leaves it; a paste the engine gave its data is left alone. The clipboard is read only for
// the engine's own paste (the user's key or menu), and goes to that frame.
#pragma once

#include <webkit2/webkit2.h>

namespace kit::gtk::paste {

// Serves the pastes of `view` and of every view sharing its content manager
// (related views do); once per manager.
void serve(WebKitWebView* view);

}  // namespace kit::gtk::paste
