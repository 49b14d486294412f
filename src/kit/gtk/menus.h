// Menus made from layout records: the popup at the pointer that the tray
// shows (right edge at the pointer's x - 5, top at its y - 5) and a window's
// menu bar. Only the left button chooses; a choice is reported after the menu
// has closed.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/layout.h"
#include "kit/gtk/owners.h"

namespace kit::gtk {

class Menu {
public:
    using Chosen = std::function<void(const std::string& caption)>;
    // A popup of these items (the visible ones nested under its item).
    static std::unique_ptr<Menu> popup(const std::vector<MenuRecord>& items, Chosen chosen);
    // The bar of a layout's visible top-level items; null when there are none.
    static std::unique_ptr<Menu> bar(const std::vector<MenuRecord>& menu, Chosen chosen);
    // Takes the (empty) menu shell; popup() and bar() fill it.
    Menu(GtkWidget* shell, Chosen chosen);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    GtkWidget* widget() const { return shell_.get(); }
    // Popups only: right edge at x - 5, top at y - 5.
    void showAtPointer();
    void showAt(int x, int y);

private:
    // A shell of this menu: reports when it closes, takes only the left button.
    void watch(GtkWidget* shell);
    GtkWidget* item(const MenuRecord& record, bool chooses);

    static void onActivate(GtkMenuItem* item, gpointer self);
    static void onDeactivate(GtkMenuShell*, gpointer self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);

    GObjectPtr<GtkWidget> shell_;
    std::vector<GtkWidget*> watched_;  // shells and items with our handlers, owned by shell_
    std::optional<std::string> chosen_;
    Chosen onChosen_;
    SourceId report_;
};

}  // namespace kit::gtk
