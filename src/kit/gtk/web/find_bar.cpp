#include "kit/gtk/web/find_bar.h"

#include <algorithm>
#include <memory>
#include <string>

#include "kit/gtk/owners.h"
#include "kit/gtk/web/browser_keys.h"

namespace kit::gtk::find_bar {

namespace {

constexpr char kKey[] = "lanque-find-bar";
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// Lives as long as its view, which holds it as object data.
class FindBar {
public:
    explicit FindBar(WebKitWebView* view) : view_(view), find_(webkit_web_view_get_find_controller(view)) {
        popover_ = GObjectPtr<GtkWidget>::take(gtk_popover_new(GTK_WIDGET(view)));
        // The page stays usable with the bar open, as in a browser.
        gtk_popover_set_modal(GTK_POPOVER(popover_.get()), FALSE);
        gtk_popover_set_position(GTK_POPOVER(popover_.get()), GTK_POS_BOTTOM);
        gtk_widget_set_name(popover_.get(), "find-bar");

        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        entry_ = gtk_entry_new();
        gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "查找");
        gtk_entry_set_width_chars(GTK_ENTRY(entry_), 16);
        atk_object_set_name(gtk_widget_get_accessible(entry_), "查找");
        GtkWidget* previous = gtk_button_new_with_label("上一个");
        GtkWidget* next = gtk_button_new_with_label("下一个");
        count_ = gtk_label_new("");
        gtk_label_set_width_chars(GTK_LABEL(count_), 12);
        GtkWidget* close = gtk_button_new_with_label("×");
        gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
        gtk_widget_set_tooltip_text(close, "关闭");
        atk_object_set_name(gtk_widget_get_accessible(close), "关闭");
        for (GtkWidget* child : {entry_, previous, next, count_, close}) {
            gtk_box_pack_start(GTK_BOX(row), child, FALSE, FALSE, 0);
        }
        gtk_widget_show_all(row);
        gtk_container_add(GTK_CONTAINER(popover_.get()), row);

        g_signal_connect(entry_, "changed", G_CALLBACK(onChanged), this);
        // The entry's own, before it takes Enter itself; the bar's, for its buttons.
        g_signal_connect(entry_, "key-press-event", G_CALLBACK(onKeyPress), this);
        g_signal_connect(popover_.get(), "key-press-event", G_CALLBACK(onKeyPress), this);
        g_signal_connect_swapped(previous, "clicked", G_CALLBACK(onPrevious), this);
        g_signal_connect_swapped(next, "clicked", G_CALLBACK(onNext), this);
        g_signal_connect_swapped(close, "clicked", G_CALLBACK(onClose), this);
        g_signal_connect(find_, "counted-matches", G_CALLBACK(onCounted), this);
        g_signal_connect(find_, "found-text", G_CALLBACK(onFound), this);
        g_signal_connect(find_, "failed-to-find-text", G_CALLBACK(onFailed), this);
    }
    ~FindBar() {
        g_signal_handlers_disconnect_by_data(find_, this);
        g_signal_handlers_disconnect_by_data(popover_.get(), this);
        gtk_widget_destroy(popover_.get());
    }
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    void open() {
        // At the top edge, near the right, where browsers put theirs.
        const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
        const GdkRectangle edge{std::max(0, width - 60), 0, 1, 1};
        gtk_popover_set_pointing_to(GTK_POPOVER(popover_.get()), &edge);
        gtk_popover_popup(GTK_POPOVER(popover_.get()));
        gtk_widget_grab_focus(entry_);
        gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
        // Text kept from the last time shows its matches again.
        if (!text().empty()) search();
    }

    void step(bool forward) {
        if (text().empty() || !gtk_widget_get_visible(popover_.get())) {
            open();
            if (text().empty()) return;
        }
        fresh_ = false;
        position_ = findPosition(position_, count_matches_, forward);
        if (forward) {
            webkit_find_controller_search_next(find_);
        } else {
            webkit_find_controller_search_previous(find_);
        }
        show();
    }

    void close() {
        webkit_find_controller_search_finish(find_);
        searched_ = false;
        gtk_popover_popdown(GTK_POPOVER(popover_.get()));
        gtk_widget_grab_focus(GTK_WIDGET(view_));
    }

private:
    std::string text() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

