/*
 * Logs at GLib's debug level, bounding the text by length because a view may lack a terminator.
 */
#include "base/debug_log.h"

#include <glib.h>

namespace base {

void debugLog(const char* domain, std::string_view utf8) {
    g_log(domain, G_LOG_LEVEL_DEBUG, "%.*s", static_cast<int>(utf8.size()), utf8.data());
}

}  // namespace base
