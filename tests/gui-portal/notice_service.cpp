#include "notice_service.h"

namespace portal_test {

namespace {

constexpr char kName[] = "org.freedesktop.Notifications";
constexpr char kXml[] = R"xml(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)xml";

GVariant* callBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* reply) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, 5000,
                                       nullptr, nullptr);
}

}  // namespace

NoticeService::NoticeService() {
    thread_ = std::thread([this] { serve(); });
    std::unique_lock<std::mutex> guard(lock_);
    readyChanged_.wait(guard, [this] { return ready_; });
}

NoticeService::~NoticeService() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (loop_) g_main_loop_quit(loop_);
    }
    thread_.join();
}

bool NoticeService::serving() const {
    std::lock_guard<std::mutex> guard(lock_);
    return serving_;
}

std::vector<NoticeService::Notice> NoticeService::noticesFrom(int pid) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Notice> found;
    for (const Notice& n : notices_) {
        if (n.pid == pid) found.push_back(n);
    }
    return found;
}

void NoticeService::serve() {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    // A connection of its own, so that its calls are served on this thread.
    GDBusConnection* bus = nullptr;
    if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
    }
    guint object = 0;
    bool owned = false;
    if (bus) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
        static const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
        object = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                                   this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // 4: do not queue; 1: now the primary owner.
        if (GVariant* reply = callBus(bus, "RequestName", g_variant_new("(su)", kName, 4u), "(u)")) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
            owned = answer == 1;
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        serving_ = owned && object != 0;
        loop_ = serving_ ? g_main_loop_new(context_, FALSE) : nullptr;
        ready_ = true;
    }
    readyChanged_.notify_all();
    if (loop_) g_main_loop_run(loop_);
    if (bus) {
        if (object) g_dbus_connection_unregister_object(bus, object);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (loop_) g_main_loop_unref(loop_);
        loop_ = nullptr;
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
}

void NoticeService::onCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<NoticeService*>(self);
    const std::string name = method;
    if (name == "Notify") {
        const gchar *summary = nullptr, *body = nullptr;
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        Notice notice{.pid = 0, .summary = summary, .body = body};
        if (GVariant* pid = callBus(bus, "GetConnectionUnixProcessID", g_variant_new("(s)", sender), "(u)")) {
            guint32 value = 0;
            g_variant_get(pid, "(u)", &value);
            g_variant_unref(pid);
            notice.pid = static_cast<int>(value);
        }
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> guard(service->lock_);
            service->notices_.push_back(notice);
            count = service->notices_.size();
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", static_cast<guint32>(count)));
    } else if (name == "GetCapabilities") {
        const gchar* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "lanque", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace portal_test
