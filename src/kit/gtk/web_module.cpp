#include "kit/gtk/web_module.h"

#include <gmodule.h>

namespace kit::gtk {

const WebPart* loadWebPart(std::string& failure) {
    const std::string file = webModuleFile();
    // Bound at once, so a missing library is reported here rather than
    // ending the program at its first call; local, so WebKitGTK's symbols
    // stay the module's.
    GModule* module = g_module_open(file.c_str(), G_MODULE_BIND_LOCAL);
    if (!module) {
        failure = g_module_error();
        if (failure.find(file) == std::string::npos) failure = file + ": " + failure;
        return nullptr;
    }
    gpointer symbol = nullptr;
    if (!g_module_symbol(module, kWebPartEntry, &symbol) || !symbol) {
        failure = file + ": " + g_module_error();
        g_module_close(module);
        return nullptr;
    }
    const WebPart* part = reinterpret_cast<WebPartEntry>(symbol)();
    if (!part || part->version != kWebPartVersion) {
        failure = file + ": built for another version of the program";
        g_module_close(module);
        return nullptr;
    }
    // WebKitGTK cannot be unloaded.
    g_module_make_resident(module);
    return part;
}

}  // namespace kit::gtk
