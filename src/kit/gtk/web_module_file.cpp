// The web module's file, fixed by the build (LANQUE_WEB_MODULE_FOLDER). A file
// of its own, so that a test program can link another in its place.
#include "kit/gtk/web_module.h"

namespace kit::gtk {

std::string webModuleFile() { return LANQUE_WEB_MODULE_FILE; }

}  // namespace kit::gtk
