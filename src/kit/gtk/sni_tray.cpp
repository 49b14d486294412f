/*
 * Shows a tray icon by exporting a StatusNotifierItem object on the session bus and announcing its
 * bus name to the desktop's watcher. create() claims a name, then exportItem() puts up the object
 * and its menu and starts looking out for a watcher; whenever one appears the item registers, with
 * retries while the watcher's object is not ready. From then on the host reads properties, and its
 * clicks come back through onMethodCall() as tray events. Claiming and releasing the name block on
 * the bus, while registration is asynchronous and tied to pending_, which the destructor cancels.
 */
#include "kit/gtk/sni_tray.h"

#include "kit/gtk/bus_object.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace kit::gtk {

namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr int kBusTimeoutMs = 1000;
// Together with the 250 ms pause this gives a watcher about 5 seconds to put up its object before
// the refusal is only logged.
constexpr int kRegisterRetries = 20;
constexpr guint kRegisterRetryMs = 250;

// Each property declared here needs an entry in property(), and each method that should raise an
// event needs one in kCalls. Scroll has none, so it is answered and otherwise ignored.
constexpr char kItemXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="XAyatanaSecondaryActivate"><arg type="u" direction="in"/></method>
    <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GVariant* emptyPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// The item's pixmap list: one picture, ARGB32 in network byte order.
GVariant* pixmapsOf(const picture::Image& image) {
    if (image.empty()) return emptyPixmaps();
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> argb(count * 4);
    // Works on single bytes, so the result is the same on any machine byte order: R, G, B, A of
    // 10, 20, 30, 255 becomes 255, 10, 20, 30.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rgba = &image.rgba[i * 4];
        std::uint8_t* out = &argb[i * 4];
        out[0] = rgba[3];
        out[1] = rgba[0];
        out[2] = rgba[1];
        out[3] = rgba[2];
    }
    // GLib copies the pixels here, so argb may go out of scope. Each floating variant is consumed
    // by the next one built, and the caller gets a floating array to sink.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    GVariant* one = g_variant_new("(ii@ay)", image.width, image.height, bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &one, 1);
}

// Calls the bus daemon itself and waits. A floating parameters value is consumed by the call, and
// an answer of another type than reply counts as a failure. result is written only on success, and
// then owns the answer.
bool callSync(GDBusConnection* bus, const char* method, GVariant* parameters, const GVariantType* reply,
              VariantPtr* result = nullptr) {
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", method, parameters, reply,
                                                   G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (!answer) {
        g_debug("bus %s failed: %s", method, error->message);
        g_error_free(error);
        return false;
    }
    if (result) result->reset(answer);
    else g_variant_unref(answer);
    return true;
}

}  // namespace

GObjectPtr<GDBusConnection> sessionBus() {
    // Asking GIO for a bus that the environment does not name would start
    // one through dbus-launch; a desktop without a session bus has no
    // StatusNotifierItem host either.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    const bool named = (address && *address) ||
                       (runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored));
    if (!named) return {};
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_debug("no session bus: %s", error->message);
        g_error_free(error);
    }
    // On failure bus is null and the owner comes back empty, so callers must test it.
    return GObjectPtr<GDBusConnection>::take(bus);
}

bool sniWatcherPresent(GDBusConnection* bus) {
    if (!bus) return false;
    VariantPtr answer;
    if (!callSync(bus, "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"), &answer)) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(answer.get(), "(b)", &owned);
    return owned;
}

