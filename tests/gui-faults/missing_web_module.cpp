// Linked into lanque-portal-lacking-web in place of the kit's own
// (src/kit/gtk/web_module_file.cpp): the program as installed without its
// web module.
#include "kit/gtk/web_module.h"

namespace kit::gtk {

std::string webModuleFile() { return LANQUE_MISSING_WEB_MODULE; }

}  // namespace kit::gtk
