/*
 * Serves a flat menu over D-Bus to a host that draws it. Calls enter through onMethodCall(), which
 * hands them to one handler per method; asking for the root's layout, or announcing that the root
 * is about to show, first runs refresh(), whose callback refills items_ through offer(). Ids are
 * positions in items_ plus one, so they hold until the next refresh. That callback can destroy the
 * menu, so after Refreshed::Gone no member may be touched. A click is answered first and reported
 * later from an idle call.
 */
#include "kit/gtk/dbus_menu.h"

#include "kit/gtk/bus_object.h"

#include <cstring>

namespace kit::gtk {

namespace {

// Must equal the interface name written in the XML below; it is also the one that LayoutUpdated is
// emitted under.
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

// GDBus checks incoming arguments against these signatures before it calls a handler, which is why
// the handlers unpack them without checking types. A method added here also needs a row in
// kMethods, and its handler's format strings must match the types given here.
constexpr char kMenuXml[] = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
      <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/>
      <arg type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" direction="in"/><arg type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
    <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
    <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
  </interface>
</node>)xml";

// A lone underscore marks a mnemonic in these labels; ours are plain text.
std::string menuLabel(std::string_view caption) {
    // Doubling makes the host show a literal underscore: "a_b" becomes "a__b".
    std::string label;
    for (char c : caption) {
        label += c;
        if (c == '_') label += '_';
    }
    return label;
}

// Makes a new floating value at each call, because the tuple it is put into takes it over. The
// element type is passed explicitly since an empty array has no element to infer it from.
GVariant* noChildren() { return g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0); }

}  // namespace

DbusMenu::DbusMenu(GDBusConnection* bus, const char* path, Refresh refresh)
    : bus_(GObjectPtr<GDBusConnection>::retain(bus)), path_(path), refresh_(std::move(refresh)) {
    // The empty setter slot fits the XML, where all properties are read-only.
    static const GDBusInterfaceVTable handlers{onMethodCall, onGetProperty, nullptr, {}};
    // The object is registered with this as its user data, so the menu must stay at one address;
    // the class is not copyable. A result of 0 means the export failed, which exported() reports.
    object_ = exportBusObject(bus_.get(), path_.c_str(), kMenuXml, kMenuInterface, &handlers, this);
}

DbusMenu::~DbusMenu() {
    // A waiting idle call holds a raw pointer to this menu and must not run after it is gone. A
    // choice not yet reported is dropped.
    report_.reset();
    if (object_) g_dbus_connection_unregister_object(bus_.get(), object_);
}

void DbusMenu::offer(const std::vector<MenuRecord>& items, Chosen chosen) {
    items_ = items;
    chosen_ = std::move(chosen);
}

DbusMenu::Refreshed DbusMenu::refresh() {
    // The old items are moved aside for the comparison below, and items_ starts empty. If the
    // callback makes no offer, the menu is therefore empty rather than stale.
    const std::vector<MenuRecord> before = std::move(items_);
    items_.clear();
    // A false result means this menu was destroyed during the call, so the function returns
    // without reading a member.
    if (refresh_ && !refresh_()) return Refreshed::Gone;
    if (before == items_) return Refreshed::Same;
    // The revision rises only when the items differ: an identical offer leaves it at 1, a changed
    // one makes it 2. The host can thus tell an old layout from a new one.
    ++revision_;
    return Refreshed::Changed;
}

// The id must have passed known(), as the index is not checked here: id 2 reads items_[1], and id
// 0 is the root, which has no record. The result is floating, so a caller either packs it into
// another value or sinks it.
GVariant* DbusMenu::itemProperties(int id) const {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    if (id == 0) {
        g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&props);
    }
    const MenuRecord& item = items_[static_cast<std::size_t>(id - 1)];
    g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(menuLabel(item.caption).c_str()));
    // "enabled" is true by default in this protocol, so it is sent just for disabled items;
    // likewise an unchecked item carries no toggle properties.
    if (item.disabled) g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(FALSE));
    if (item.checked) {
        g_variant_builder_add(&props, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
        g_variant_builder_add(&props, "{sv}", "toggle-state", g_variant_new_int32(1));
    }
    return g_variant_builder_end(&props);
}

