// A server that stalls or trickles never freezes the program: while a window
// waits for its download the desktop's pings are answered, clicks on it do
// nothing, and an end asked for meanwhile is obeyed at once with 0.
#include <csignal>
#include <thread>

#include "fault_fixture.h"
#include "probe.h"
#include "windows/main_window.h"

namespace fault_test {
namespace {

enum class Server { Stall, Trickle };
enum class End { Terminate, Escape, TrayExit, EndRunning, None };

struct WaitRow {
    std::string name;
    bool parcel;  // the parcel window's download, once the portal is up; else the start's
    Server server;
    End end;  // None: the trickle runs into the whole-time limit and the portal comes
};

void PrintTo(const WaitRow& row, std::ostream* out) { *out << row.name; }

class WhileWaiting : public FaultTest, public ::testing::WithParamInterface<WaitRow> {
protected:
    // The document, from now on, as the row's server sends it.
    void misbehave(Server server) {
        const std::string document = stage.fullDocument();
        if (server == Server::Stall) stage.server.stall("/kelpwing/en.txt", "", document, 10min);
        else stage.server.trickle("/kelpwing/en.txt", document + std::string(4000, ' '), 200ms);
    }

    // The right click on the tray icon, then its one item.
    void chooseExit(desktop::Process& portal) {
        std::vector<Geometry> icons;
        ASSERT_TRUE(desktop::waitFor([&] { return (icons = desktop::trayIconsOf(portal.pid())).size() == 1; }, 15s));
        std::set<long> before;
        for (const Geometry& g : desktop::windows(portal.pid())) before.insert(g.id);
        desktop::capture("xdotool mousemove 0 0 >/dev/null 2>&1");
        desktop::click(icons[0].x + icons[0].width / 2, icons[0].y + icons[0].height / 2, 3);
        std::optional<Geometry> menu;
        ASSERT_TRUE(desktop::waitFor([&] {
            for (const Geometry& g : desktop::windows(portal.pid())) {
                if (!before.contains(g.id)) menu = g;
            }
            return menu.has_value();
        }, 15s)) << "a right click on the tray icon showed no menu while the window waited";
        desktop::click(menu->x + menu->width / 2, menu->y + menu->height / 2);
    }
};

TEST_P(WhileWaiting, TheProgramAnswersAndEndsWhenAsked) {
    const WaitRow& row = GetParam();
    if (row.server == Server::Trickle) stage.env["LANQUE_TOTAL_TIMEOUT"] = "4";
    if (row.parcel) stage.serveDocument(stage.fullDocument());
    else misbehave(row.server);
    desktop::Process* portal = startStaged();

    std::optional<Geometry> waiting;
    if (row.parcel) {
        const Geometry w = waitPortal(*portal);
        ASSERT_NE(w.id, 0);
        misbehave(row.server);
        auto [x, y] = portal_test::at(w, windows::main_controls::kParcelQueryButton);
        desktop::click(x, y);
        ASSERT_TRUE(waitServerSaw("/kelpwing/en.txt", 2)) << "the parcel window did not download the document";
        waiting = w;
        // Held back while it waits: the browser is never asked.
        auto [toolX, toolY] = portal_test::at(w, windows::main_controls::kTrackingToolButton);
        desktop::click(toolX, toolY);
    } else {
        waiting = desktop::waitWindow(portal->pid(), "SplashWindow", 10s);
        ASSERT_TRUE(waiting) << "the progress strip did not appear";
        ASSERT_TRUE(waitServerSaw("/kelpwing/en.txt")) << "the portal did not download the document";
    }

    probe::Display display;
    ASSERT_TRUE(display.ok());
    for (int ping = 0; ping < 3; ++ping) {
        EXPECT_TRUE(display.answersPing(static_cast<probe::WindowId>(waiting->id), 2s))
            << "ping " << ping << " of the waiting window went unanswered";
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(portal->running()) << "the program ended while it waited";

    switch (row.end) {
        case End::Terminate: portal->signal(SIGTERM); break;
        case End::Escape: desktop::key("Escape"); break;
        case End::TrayExit: chooseExit(*portal); break;
        case End::EndRunning: {
            desktop::Process request({(temp / "bin" / "lanque-portal").string(), "--end-running"}, homeEnvironment);
            EXPECT_EQ(request.waitExit(), 0) << "the installer's request was not answered";
            break;
        }
        case End::None: {
            // The whole-time limit ends the trickle; the portal comes with what arrived.
            const Geometry w = waitPortal(*portal);
            EXPECT_NE(w.id, 0) << "the trickle never ended";
            portal->signal(SIGTERM);
            break;
        }
    }
    EXPECT_EQ(portal->waitExit(3s), 0) << "the end asked for was not obeyed at once";
    EXPECT_TRUE(browserCalls().empty()) << "a click on the waiting window was served";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WhileWaiting,
    ::testing::Values(WaitRow{"start_stalls_after_headers_sigterm", false, Server::Stall, End::Terminate},
                      WaitRow{"start_stalls_after_headers_escape", false, Server::Stall, End::Escape},
                      WaitRow{"start_stalls_after_headers_end_running", false, Server::Stall, End::EndRunning},
                      WaitRow{"start_trickles_sigterm", false, Server::Trickle, End::Terminate},
                      WaitRow{"start_trickles_into_the_limit", false, Server::Trickle, End::None},
                      WaitRow{"parcel_stalls_tray_exit", true, Server::Stall, End::TrayExit},
                      WaitRow{"parcel_stalls_end_running", true, Server::Stall, End::EndRunning}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace fault_test
