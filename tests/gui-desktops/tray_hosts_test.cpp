// The portal's tray on StatusNotifierItem hosts and on a desktop with no
// tray. Which host runs is the session's choice (see CMakeLists.txt).
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "portal_fixture.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;

std::string registeredItems() {
    return desktop::capture(
        "gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher "
        "--method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems");
}

// The portal's item on whichever StatusNotifierItem host the session runs.
class SniTrayTest : public ShownPortalTest {
protected:
    std::string itemName() const { return "org.kde.StatusNotifierItem-" + std::to_string(portal->pid()) + "-"; }
    bool registered() { return registeredItems().find(itemName()) != std::string::npos; }
    // Calls a method of the portal's item (or its menu) on the session bus.
    std::string dbus(const std::string& object, const std::string& methodAndArguments) {
        const std::string registeredNow = registeredItems();
        const auto at = registeredNow.find(itemName());
        if (at == std::string::npos) return {};
        const std::string bus = registeredNow.substr(at, registeredNow.find('\'', at) - at);
        return desktop::capture("gdbus call --session --dest " + bus + " --object-path " + object +
                                " --method " + methodAndArguments);
    }
    std::string property(const std::string& name) {
        return dbus("/StatusNotifierItem",
                    "org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem " + name);
    }
};

// --- StatusNotifierItem host (status-notifier-watcher + gtk-sni-tray) ---

class StatusNotifierTray : public SniTrayTest {
protected:
    // The bar packs items from its end: ours, the only one, is the last square.
    std::pair<int, int> iconCentre() {
        const auto bars = desktop::capture("xdotool search --onlyvisible --class '^gtk-sni-tray-standalone$' "
                                           "getwindowgeometry --shell %@ | grep -E '^(X|Y|WIDTH|HEIGHT)=' | "
                                           "tail -4 | cut -d= -f2 | tr '\\n' ' '");
        std::istringstream in(bars);
        int x = 0, y = 0, width = 0, height = 0;
        in >> x >> y >> width >> height;
        return {x + width - height / 2, y + height / 2};
    }
};

TEST_F(StatusNotifierTray, RegistersAnItemThatDescribesItself) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s)) << registeredItems();
    const struct {
        const char* name;
        const char* expected;
    } rows[] = {
        {"Category", "'ApplicationStatus'"}, {"Id", "'lanque-portal'"}, {"Status", "'Active'"},
        {"ItemIsMenu", "false"},             {"IconPixmap", "[(32, 32, [byte "},
        {"Menu", "objectpath '/MenuBar'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(property(row.name).find(row.expected), std::string::npos) << property(row.name);
    }
    // Hiding and showing again never registers a second item.
    clickRoundButton();
    ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s));
    auto [ix, iy] = iconCentre();
    desktop::click(ix, iy);
    ASSERT_TRUE(desktop::waitWindow(portal->pid(), "MainWindow", 10s));
    const std::string items = registeredItems();
    EXPECT_EQ(items.find(itemName()), items.rfind(itemName())) << items;
}

TEST_F(StatusNotifierTray, HideShowAndExitThroughTheHost) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s)) << "the portal's item did not register";
    clickRoundButton();
    ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button did not hide the portal";

    auto [ix, iy] = iconCentre();
    desktop::click(ix, iy);
    auto shown = desktop::waitWindow(portal->pid(), "MainWindow", 10s);
    ASSERT_TRUE(shown) << "a left click on the item did not bring the portal back";
    EXPECT_EQ(shown->x, (desktop::screenWidth() - 998) / 2);
    EXPECT_EQ(shown->y, (desktop::screenHeight() - 636) / 2);

    // The host draws the menu itself, from the one the item exports.
    const auto hostWindows = [] { return desktop::windowsOfClass("gtk-sni-tray-standalone"); };
    const std::vector<Geometry> bars = hostWindows();
    desktop::click(ix, iy, 3);
    std::vector<Geometry> menus;
    desktop::waitFor([&] {
        menus.clear();
        for (const Geometry& g : hostWindows()) {
            if (std::none_of(bars.begin(), bars.end(), [&](const Geometry& bar) { return bar.id == g.id; })) {
                menus.push_back(g);
            }
        }
        return menus.size() == 1;
    }, 10s);
    ASSERT_EQ(menus.size(), 1u) << "a right click on the item showed no menu";
    const Geometry popup = menus.front();
    EXPECT_LT(popup.height, 40) << "more than the one item 退出";
    desktop::click(popup.x + popup.width / 2, popup.y + popup.height / 2);
    EXPECT_EQ(portal->waitExit(), 0) << "choosing 退出 in the host's menu did not end the program";
    EXPECT_TRUE(desktop::waitFor([&] { return !registered(); }, 5s)) << "the item stayed with the watcher";
}

