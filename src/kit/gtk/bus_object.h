// Objects this program offers on the session bus (the tray item, its menu).
#pragma once

#include <gio/gio.h>

namespace kit::gtk {

// Exports the interface `name`, described by the introspection `xml`, at
// `path` with handlers that outlive the object; 0 when the bus refuses it.
guint exportBusObject(GDBusConnection* bus, const char* path, const char* xml, const char* name,
                      const GDBusInterfaceVTable* handlers, gpointer self);

}  // namespace kit::gtk
