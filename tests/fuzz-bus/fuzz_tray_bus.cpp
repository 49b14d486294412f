// What any peer on the session bus may send the tray icon: method calls on
// the StatusNotifierItem, its dbusmenu and their properties, with arguments of
// any type and value. The item lives on a private bus (GTestDBus) and the
// calls come from a second connection, so they pass through GDBus exactly as
// another process's would. An input is
//
//   <object> <method>
//   <arguments in GVariant text form>
//
// where <object> is item, menu, item-properties or menu-properties, e.g.
//
//   menu Event
//   (2, 'clicked', <0>, uint32 0)
//
// The window side behaves like the program's: a right click hands over the
// menu, a choice of 退出 removes the icon, and an input starting with '!'
// removes it from inside the host's request for the menu.
#include <gio/gio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/gtk/sni_tray.h"

namespace {

using kit::gtk::SniTrayIcon;

struct Object {
    const char* name;
    const char* path;
    const char* interface;
};
constexpr Object kObjects[] = {
    // name              path                   interface
    {"item",             "/StatusNotifierItem", "org.kde.StatusNotifierItem"},
    {"menu",             "/MenuBar",            "com.canonical.dbusmenu"},
    {"item-properties",  "/StatusNotifierItem", "org.freedesktop.DBus.Properties"},
    {"menu-properties",  "/MenuBar",            "org.freedesktop.DBus.Properties"},
};

const std::vector<kit::MenuRecord> kMenu = {
    {.caption = "显示主窗口"},
    {.caption = "more_items", .checked = true},
    {.caption = "nested", .level = 1},
    {.caption = "disabled", .disabled = true},
    {.caption = "hidden", .hidden = true},
    {.caption = "退出"},
};

// The harness's one tray icon and the bus it lives on.
struct Harness {
    GTestDBus* bus = nullptr;
    GDBusConnection* itemSide = nullptr;
    GDBusConnection* peer = nullptr;
    std::unique_ptr<SniTrayIcon> icon;
    int serial = 0;
    bool removeOnRefresh = false;
};
Harness& harness() {
    static Harness h;
    return h;
}

GDBusConnection* connect(const char* address) {
    GError* error = nullptr;
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!c) {
        std::fprintf(stderr, "fuzz_tray_bus: no private bus: %s\n", error->message);
        std::abort();
    }
    return c;
}

void makeIcon() {
    Harness& h = harness();
    h.icon = SniTrayIcon::create(h.itemSide, ++h.serial, [](kit::TrayEvent event) {
        Harness& h = harness();
        if (event != kit::TrayEvent::RightRelease) return;
        if (h.removeOnRefresh) {
            h.icon.reset();
            return;
        }
        h.icon->takeMenu(kMenu, [](const std::string& caption) {
            if (caption == "退出") harness().icon.reset();
        });
    });
    if (!h.icon) {
        std::fprintf(stderr, "fuzz_tray_bus: the icon was not exported\n");
        std::abort();
    }
}

void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Harness& h = harness();
    h.bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(h.bus);
    h.itemSide = connect(g_test_dbus_get_bus_address(h.bus));
    h.peer = connect(g_test_dbus_get_bus_address(h.bus));
    std::atexit([] {
        Harness& h = harness();
        h.icon.reset();
        g_object_unref(h.peer);
        g_object_unref(h.itemSide);
        g_test_dbus_down(h.bus);
        g_object_unref(h.bus);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    Harness& h = harness();
    h.removeOnRefresh = !input.empty() && input.front() == '!';
    if (h.removeOnRefresh) input.erase(0, 1);
    const auto lineEnd = input.find('\n');
    const std::string head = input.substr(0, lineEnd);
    const std::string text = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    const auto space = head.find(' ');
    if (space == std::string::npos) return 0;
    const std::string objectName = head.substr(0, space), method = head.substr(space + 1);
    const Object* object = nullptr;
    for (const Object& o : kObjects) {
        if (objectName == o.name) object = &o;
    }
    if (!object || !g_dbus_is_member_name(method.c_str())) return 0;

    GVariant* arguments = nullptr;
    if (!text.empty() && g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        GVariant* parsed = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
        if (!parsed) return 0;
        g_variant_take_ref(parsed);
        // A method call's body is a tuple.
        arguments = g_variant_is_of_type(parsed, G_VARIANT_TYPE_TUPLE) ? g_variant_ref(parsed)
                                                                      : g_variant_ref_sink(g_variant_new_tuple(&parsed, 1));
        g_variant_unref(parsed);
    }

    if (!h.icon) makeIcon();
    bool answered = false;
    g_dbus_connection_call(
        h.peer, g_dbus_connection_get_unique_name(h.itemSide), object->path, object->interface, method.c_str(),
        arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (reply) g_variant_unref(reply);
            if (error) g_error_free(error);
            *static_cast<bool*>(done) = true;
        },
        &answered);
    if (arguments) g_variant_unref(arguments);
    while (!answered) g_main_context_iteration(nullptr, TRUE);
    drain();  // choices are reported from the main loop
    return 0;
}
