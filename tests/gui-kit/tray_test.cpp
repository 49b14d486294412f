// The tray icon in trayer (an XEmbed tray host) and its popup menu.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "gui_fixture.h"

namespace guitest {
namespace {

// Icons are looked up from outside, in the tray host's X window tree, while menus are described by
// the driver. A test can so compare what the program reports with what is on screen.
class Tray : public GuiTest {
protected:
    // The program's icons in the tray host's window tree.
    std::vector<Rect> icons() {
        std::vector<Rect> found;
        // When no tray host is visible the output is empty, the loop below does not run and the
        // result is an empty list.
        const std::string hosts = runTool("xdotool search --onlyvisible --class ^trayer$");
        std::istringstream ids(hosts);
        std::string host;
        // Reads the size and the absolute position, and skips the position relative to the parent
        // between them. "24x24+2+0  +1200+5" gives 24, 24, 1200 and 5. The optional minus covers
        // offsets such as "+-5".
        const std::regex geometry(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
        while (ids >> host) {
            std::istringstream tree(runTool("xwininfo -tree -id " + host));
            for (std::string line; std::getline(tree, line);) {
                std::smatch m;
                if (line.find("(\"lanque-portal\"") == std::string::npos || !std::regex_search(line, m, geometry)) {
                    continue;
                }
                // Rect wants the position first, so groups 3 and 4 come before 1 and 2. `viewable`
                // is filled in without asking, as only visible hosts were searched.
                found.push_back({std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2]), true});
            }
        }
        return found;
    }

    // Brings up the "tray" window, sets its icon and returns the icon's place. Anything but
    // exactly one icon within the polling time gives nullopt, so callers assert on the result
    // before using it.
    std::optional<Rect> showIcon() {
        if (!driver().openShown("tray")) return std::nullopt;
        driver().request("tray tray", "ok tray");
        std::vector<Rect> shown;
        eventually([&] { return (shown = icons()).size() == 1; });
        if (shown.size() != 1) return std::nullopt;
        return shown.front();
    }

