// Loads the web module (kit/gtk/web_part.h) from the one folder fixed at
// build time; never from a path the environment names.
#pragma once

#include <string>

#include "kit/gtk/web_part.h"

namespace kit::gtk {

// The module's absolute file name (kit/gtk/web_module_file.cpp).
std::string webModuleFile();

// Loads the module, which then stays for the life of the process (a second
// call finds it loaded). Null when it is missing or does not load, with `failure` saying why (it
// names the file).
const WebPart* loadWebPart(std::string& failure);

}  // namespace kit::gtk