TEST_F(StatusNotifierTray, ExportsOnlyTheExitItem) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s));
    const std::string layout = dbus("/MenuBar", "com.canonical.dbusmenu.GetLayout 0 'int32 -1' '[]'");
    const auto first = layout.find("'label': <'退出'>");
    EXPECT_NE(first, std::string::npos) << layout;
    EXPECT_EQ(layout.find("'label'", first + 1), std::string::npos) << "more items than 退出: " << layout;
}

// Hosts that leave the menu to the item call ContextMenu with the click's
// place; our popup then opens right-aligned at x - 5, y - 5.
TEST_F(StatusNotifierTray, ContextMenuPopsOurMenuAtTheHostsPoint) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s));
    const int px = desktop::screenWidth() - 60, py = 200;
    desktop::capture("xdotool mousemove --sync " + std::to_string(px) + " " + std::to_string(py));
    dbus("/StatusNotifierItem",
         "org.kde.StatusNotifierItem.ContextMenu " + std::to_string(px) + " " + std::to_string(py));
    std::vector<Geometry> popup;
    desktop::waitFor([&] {
        popup.clear();
        for (const Geometry& g : desktop::windows(portal->pid())) {
            if (std::abs(g.x + g.width - (px - 5)) <= 2 && std::abs(g.y - (py - 5)) <= 2) popup.push_back(g);
        }
        return popup.size() == 1;
    }, 10s);
    ASSERT_EQ(popup.size(), 1u) << "the menu did not show right-aligned at x - 5, y - 5";
    EXPECT_LT(popup[0].height, 40) << "more than the one item 退出";
    desktop::click(popup[0].x + popup[0].width / 2, popup[0].y + popup[0].height / 2);
    EXPECT_EQ(portal->waitExit(), 0);
}

// Hosts activate an item by any of these, each on a click of their own
// choosing; every one brings the hidden portal back, centred.
TEST_F(StatusNotifierTray, EveryActivationShowsThePortalCentred) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s));
    const char* calls[] = {
        "Activate 0 0",
        "SecondaryActivate 0 0",        // the middle click, as most hosts send it
        "XAyatanaSecondaryActivate 0",  // the middle click, as xfce4-panel's plugin tries first
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        clickRoundButton();
        ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button did not hide it";
        dbus("/StatusNotifierItem", std::string("org.kde.StatusNotifierItem.") + call);
        const auto shown = desktop::waitWindow(portal->pid(), "MainWindow", 10s);
        ASSERT_TRUE(shown) << "the portal did not come back";
        EXPECT_EQ(shown->x, (desktop::screenWidth() - 998) / 2);
        EXPECT_EQ(shown->y, (desktop::screenHeight() - 636) / 2);
    }
}

// The process that owns the watcher's name on this session's bus.
std::string watcherPid() {
    const std::string reply = desktop::capture(
        "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.kde.StatusNotifierWatcher 2>/dev/null");
    // The reply reads "(uint32 1234,)".
    const auto space = reply.find(' ');
    if (space == std::string::npos) return {};
    return reply.substr(space + 1, reply.find_first_not_of("0123456789", space + 1) - space - 1);
}

