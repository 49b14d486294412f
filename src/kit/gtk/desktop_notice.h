// A notification through the desktop's notification service
// (org.freedesktop.Notifications on the session bus).
#pragma once

#include <string>

#include "kit/picture/picture.h"

namespace kit::gtk {

// Sends one notification and returns at once; texts in UTF-8, `icon` shown
// beside them where the service shows pictures. Where the session has no
// bus or no service that would take it, nothing shows.
void sendDesktopNotice(const std::string& title, const std::string& text, const picture::Image& icon);

}  // namespace kit::gtk
