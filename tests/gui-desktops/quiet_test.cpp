// A normal run of the portal prints nothing: start, hide to the tray, show
// again, exit from the tray menu.
#include <fstream>
#include <thread>

#include "portal_fixture.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Quiet : public PortalTest {
protected:
    // Start, hide to the tray, show again, exit from the tray menu; returns
    // everything the program and its helpers printed.
    std::string printedByARun(std::map<std::string, std::string> env) {
        serveDocument();
        const auto log = temp / "output.log";
        // Its helpers inherit its output and errors.
        desktop::Process* portal = start("bin", std::move(env), desktop::ProcessOptions{.output = log});
        const Geometry w = waitPortal(*portal);
        EXPECT_TRUE(waitServerSaw("/pages/home"));
        std::this_thread::sleep_for(2s);

        desktop::click(w.x + 966, w.y + 24);  // the round button hides the portal
        EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid(), "MainWindow").empty(); }, 10s));
        std::vector<Geometry> icons;
        if (!desktop::waitFor([&] { return (icons = desktop::trayIcons()).size() == 1; }, 10s)) {
            ADD_FAILURE() << "no tray icon";
            return contents(log);
        }
        const int ix = icons[0].x + icons[0].width / 2, iy = icons[0].y + icons[0].height / 2;
        desktop::click(ix, iy);
        EXPECT_TRUE(desktop::waitWindow(portal->pid(), "MainWindow", 10s));

        desktop::click(ix, iy, 3);
        std::vector<Geometry> popup;
        if (!desktop::waitFor([&] {
                popup.clear();
                for (const Geometry& g : desktop::windows(portal->pid())) {
                    if (std::abs(g.x + g.width - (ix - 5)) <= 2 && std::abs(g.y - (iy - 5)) <= 2) popup.push_back(g);
                }
                return popup.size() == 1;
            }, 10s)) {
            ADD_FAILURE() << "no tray menu";
            return contents(log);
        }
        desktop::click(popup[0].x + popup[0].width / 2, popup[0].y + popup[0].height / 2);
        EXPECT_EQ(portal->waitExit(), 0);
        std::this_thread::sleep_for(1s);  // the web processes end after the program
        return contents(log);
    }
};

// As on a desktop: the accessibility bridge is left to decide for itself.
TEST_F(Quiet, ANormalRunPrintsNothing) {
    EXPECT_EQ(printedByARun({{"NO_AT_BRIDGE", ""}}), "");
}

TEST_F(Quiet, NothingEitherWhenTheBusHasNoAccessibilityService) {
    // A session bus of its own that starts no services.
    const auto config = temp / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << (temp / "bus").string()
                          << "</listen><policy context='default'><allow send_destination='*' eavesdrop='true'/>"
                             "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>";
    desktop::Process bus({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config.string()}, {});
    ASSERT_TRUE(desktop::waitFor([&] { return std::filesystem::exists(temp / "bus"); }, 10s));
    EXPECT_EQ(printedByARun({{"NO_AT_BRIDGE", ""},
                             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (temp / "bus").string()}}),
              "");
}

}  // namespace
}  // namespace portal_test