GVariant* DbusMenu::layout(int parent, int depth) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // A depth of 0 asks for the item alone; -1 for everything below it.
    if (parent == 0 && depth != 0) {
        // The items have no submenus, so one level is the whole tree and any depth other than 0
        // gives the same result. Each child is a complete (id, properties, children) tuple boxed
        // in a variant.
        for (int id = 1; id <= static_cast<int>(items_.size()); ++id) {
            g_variant_builder_add(&children, "v",
                                  g_variant_new("(i@a{sv}@av)", id, itemProperties(id), noChildren()));
        }
    }
    // Here "av" takes the builder itself and ends it, whereas "@av" above takes a finished value.
    // For an item, or a depth of 0, the builder is still empty and yields an empty array.
    return g_variant_new("(i@a{sv}av)", parent, itemProperties(parent), &children);
}

void DbusMenu::choose(int id) {
    // The root, ids out of range and disabled items are ignored without an error, as the host
    // already has its reply. With three items, 1 to 3 can be chosen.
    if (id < 1 || id > static_cast<int>(items_.size()) || items_[static_cast<std::size_t>(id - 1)].disabled) return;
    // Reported from the main loop, after the host has had its answer: the
    // choice may well remove this menu and the icon it belongs to.
    pendingChoice_ = std::string(items_[static_cast<std::size_t>(id - 1)].caption);
    report_.reset(g_idle_add([](gpointer self) -> gboolean {
        auto& menu = *static_cast<DbusMenu*>(self);
        // Returning G_SOURCE_REMOVE ends this source, so its id must not be kept for a later
        // removal.
        menu.report_.forget();
        // The callback and caption are moved or copied into locals because the call may destroy
        // the menu; nothing after it uses menu. The caption is the record's own text, without the
        // doubled underscores of the label.
        const Chosen chosen = menu.chosen_;
        const std::string caption = std::move(menu.pendingChoice_);
        if (chosen) chosen(caption);
        return G_SOURCE_REMOVE;
    }, this));
}

GVariant* DbusMenu::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                  GError** error, gpointer) {
    struct Property {
        const char* name;
        GVariant* (*value)();
    };
    // Constant for the life of the menu, so the lambdas need no menu and convert to plain function
    // pointers. The floating values they return are taken over by GDBus.
    static constexpr Property kProperties[] = {
        {"Version", [] { return g_variant_new_uint32(3); }},
        {"TextDirection", [] { return g_variant_new_string("ltr"); }},
        {"Status", [] { return g_variant_new_string("normal"); }},
        {"IconThemePath", [] { return g_variant_new_strv(nullptr, 0); }},
    };
    for (const Property& p : kProperties) {
        if (std::strcmp(name, p.name) == 0) return p.value();
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
}

// With three items 0 to 3 are known; 0, the root, is known even when the menu is empty.
bool DbusMenu::known(int id) const { return id >= 0 && id <= static_cast<int>(items_.size()); }

// Sending the error uses up the invocation, so callers return at once and must not answer again.
void DbusMenu::answerUnknown(GDBusMethodInvocation* invocation, int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu item %d", id);
}

// Asking for the items ran the window's handler, which took the menu away.
void DbusMenu::answerGone(GDBusMethodInvocation* invocation) {
    // Static and given just the invocation, because the menu's members may no longer exist here.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no menu");
}

void DbusMenu::onGetLayout(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 parent = 0, depth = 0;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, nullptr);
    // Refreshing comes before the id check and the layout, so both see the new items. A request
    // for a single item does not refresh, and its id keeps the meaning it had in the last layout.
    if (parent == 0 && refresh() == Refreshed::Gone) return answerGone(invocation);
    if (!known(parent)) return answerUnknown(invocation, parent);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth)));
}

void DbusMenu::onGetGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation) {
    const VariantPtr ids(g_variant_get_child_value(parameters, 0));
    GVariantBuilder found;
    g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
    const gsize count = g_variant_n_children(ids.get());
    // No ids asks for every item.
    const int all = count == 0 ? static_cast<int>(items_.size()) + 1 : 0;
    for (int id = 0; id < all; ++id) g_variant_builder_add(&found, "(i@a{sv})", id, itemProperties(id));
    for (gsize i = 0; i < count; ++i) {
        gint32 id = 0;
        g_variant_get_child(ids.get(), i, "i", &id);
        // Unknown ids are left out of the answer instead of failing the whole request.
        if (known(id)) g_variant_builder_add(&found, "(i@a{sv})", id, itemProperties(id));
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
}

void DbusMenu::onGetItemProperty(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    if (!known(id)) return answerUnknown(invocation, id);
    // The floating dictionary is sunk so that it has an owner while it is searched.
    VariantPtr props(g_variant_ref_sink(itemProperties(id)));
    GVariant* value = g_variant_lookup_value(props.get(), name, nullptr);
    if (!value) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "item %d has no property %s", id, name);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    // The lookup returned a reference of its own and the reply tuple took another, so this one has
    // to be released.
    g_variant_unref(value);
}

