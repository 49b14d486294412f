/*
 * Builds GTK menus from layout records and reports the chosen caption through a callback. Choosing
 * takes two signals: activation stores the caption in `chosen_`, and deactivation queues an idle
 * call that reports it. A popup and a bar with its submenus work alike, since their shells and
 * choosing items share the one Menu as handler data.
 */
#include "kit/gtk/menus.h"

#include "kit/gtk/rules.h"

namespace kit::gtk {

namespace {
// Key under which a choosing item carries its own copy of its caption.
constexpr char kCaptionKey[] = "lanque-caption";
}

Menu::Menu(GtkWidget* shell, Chosen chosen) : onChosen_(std::move(chosen)) {
    shell_ = GObjectPtr<GtkWidget>::take(shell);
    watch(shell);
}

std::unique_ptr<Menu> Menu::popup(const std::vector<MenuRecord>& items, Chosen chosen) {
    auto menu = std::make_unique<Menu>(gtk_menu_new(), std::move(chosen));
    for (const MenuRecord& record : items) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu->widget()), menu->item(record, true));
    }
    return menu;
}

std::unique_ptr<Menu> Menu::bar(const std::vector<MenuRecord>& records, Chosen chosen) {
    const std::vector<MenuGroup> groups = menuBar(records);
    if (groups.empty()) return nullptr;
    auto menu = std::make_unique<Menu>(gtk_menu_bar_new(), std::move(chosen));
    for (const MenuGroup& group : groups) {
        // A top-level item with nested items opens them; alone it chooses.
        GtkWidget* top = menu->item(group.top, group.items.empty());
        if (!group.items.empty()) {
            GtkWidget* submenu = gtk_menu_new();
            menu->watch(submenu);
            for (const MenuRecord& record : group.items) {
                gtk_menu_shell_append(GTK_MENU_SHELL(submenu), menu->item(record, true));
            }
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu->widget()), top);
    }
    // A bar is shown here as part of its window; a popup appears only through showAt.
    gtk_widget_show(menu->widget());
    return menu;
}

Menu::~Menu() {
    // Order matters: the pending report goes first, then the handlers, so that nothing signalled
    // while the widgets are destroyed reaches a Menu half gone. The pointers in `watched_` are
    // still good because the shell is destroyed last.
    report_.reset();
    for (GtkWidget* w : watched_) g_signal_handlers_disconnect_by_data(w, this);
    gtk_widget_destroy(shell_.get());
}

void Menu::watch(GtkWidget* shell) {
    gtk_widget_add_events(shell, GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(shell, "deactivate", G_CALLBACK(onDeactivate), this);
    g_signal_connect(shell, "button-release-event", G_CALLBACK(onButtonRelease), this);
    watched_.push_back(shell);
}

GtkWidget* Menu::item(const MenuRecord& record, bool chooses) {
    const std::string caption(record.caption);
    GtkWidget* item = record.checked ? gtk_check_menu_item_new_with_label(caption.c_str())
                                     : gtk_menu_item_new_with_label(caption.c_str());
    // Must come before onActivate is connected: setting the check mark emits "activate" itself,
    // which would record a choice nobody made.
    if (record.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    gtk_widget_set_sensitive(item, !record.disabled);
    if (chooses) {
        // The caption is all the callback gets, so two items with the same caption cannot be told
        // apart.
        g_object_set_data_full(G_OBJECT(item), kCaptionKey, g_strdup(caption.c_str()), g_free);
        g_signal_connect(item, "activate", G_CALLBACK(onActivate), this);
        watched_.push_back(item);
    }
    gtk_widget_show(item);
    return item;
}

void Menu::showAtPointer() {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    showAt(x, y);
}

void Menu::showAt(int x, int y) {
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = gdk_screen_get_root_window(screen);
    // The menu's top-right corner goes to the rectangle's top-left corner.
    const GdkRectangle at{x - 5, y - 5, 1, 1};
    // Drops a choice left from an earlier showing, so closing this one without choosing reports
    // nothing.
    chosen_.reset();
    // A host that asks over the bus comes with no input event of ours; the
    // menu still needs one to know which pointer to grab.
    EventPtr trigger;
    if (GdkEvent* current = gtk_get_current_event()) {
        trigger.reset(current);
    } else {
        trigger.reset(gdk_event_new(GDK_BUTTON_RELEASE));
        // Freeing the event releases its window, so it needs a reference of its own.
        trigger->button.window = GDK_WINDOW(g_object_ref(root));
        trigger->button.time = GDK_CURRENT_TIME;
        trigger->button.button = GDK_BUTTON_SECONDARY;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        gdk_event_set_device(trigger.get(), gdk_seat_get_pointer(seat));
    }
    gtk_menu_popup_at_rect(GTK_MENU(shell_.get()), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_EAST,
                           trigger.get());
}

void Menu::onActivate(GtkMenuItem* item, gpointer self) {
    auto& m = *static_cast<Menu*>(self);
    const auto* caption = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kCaptionKey));
    if (caption) m.chosen_ = caption;
}

void Menu::onDeactivate(GtkMenuShell*, gpointer self) {
    auto& m = *static_cast<Menu*>(self);
    // The chosen item is activated just after its menu deactivates; report
    // once both have happened and the menu is gone from the screen.
    m.report_.reset(g_idle_add(
        [](gpointer data) -> gboolean {
            auto& menu = *static_cast<Menu*>(data);
            menu.report_.forget();
            if (!menu.chosen_) return G_SOURCE_REMOVE;
            // The handler may replace this menu: work on copies.
            const std::string caption = *std::exchange(menu.chosen_, std::nullopt);
            const Chosen chosen = menu.onChosen_;
            chosen(caption);
            return G_SOURCE_REMOVE;
        },
        self));
}

gboolean Menu::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer) {
    // Only the left button chooses; other releases are swallowed.
    return event->button != GDK_BUTTON_PRIMARY;
}

}  // namespace kit::gtk