    struct MenuItem {
        std::string label;
        Rect place;
        std::string flags;
    };
    struct Menu {
        Rect place;
        std::vector<MenuItem> items;
    };
    // Asks once, without polling, and gives nullopt when there is no answer or no "menu" line
    // before "menu-end". Callers wait with eventually for a menu to appear, and call it directly
    // to test that one is open or closed right now.
    std::optional<Menu> shownMenu() {
        const std::size_t from = driver().lineCount();
        driver().send("menu");
        const auto end = driver().waitFor("menu-end", from);
        if (!end) return std::nullopt;
        std::optional<Menu> menu;
        for (std::size_t i = from; i < end->index; ++i) {
            std::istringstream in(driver().line(i));
            std::string kind;
            in >> kind;
            // The first word is compared whole, so event lines that arrive between the answer's
            // lines are passed over.
            if (kind == "menu") {
                menu.emplace();
                in >> menu->place.x >> menu->place.y >> menu->place.width >> menu->place.height;
            } else if (kind == "item" && menu) {
                MenuItem item;
                in >> item.label >> item.place.x >> item.place.y >> item.place.width >> item.place.height;
                // The rest of the line keeps its leading blank, so label plus flags reads "不可用
                // disabled", and a plain item has an empty string here.
                std::getline(in, item.flags);
                menu->items.push_back(item);
            }
        }
        return menu;
    }
};

void clickCentre(const Rect& r, int button = 1) { click(r.x + r.width / 2, r.y + r.height / 2, button); }

TEST_F(Tray, IsAvailableUnderATrayHost) {
    EXPECT_EQ(driver().request("trayavailable", "trayavailable"), "trayavailable 1");
}

// Follows one icon through set, set again, remove, set and the destruction of its window. The last
// step leaves the icon set on purpose, so that destroying the window has to remove it.
TEST_F(Tray, OneIconPerWindowUntilRemoved) {
    ASSERT_TRUE(showIcon());
    driver().request("tray tray", "ok tray");
    driver().request("tray tray", "ok tray");
    // Polling for one icon would succeed at once, before a second had time to appear. The sync
    // lets the repeated commands take effect before the count.
    driver().sync();
    EXPECT_EQ(icons().size(), 1u) << "setting the icon again added another";
    driver().request("untray tray", "ok untray");
    EXPECT_TRUE(eventually([&] { return icons().empty(); })) << "the icon stayed";
    driver().request("tray tray", "ok tray");
    EXPECT_TRUE(eventually([&] { return icons().size() == 1; }));
    driver().request("destroy tray", "ok destroy");
    EXPECT_TRUE(eventually([&] { return icons().empty(); })) << "destroying the window left its icon";
}

// Two clicks 80 ms apart raise three operations, 1, 2 and 1, so a double-click does not replace
// the single clicks around it.
TEST_F(Tray, ClicksRaiseTheirOperations) {
    const auto icon = showIcon();
    ASSERT_TRUE(icon);
    struct Case {
        const char* what;
        const char* xdotoolClick;
        std::vector<std::string> operations;
    } const cases[] = {
        {"left click", "click 1", {"1"}},
        {"double-click", "click --repeat 2 --delay 80 1", {"1", "2", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Apart by more than the double-click time, so clicks do not pair up.
        std::this_thread::sleep_for(600ms);
        // Counted after the pause, so late lines from the case before are left out.
        const std::size_t from = driver().lineCount();
        runTool("xdotool mousemove " + std::to_string(icon->x + icon->width / 2) + " " +
                std::to_string(icon->y + icon->height / 2) + " " + c.xdotoolClick);
        driver().sync();
        std::vector<std::string> operations;
        for (const std::string& line : driver().linesFrom(from, "event tray tray ")) {
            // The operation is the last word: "event tray tray - 0 0 0 1" gives "1".
            operations.push_back(line.substr(line.rfind(' ') + 1));
        }
        EXPECT_EQ(operations, c.operations);
    }
}

TEST_F(Tray, RightClickShowsTheVisibleItemsAndOnlyTheLeftButtonChooses) {
    const auto icon = showIcon();
    ASSERT_TRUE(icon);
    const std::size_t from = driver().lineCount();
    const int px = icon->x + icon->width / 2, py = icon->y + icon->height / 2;
    clickCentre(*icon, 3);
    ASSERT_TRUE(driver().waitFor("event tray tray - 0 0 0 3", from));
    std::optional<Menu> menu;
    // The event line can come before the menu is on screen, hence the polling.
    ASSERT_TRUE(eventually([&] { return (menu = shownMenu()).has_value(); })) << "no menu";

    std::vector<std::string> items;
    for (const MenuItem& item : menu->items) items.push_back(item.label + item.flags);
    EXPECT_EQ(items, (std::vector<std::string>{"打开", "不可用 disabled", "已选 checked", "退出"}));
    // The menu opens to the left of the pointer. With the pointer at x 1210 and a menu 120 wide,
    // it spans 1085 to 1205.
    EXPECT_EQ(menu->place.x + menu->place.width, px - 5) << "right edge not at the pointer's x - 5";
    EXPECT_EQ(menu->place.y, py - 5) << "top not at the pointer's y - 5";

    clickCentre(menu->items.front().place, 3);  // the right button chooses nothing
    // That nothing was chosen can only be checked once the click has been handled, so the sync has
    // to come before the search for events.
    driver().sync();
    EXPECT_TRUE(driver().linesFrom(from, "event tray menu").empty());
    ASSERT_TRUE(shownMenu()) << "the right button closed the menu";

    clickCentre(menu->items.back().place);
    // `from` still lies before the right click; the check above showed no menu event up to there,
    // so the first match belongs to this click.
    const auto chosen = driver().waitFor("event tray menu", from);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->line, "event tray menu 退出 0 0 0 0");
    // Asked once and without polling: the menu must already be closed when the choice is reported.
    EXPECT_FALSE(shownMenu()) << "reported before the menu closed";
}

TEST_F(Tray, VisibleTopLevelItemsFormTheWindowsMenuBar) {
    const auto w = driver().openShown("tray");
    ASSERT_TRUE(w);
    const std::size_t from = driver().lineCount();
    driver().send("menubar tray");
    const auto end = driver().waitFor("menubar-end", from);
    ASSERT_TRUE(end);
    std::vector<std::string> bar;
    // Holds the place of the last bar entry read. It is the visible item's place only because the
    // bar is expected to have that single entry.
    Rect edit;
    for (std::size_t i = from; i < end->index; ++i) {
        std::istringstream in(driver().line(i));
        std::string kind, label;
        in >> kind >> label;
        if (kind != "bar") continue;
        bar.push_back(label);
        in >> edit.x >> edit.y >> edit.width >> edit.height;
    }
    EXPECT_EQ(bar, std::vector<std::string>{"编辑"}) << "the hidden item shows, or the visible one does not";
    // The outer size has to stay 300 by 200 with the bar in place, so the bar takes its room from
    // inside the window.
    EXPECT_EQ(driver().request("size tray", "size tray"), "size tray 300 200") << "the bar changed the outer size";

    clickCentre(edit);
    std::optional<Menu> menu;
    ASSERT_TRUE(eventually([&] { return (menu = shownMenu()).has_value(); })) << "the item opened nothing";
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items.front().label, "复制");
    clickCentre(menu->items.front().place);
    const auto chosen = driver().waitFor("event tray menu", from);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->line, "event tray menu 复制 0 0 0 0");
}

// openShown waits for "opened", so the modal case sends its own command, takes "opening" as the
// answer and then waits for the window. The click must come after that, or it would not test the
// modal state.
TEST_F(Tray, TrayEventsArriveWhileAModalWindowIsOpen) {
    const auto icon = showIcon();
    ASSERT_TRUE(icon);
    const std::size_t from = driver().lineCount();
    driver().request("open dialog modal", "opening dialog");
    ASSERT_TRUE(driver().waitShown("dialog"));
    clickCentre(*icon);
    EXPECT_TRUE(driver().waitFor("event tray tray - 0 0 0 1", from));
}

TEST_F(Tray, StopRemovesTheIconsAndEndsAllEvents) {
    const auto icon = showIcon();
    ASSERT_TRUE(icon);
    const auto main = driver().openShown("main");
    ASSERT_TRUE(main);
    // A running 10 ms timer gives stop something to silence besides clicks and icons.
    driver().request("timer main clock 10", "ok timer");
    driver().request("stop", "ok stop");
    EXPECT_TRUE(eventually([&] { return icons().empty(); })) << "the icon stayed after stop";
    // Taken after stop was answered, so timer events from before it do not count.
    const std::size_t from = driver().lineCount();
    click(main->x + 60, main->y + 35);
    driver().sync();
    // A second round trip gives a late timer or click event another chance to show up before the
    // check.
    driver().sync();
    EXPECT_TRUE(driver().linesFrom(from, "event ").empty()) << "an event after stop";
    EXPECT_EQ(driver().request("open dialog", "opened dialog"), "opened dialog 0") << "a window opened after stop";
}

}  // namespace
}  // namespace guitest
