// Handing things to the desktop: web addresses to the user's browser, and
// the information message box.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace kit::gtk {

// Through GIO's default handler for the address's scheme; no shell, no
// command line. Only web addresses go (base::webAddress, so one without a
// scheme goes as http); anything else is ignored, and failures are too.
void openWithDefaultBrowser(const std::string& address);
// Any absolute address to the desktop's default application for its scheme
// (mail, chat, phone); false when none took it.
bool openWithDesktopHandler(const std::string& address);

// A page's link to another program (kit::handOverQuestion): to the
// application registered for its scheme, at once or, with `ask`, once the
// user chose "打开" in a question modal to the view's window (shown and
// answered asynchronously; one at a time per window). Nothing at all when
// no application is registered for the scheme.
void handOverLink(GtkWidget* view, const std::string& address, bool ask);

// Information icon, one OK button, modal to the program; returns when it is
// dismissed.
void showInformation(const std::string& utf8Text, const std::string& utf8Title);

}  // namespace kit::gtk