// Process 4242 with serial 1 asks for org.kde.StatusNotifierItem-4242-1. The serial must differ
// between live icons of one process: asking again on the same connection gets a reply other than
// 1, and so no icon.
std::unique_ptr<SniTrayIcon> SniTrayIcon::create(GDBusConnection* bus, int serial, Operation operation) {
    std::string name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(serial);
    VariantPtr answer;
    // 4: fail rather than queue behind another owner.
    if (!callSync(bus, "RequestName", g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"), &answer)) {
        return nullptr;
    }
    guint32 result = 0;
    g_variant_get(answer.get(), "(u)", &result);
    if (result != 1) return nullptr;  // not the primary owner
    auto icon = std::make_unique<SniTrayIcon>(bus, std::move(name), std::move(operation));
    // The icon owns the name by now, so a failed export releases it through the destructor.
    if (!icon->exportItem()) return nullptr;
    return icon;
}

SniTrayIcon::SniTrayIcon(GDBusConnection* bus, std::string busName, Operation operation)
    : TrayIcon(std::move(operation)),
      bus_(GObjectPtr<GDBusConnection>::retain(bus)),
      busName_(std::move(busName)),
      pixmap_(g_variant_ref_sink(emptyPixmaps())),
      pending_(GObjectPtr<GCancellable>::take(g_cancellable_new())) {}

// Timer, pending call and name watch go first, since their callbacks hold a bare pointer to this
// object. The cancelled call still reaches onRegistered() later, which then leaves self alone. The
// checks on watch_ and object_ cover an export that stopped early.
SniTrayIcon::~SniTrayIcon() {
    retry_.reset();
    g_cancellable_cancel(pending_.get());
    if (watch_) g_bus_unwatch_name(watch_);
    menu_.reset();
    if (object_) g_dbus_connection_unregister_object(bus_.get(), object_);
    // Giving up the name is what tells the watcher the item is gone.
    callSync(bus_.get(), "ReleaseName", g_variant_new("(s)", busName_.c_str()), G_VARIANT_TYPE("(u)"));
}

// The watch starts last, so the object and menu are set up before any watcher is told of the item.
// Only a failed object export is fatal; a menu that could not be exported just changes the Menu
// property.
bool SniTrayIcon::exportItem() {
    static const GDBusInterfaceVTable handlers{onMethodCall, onGetProperty, nullptr, {}};
    object_ = exportBusObject(bus_.get(), kItemPath, kItemXml, kItemInterface, &handlers, this);
    if (!object_) return false;
    // Asks for the items by raising a right click. takeMenu() accepts them only while
    // collectingMenu_ is set, so the flag goes up before report().
    menu_ = std::make_unique<DbusMenu>(bus_.get(), kMenuPath, [this] {
        // The window's right-click handler says what the menu holds.
        collectingMenu_ = true;
        if (!report(TrayEvent::RightRelease)) return false;
        collectingMenu_ = false;
        return true;
    });
    // Appears at once when a watcher runs, and again whenever one restarts.
    watch_ = g_bus_watch_name_on_connection(bus_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            onWatcherAppeared, nullptr, this, nullptr);
    return true;
}

void SniTrayIcon::setImage(const picture::Image& image) {
    // Replaced before the signal goes out: NewIcon carries no picture, and a host answers it by
    // reading IconPixmap again.
    pixmap_.reset(g_variant_ref_sink(pixmapsOf(image)));
    g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, "NewIcon", nullptr, nullptr);
}

bool SniTrayIcon::takeMenu(const std::vector<MenuRecord>& items, MenuChosen chosen) {
    // False tells the caller the items were not taken. A host's ContextMenu call raises the right
    // click without setting the flag, so items offered then are refused here.
    if (!collectingMenu_) return false;
    menu_->offer(items, std::move(chosen));
    return true;
}

// Sends only the bus name; the object is expected at the standard path, kItemPath. The call does
// not block, and pending_ lets the destructor cancel it.
void SniTrayIcon::registerWithWatcher() {
    g_dbus_connection_call(bus_.get(), kWatcherName, "/StatusNotifierWatcher", kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", busName_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, pending_.get(), onRegistered, this);
}

void SniTrayIcon::onRegistered(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (answer) g_variant_unref(answer);
    if (!error) return;
    const GErrorPtr owned(error);
    // A cancelled call belongs to an icon that is gone: touch nothing.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto& icon = *static_cast<SniTrayIcon*>(self);
    // A watcher that has just taken its name may not have its object yet.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
        if (icon.retries_ < kRegisterRetries) {
            ++icon.retries_;
            icon.retry_.reset(g_timeout_add(kRegisterRetryMs, [](gpointer data) -> gboolean {
                auto& again = *static_cast<SniTrayIcon*>(data);
                // Forgotten before registering, because this source ends by its return value and
                // retry_ must not remove it again.
                again.retry_.forget();
                again.registerWithWatcher();
                return G_SOURCE_REMOVE;
            }, self));
            return;
        }
    }
    g_debug("the tray watcher refused the item: %s", error->message);
}