void DbusMenu::onEvent(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    // The method has no result, so the reply is empty; it goes out before the event is looked at.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (std::strcmp(event, "clicked") == 0) choose(id);
}

void DbusMenu::onEventGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
    const VariantPtr events(g_variant_get_child_value(parameters, 0));
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    // Clicks are collected and acted on after the reply. pendingChoice_ has room for one caption,
    // so with several enabled clicks in a group the last one wins.
    std::vector<int> clicked;
    const gsize count = g_variant_n_children(events.get());
    for (gsize i = 0; i < count; ++i) {
        gint32 id = 0;
        const gchar* event = nullptr;
        g_variant_get_child(events.get(), i, "(i&svu)", &id, &event, nullptr, nullptr);
        if (!known(id)) g_variant_builder_add(&errors, "i", id);
        else if (std::strcmp(event, "clicked") == 0) clicked.push_back(id);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    for (int id : clicked) choose(id);
}

void DbusMenu::onAboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    g_variant_get(parameters, "(i)", &id);
    // Just the root has contents to refresh; an item has no submenu and counts as unchanged.
    const Refreshed refreshed = id == 0 ? refresh() : Refreshed::Same;
    if (refreshed == Refreshed::Gone) return answerGone(invocation);
    const bool changed = refreshed == Refreshed::Changed;
    if (!known(id)) return answerUnknown(invocation, id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
    if (changed) {
        // Sent after the reply, with the raised revision and 0 as the parent, which tells the host
        // to fetch the layout again from the root.
        g_dbus_connection_emit_signal(bus_.get(), nullptr, path_.c_str(), kMenuInterface, "LayoutUpdated",
                                      g_variant_new("(ui)", revision_, 0), nullptr);
    }
}

void DbusMenu::onAboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
    const VariantPtr ids(g_variant_get_child_value(parameters, 0));
    GVariantBuilder updates, errors;
    g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    const gsize count = g_variant_n_children(ids.get());
    for (gsize i = 0; i < count; ++i) {
        gint32 id = 0;
        g_variant_get_child(ids.get(), i, "i", &id);
        if (id == 0) {
            const Refreshed refreshed = refresh();
            if (refreshed == Refreshed::Gone) {
                // Builders that were never ended still own memory, so both are cleared before
                // leaving early.
                g_variant_builder_clear(&updates);
                g_variant_builder_clear(&errors);
                return answerGone(invocation);
            }
            if (refreshed == Refreshed::Changed) g_variant_builder_add(&updates, "i", id);
        }
        // Checked against the items as they are at this point in the list: an id after a 0 is
        // judged by the refreshed menu, one before it by the old menu.
        if (!known(id)) g_variant_builder_add(&errors, "i", id);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
}

void DbusMenu::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    using Handler = void (DbusMenu::*)(GVariant*, GDBusMethodInvocation*);
    struct Method {
        const char* name;
        Handler handler;
    };
    static constexpr Method kMethods[] = {
        {"GetLayout", &DbusMenu::onGetLayout},
        {"GetGroupProperties", &DbusMenu::onGetGroupProperties},
        {"GetProperty", &DbusMenu::onGetItemProperty},
        {"Event", &DbusMenu::onEvent},
        {"EventGroup", &DbusMenu::onEventGroup},
        {"AboutToShow", &DbusMenu::onAboutToShow},
        {"AboutToShowGroup", &DbusMenu::onAboutToShowGroup},
    };
    auto& menu = *static_cast<DbusMenu*>(self);
    for (const Method& m : kMethods) {
        // The handler may destroy the menu, so its call is the last use of it. Each handler
        // answers the invocation itself.
        if (std::strcmp(method, m.name) == 0) return (menu.*m.handler)(parameters, invocation);
    }
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
}

}  // namespace kit::gtk
