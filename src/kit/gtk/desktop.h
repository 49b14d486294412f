// Handing things to the desktop: web addresses to the user's browser, and
// the information message box.
#pragma once

#include <string>

namespace kit::gtk {

// Through GIO's default handler for the address's scheme; no shell, no
// command line. Only web addresses go (base::webAddress, so one without a
// scheme goes as http); anything else is ignored, and failures are too.
void openWithDefaultBrowser(const std::string& address);
// Any absolute address to the desktop's default application for its scheme
// (mail, chat, phone); false when none took it.
bool openWithDesktopHandler(const std::string& address);

// Information icon, one OK button, modal to the program; returns when it is
// dismissed.
void showInformation(const std::string& utf8Text, const std::string& utf8Title);

}  // namespace kit::gtk