    void search() {
        const std::string wanted = text();
        position_ = count_matches_ = 0;
        if (wanted.empty()) {
            webkit_find_controller_search_finish(find_);
            searched_ = false;
        } else {
            fresh_ = true;
            searched_ = true;
            webkit_find_controller_search(find_, wanted.c_str(), kOptions, G_MAXUINT);
            webkit_find_controller_count_matches(find_, wanted.c_str(), kOptions, G_MAXUINT);
        }
        show();
    }

    void show() {
        const std::string shown = findCountText(position_, count_matches_, searched_);
        gtk_label_set_text(GTK_LABEL(count_), shown.c_str());
        if (searched_) g_debug("find bar: %s", shown.c_str());
    }

    static void onChanged(GtkEditable*, gpointer self) { static_cast<FindBar*>(self)->search(); }
    static void onPrevious(gpointer self) { static_cast<FindBar*>(self)->step(false); }
    static void onNext(gpointer self) { static_cast<FindBar*>(self)->step(true); }
    static void onClose(gpointer self) { static_cast<FindBar*>(self)->close(); }

    static void onCounted(WebKitFindController*, guint count, gpointer self) {
        auto& bar = *static_cast<FindBar*>(self);
        if (!bar.searched_) return;
        bar.count_matches_ = count;
        if (count == 0) bar.position_ = 0;
        if (bar.position_ > count) bar.position_ = count ? 1 : 0;
        bar.show();
    }
    static void onFound(WebKitFindController*, guint, gpointer self) {
        auto& bar = *static_cast<FindBar*>(self);
        if (!bar.searched_ || !bar.fresh_) return;
        bar.fresh_ = false;
        if (bar.position_ == 0) bar.position_ = 1;
        bar.show();
    }
    static void onFailed(WebKitFindController*, gpointer self) {
        auto& bar = *static_cast<FindBar*>(self);
        if (!bar.searched_) return;
        bar.position_ = bar.count_matches_ = 0;
        bar.show();
    }

    // Esc closes the bar and nothing else; Enter and F3 step, Shift back.
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* key, gpointer self) {
        auto& bar = *static_cast<FindBar*>(self);
        const bool shifted = (key->state & GDK_SHIFT_MASK) != 0;
        switch (key->keyval) {
            case GDK_KEY_Escape: bar.close(); return TRUE;
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
            case GDK_KEY_ISO_Enter:
                // Enter on a button presses it.
                if (!gtk_widget_has_focus(bar.entry_)) return FALSE;
                bar.step(!shifted);
                return TRUE;
            default: break;
        }
        switch (browserKey(key->keyval, GdkModifierType(key->state))) {
            case BrowserKey::Find: bar.open(); return TRUE;
            case BrowserKey::FindNext: bar.step(true); return TRUE;
            case BrowserKey::FindPrevious: bar.step(false); return TRUE;
            default: return FALSE;
        }
    }

    WebKitWebView* view_;
    WebKitFindController* find_;  // the view's
    GObjectPtr<GtkWidget> popover_;
    GtkWidget* entry_ = nullptr;
    GtkWidget* count_ = nullptr;
    unsigned position_ = 0, count_matches_ = 0;
    bool searched_ = false, fresh_ = false;
};

void onViewDestroyed(GtkWidget* view, gpointer) { g_object_set_data(G_OBJECT(view), kKey, nullptr); }

FindBar& barOf(WebKitWebView* view) {
    if (auto* bar = static_cast<FindBar*>(g_object_get_data(G_OBJECT(view), kKey))) return *bar;
    auto made = std::make_unique<FindBar>(view);
    FindBar& bar = *made;
    g_object_set_data_full(G_OBJECT(view), kKey, made.release(),
                           [](gpointer p) { std::unique_ptr<FindBar>(static_cast<FindBar*>(p)).reset(); });
    // The bar goes with the view, while the view is still whole.
    g_signal_connect(view, "destroy", G_CALLBACK(onViewDestroyed), nullptr);
    return bar;
}

}  // namespace

void open(WebKitWebView* view) { barOf(view).open(); }

void step(WebKitWebView* view, bool forward) { barOf(view).step(forward); }

}  // namespace kit::gtk::find_bar
