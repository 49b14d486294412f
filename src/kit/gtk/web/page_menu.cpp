#include "kit/gtk/web/page_menu.h"

#include <algorithm>
#include <string>

#include "base/address.h"
#include "kit/gtk/owners.h"
#include "kit/gtk/web/page_menu_rules.h"

namespace kit::gtk {

namespace {

constexpr char kEllipsis[] = "…";

// An entry the program does itself: `handler` gets the address it is for.
WebKitContextMenuItem* ownItem(const char* name, const char* label, const char* address, WebKitWebView* view,
                               void (*handler)(GSimpleAction*, GVariant*, gpointer), gpointer self) {
    auto action = GObjectPtr<GSimpleAction>::take(g_simple_action_new(name, G_VARIANT_TYPE_STRING));
    g_object_set_data_full(G_OBJECT(action.get()), "view", g_object_ref(view), g_object_unref);
    // The save dialog's title: the entry's words without the dots.
    std::string title = label;
    if (title.ends_with(kEllipsis)) title.resize(title.size() - (sizeof kEllipsis - 1));
    g_object_set_data_full(G_OBJECT(action.get()), "title", g_strdup(title.c_str()), g_free);
    g_signal_connect(action.get(), "activate", G_CALLBACK(handler), self);
    return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label,
                                                     g_variant_new_string(address ? address : ""));
}

WebKitContextMenuItem* stockItem(WebKitContextMenuAction action, const char* label) {
    return webkit_context_menu_item_new_from_stock_action_with_label(action, label);
}

}  // namespace

PageMenu::~PageMenu() {
    for (GtkWidget* view : views_) g_signal_handlers_disconnect_by_data(view, this);
}

void PageMenu::attach(GtkWidget* view) {
    views_.push_back(view);
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(view, "destroy", G_CALLBACK(onViewDestroyed), this);
}

void PageMenu::onViewDestroyed(GtkWidget* view, gpointer self) {
    auto& menu = *static_cast<PageMenu*>(self);
    g_signal_handlers_disconnect_by_data(view, self);
    std::erase(menu.views_, view);
}

namespace {

// Whether the menu the engine proposed offers `action` and can take it now.
bool engineCan(WebKitContextMenu* menu, WebKitContextMenuAction action) {
    for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(it->data);
        if (webkit_context_menu_item_get_stock_action(item) != action) continue;
        GAction* step = webkit_context_menu_item_get_gaction(item);
        return !step || g_action_get_enabled(step);
    }
    return false;
}

}  // namespace

gboolean PageMenu::onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                 gpointer self) {
    const MenuContext context{
        .link = webkit_hit_test_result_context_is_link(hit) != FALSE,
        .image = webkit_hit_test_result_context_is_image(hit) != FALSE,
        .editable = webkit_hit_test_result_context_is_editable(hit) != FALSE,
        .selection = webkit_hit_test_result_context_is_selection(hit) != FALSE,
        .canGoBack = webkit_web_view_can_go_back(view) != FALSE,
        .canGoForward = webkit_web_view_can_go_forward(view) != FALSE,
        .canCut = engineCan(menu, WEBKIT_CONTEXT_MENU_ACTION_CUT),
        .canCopy = engineCan(menu, WEBKIT_CONTEXT_MENU_ACTION_COPY),
        .canPaste = engineCan(menu, WEBKIT_CONTEXT_MENU_ACTION_PASTE),
    };
    const char* link = webkit_hit_test_result_get_link_uri(hit);
    const char* image = webkit_hit_test_result_get_image_uri(hit);
    webkit_context_menu_remove_all(menu);
    std::string listed;
    int group = -1;
    for (const MenuEntryRow* row : menuEntries(context)) {
        if (group >= 0 && row->group != group) webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
        group = row->group;
        listed += (listed.empty() ? "" : "|") + std::string(row->label);
        WebKitContextMenuItem* item = nullptr;
        switch (row->entry) {
            case MenuEntry::OpenLinkInBrowser:
                item = ownItem("open-in-browser", row->label, link, view, onOpenInBrowser, self);
                break;
            case MenuEntry::SaveLinkAs: item = ownItem("save-link-as", row->label, link, view, onSaveAs, self); break;
            case MenuEntry::SaveImageAs: item = ownItem("save-image-as", row->label, image, view, onSaveAs, self); break;
            case MenuEntry::CopyLinkAddress:
                item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, row->label);
                break;
            case MenuEntry::CopyImage:
                item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, row->label);
                break;
            case MenuEntry::Cut: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_CUT, row->label); break;
            case MenuEntry::Copy: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_COPY, row->label); break;
            case MenuEntry::Paste: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_PASTE, row->label); break;
            case MenuEntry::SelectAll: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, row->label); break;
            case MenuEntry::Back: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, row->label); break;
            case MenuEntry::Forward: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, row->label); break;
            case MenuEntry::Reload: item = stockItem(WEBKIT_CONTEXT_MENU_ACTION_RELOAD, row->label); break;
        }
        webkit_context_menu_append(menu, item);
    }
    g_debug("page menu: %s", listed.c_str());
    return FALSE;  // the engine shows it
}

// As the program's browser commands do: web addresses only, to the
// desktop's browser.
void PageMenu::onOpenInBrowser(GSimpleAction*, GVariant* address, gpointer self) {
    const std::string web = base::webAddress(g_variant_get_string(address, nullptr));
    auto& menu = *static_cast<PageMenu*>(self);
    if (!web.empty() && menu.host_.handOver) menu.host_.handOver(web);
}

void PageMenu::onSaveAs(GSimpleAction* action, GVariant* address, gpointer self) {
    auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(action), "view"));
    const char* title = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "title"));
    const char* uri = g_variant_get_string(address, nullptr);
    if (view && title && uri && *uri) static_cast<PageMenu*>(self)->downloads_.saveAs(view, uri, title);
}

}  // namespace kit::gtk
