/*
 * Parses the introspection XML, finds the named interface in it and registers that on the bus,
 * returning the registration's id.
 */
#include "kit/gtk/bus_object.h"

#include "kit/gtk/owners.h"

namespace kit::gtk {

guint exportBusObject(GDBusConnection* bus, const char* path, const char* xml, const char* name,
                      const GDBusInterfaceVTable* handlers, gpointer self) {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
    // The registration keeps its own reference to the interface description.
    GDBusInterfaceInfo* info = node ? g_dbus_node_info_lookup_interface(node, name) : nullptr;
    // No free function is given for self, so the caller still owns it.
    const guint object = info ? g_dbus_connection_register_object(bus, path, info, handlers, self, nullptr, &error) : 0;
    if (node) g_dbus_node_info_unref(node);
    // The error stays null when the XML parses but lacks the interface.
    if (!object) g_debug("cannot export %s at %s: %s", name, path, error ? error->message : "no such interface");
    if (error) g_error_free(error);
    return object;
}

}  // namespace kit::gtk