TEST_F(StatusNotifierTray, RegistersAgainWhenTheWatcherRestarts) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s));
    const std::string first = watcherPid();
    ASSERT_FALSE(first.empty());
    desktop::capture("kill " + first);
    ASSERT_TRUE(desktop::waitFor([&] { return watcherPid().empty(); }, 5s));
    const std::string second =
        desktop::capture("status-notifier-watcher >/dev/null 2>&1 </dev/null & echo $!");
    EXPECT_TRUE(desktop::waitFor([&] { return registered(); }, 10s)) << "not registered with the new watcher";
    desktop::capture("kill " + second);
}

// --- xfce4-panel with its StatusNotifier plugin (sntray) ---
//
// The plugin opens an item's exported menu on a left click and keeps the
// right click for the panel's own menu; only the middle click reaches the
// item as an activation. A libayatana-appindicator item, the way most
// programs make theirs, shows first that the host itself works, so that any
// later failure is the portal's.

bool isPopupMenu(const Geometry& g) {
    return desktop::capture("xprop -id " + std::to_string(g.id) + " _NET_WM_WINDOW_TYPE")
               .find("_NET_WM_WINDOW_TYPE_POPUP_MENU") != std::string::npos;
}

// The plugin's strip in the panel along the top; its icons sit in it side by
// side, so a lone icon fills it.
std::optional<Geometry> iconStrip() {
    const std::vector<Geometry> panels = desktop::windowsOfClass("xfce4-panel");
    for (const Geometry& g : desktop::windowsOfClass("wrapper-2.0")) {
        for (const Geometry& panel : panels) {
            if (g.x >= panel.x && g.y >= panel.y && g.x + g.width <= panel.x + panel.width &&
                g.y + g.height <= panel.y + panel.height) {
                return g;
            }
        }
    }
    return std::nullopt;
}

// The centre of the only icon in the strip, once one shows.
std::optional<std::pair<int, int>> loneIconCentre() {
    std::optional<Geometry> strip;
    // An empty strip is a pixel wide.
    desktop::waitFor([&] { return (strip = iconStrip()) && strip->width > 8; }, 10s);
    if (!strip || strip->width <= 8) return std::nullopt;
    return std::pair{strip->x + strip->width / 2, strip->y + strip->height / 2};
}

// The menu the plugin pops up, once exactly one shows.
std::optional<Geometry> hostMenu() {
    std::vector<Geometry> menus;
    desktop::waitFor([&] {
        menus.clear();
        for (const Geometry& g : desktop::windowsOfClass("wrapper-2.0")) {
            if (isPopupMenu(g)) menus.push_back(g);
        }
        return menus.size() == 1;
    }, 10s);
    if (menus.size() != 1) return std::nullopt;
    return menus.front();
}

// Empty when the host shows the reference item and a left click on it opens
// its menu, whose item reaches the program; else what went wrong.
std::string referenceItemTrouble() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lanque-reference-item-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const struct RemoveFolder {
        std::filesystem::path folder;
        ~RemoveFolder() { std::filesystem::remove_all(folder); }
    } removeFolder{folder};
    const auto listed = [] { return registeredItems().find("/org/ayatana/NotificationItem/") != std::string::npos; };

    desktop::Process item({"/usr/bin/python3", LANQUE_REFERENCE_ITEM, folder.string()}, {});
    if (!desktop::waitFor(listed, 10s)) {
        return "the watcher does not list the reference item (are python3-gi and "
               "gir1.2-ayatanaappindicator3-0.1 installed?): " + registeredItems();
    }
    const auto icon = loneIconCentre();
    if (!icon) return "the host showed no icon for the reference item";
    desktop::click(icon->first, icon->second);
    const auto menu = hostMenu();
    if (!menu) return "a left click on the reference item opened no menu";
    desktop::click(menu->x + menu->width / 2, menu->y + menu->height / 2);
    if (item.waitExit() != 0) return "choosing the reference item's menu item did not reach it";
    if (!desktop::waitFor([&] { return !listed(); }, 10s)) return "the reference item stayed with the watcher";
    return {};
}

