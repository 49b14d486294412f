/*
 * Logs through g_debug, passing the length because a view may lack a terminating NUL.
 */
#include "settings/debug_log.h"

#include <glib.h>

namespace settings {

void debugLog(std::string_view utf8) { g_debug("%.*s", static_cast<int>(utf8.size()), utf8.data()); }

}  // namespace settings