void SniTrayIcon::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    auto& icon = *static_cast<SniTrayIcon*>(self);
    // A new watcher gets the full number of retries, and a timer left from the previous one is
    // dropped so that it does not register the item a second time.
    icon.retries_ = 0;
    icon.retry_.reset();
    icon.registerWithWatcher();
}

// Finds the producer by name and returns null for an unknown one. Producers return a floating
// value or, for IconPixmap, an added reference; GDBus uses up whichever it gets, so pixmap_ keeps
// its own.
GVariant* SniTrayIcon::property(const gchar* name) const {
    using Producer = GVariant* (*)(const SniTrayIcon&);
    struct Property {
        const char* name;
        Producer value;
    };
    static constexpr Property kProperties[] = {
        {"Category", [](const SniTrayIcon&) { return g_variant_new_string("ApplicationStatus"); }},
        {"Id", [](const SniTrayIcon&) { return g_variant_new_string("lanque-portal"); }},
        {"Status", [](const SniTrayIcon&) { return g_variant_new_string("Active"); }},
        {"IconName", [](const SniTrayIcon&) { return g_variant_new_string(""); }},
        {"OverlayIconName", [](const SniTrayIcon&) { return g_variant_new_string(""); }},
        {"AttentionIconName", [](const SniTrayIcon&) { return g_variant_new_string(""); }},
        {"AttentionMovieName", [](const SniTrayIcon&) { return g_variant_new_string(""); }},
        {"Title",
         [](const SniTrayIcon&) {
             const char* title = g_get_application_name();
             return g_variant_new_string(title ? title : "lanque-portal");
         }},
        {"IconPixmap", [](const SniTrayIcon& icon) { return g_variant_ref(icon.pixmap_.get()); }},
        {"OverlayIconPixmap", [](const SniTrayIcon&) { return emptyPixmaps(); }},
        {"AttentionIconPixmap", [](const SniTrayIcon&) { return emptyPixmaps(); }},
        {"WindowId", [](const SniTrayIcon&) { return g_variant_new_int32(0); }},
        {"ToolTip", [](const SniTrayIcon&) { return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(), "", ""); }},
        {"ItemIsMenu", [](const SniTrayIcon&) { return g_variant_new_boolean(FALSE); }},
        // A host is told there is no menu to fetch when ours could not be exported.
        {"Menu",
         [](const SniTrayIcon& icon) {
             return g_variant_new_object_path(icon.menu_ && icon.menu_->exported() ? kMenuPath : "/NO_DBUSMENU");
         }},
    };
    for (const Property& p : kProperties) {
        if (std::strcmp(name, p.name) == 0) return p.value(*this);
    }
    return nullptr;
}

GVariant* SniTrayIcon::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                     GError** error, gpointer self) {
    GVariant* value = static_cast<const SniTrayIcon*>(self)->property(name);
    if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return value;
}

void SniTrayIcon::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto& icon = *static_cast<SniTrayIcon*>(self);
    int x = 0, y = 0;
    // Not every call has coordinates: XAyatanaSecondaryActivate brings one unsigned number and
    // Scroll a number and a string, so x and y stay 0 there.
    const bool pointed = g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"));
    if (pointed) g_variant_get(parameters, "(ii)", &x, &y);
    // Answered first: the handler below may remove this very item.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Hosts that open the exported menu on the primary click (xfce4-panel's
    // StatusNotifier plugin) leave only the middle click, sent as one of the
    // secondary activations, to bring the window back. The wheel raises nothing.
    struct Call {
        const char* method;
        TrayEvent event;
    };
    static constexpr Call kCalls[] = {
        {"Activate", TrayEvent::LeftRelease},
        {"SecondaryActivate", TrayEvent::LeftRelease},
        {"XAyatanaSecondaryActivate", TrayEvent::LeftRelease},
        {"ContextMenu", TrayEvent::RightRelease},
    };
    for (const Call& call : kCalls) {
        if (std::strcmp(method, call.method) != 0) continue;
        // Only the right click passes on a place: ContextMenu with 100, 50 reports RightRelease at
        // that point, while the activations drop their position.
        if (call.event == TrayEvent::RightRelease) icon.report(call.event, ScreenPoint{x, y});
        else icon.report(call.event);
        // The icon may be destroyed by now, so nothing of it is used after report().
        return;
    }
}

}  // namespace kit::gtk