class XfceStatusNotifierTray : public SniTrayTest {
protected:
    // Once, before the first portal starts: the reference item alone.
    static void SetUpTestSuite() { hostTrouble_ = referenceItemTrouble(); }
    void SetUp() override {
        if (!hostTrouble_.empty()) GTEST_FAIL() << "the tray host fails without the portal: " << hostTrouble_;
        SniTrayTest::SetUp();
    }
    static inline std::string hostTrouble_;
};

TEST_F(XfceStatusNotifierTray, MiddleClickBringsTheHiddenPortalBackCentred) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s)) << registeredItems();
    const auto icon = loneIconCentre();
    ASSERT_TRUE(icon) << "the panel showed no icon for the portal";
    // Twice: hiding and showing again never brings a second item.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clickRoundButton();
        ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button did not hide it";
        desktop::click(icon->first, icon->second, 2);
        const auto shown = desktop::waitWindow(portal->pid(), "MainWindow", 10s);
        ASSERT_TRUE(shown) << "a middle click on the icon did not bring the portal back";
        EXPECT_EQ(shown->x, (desktop::screenWidth() - 998) / 2);
        EXPECT_EQ(shown->y, (desktop::screenHeight() - 636) / 2);
    }
    const std::string items = registeredItems();
    EXPECT_EQ(items.find(itemName()), items.rfind(itemName())) << items;
}

TEST_F(XfceStatusNotifierTray, LeftClickOpensTheExitMenuWhichEndsTheProgram) {
    ASSERT_TRUE(desktop::waitFor([&] { return registered(); }, 10s)) << registeredItems();
    clickRoundButton();
    ASSERT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s));
    const auto icon = loneIconCentre();
    ASSERT_TRUE(icon) << "the panel showed no icon for the portal";
    desktop::click(icon->first, icon->second);
    const auto menu = hostMenu();
    ASSERT_TRUE(menu) << "a left click on the icon opened no menu";
    EXPECT_LT(menu->height, 40) << "more than the one item 退出";
    desktop::click(menu->x + menu->width / 2, menu->y + menu->height / 2);
    EXPECT_EQ(portal->waitExit(), 0) << "choosing 退出 in the panel's menu did not end the program";
    EXPECT_TRUE(desktop::waitFor([&] { return !registered(); }, 5s)) << "the item stayed with the watcher";
    EXPECT_TRUE(desktop::waitFor([] { return iconStrip() && iconStrip()->width <= 8; }, 5s))
        << "the icon stayed in the panel";
}

// --- No tray host at all ---

class NoTray : public ShownPortalTest {
protected:
    std::string wmProperty(const char* name) {
        return desktop::capture("xprop -id " + std::to_string(w.id) + " " + name + " 2>/dev/null");
    }
};

TEST_F(NoTray, TheRoundButtonMinimisesAndTheWindowComesBack) {
    EXPECT_EQ(wmProperty("_NET_WM_STATE").find("SKIP_TASKBAR"), std::string::npos)
        << "without a tray the portal needs its taskbar button";
    clickRoundButton();
    ASSERT_TRUE(desktop::waitFor([&] { return wmProperty("WM_STATE").find("Iconic") != std::string::npos; }, 10s))
        << "the round button did not minimise the portal";
    EXPECT_NE(wmProperty("_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"), std::string::npos);
    EXPECT_TRUE(portal->running());

    desktop::capture("xdotool windowactivate --sync " + std::to_string(w.id));
    EXPECT_TRUE(desktop::waitFor([&] { return portalShown(); }, 10s)) << "the portal could not be restored";
    EXPECT_EQ(wmProperty("WM_STATE").find("Iconic"), std::string::npos);
}

}  // namespace
}  // namespace portal_test
