// Ends that come from outside: termination signals, a web process that dies,
// an X server that goes away.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "fault_fixture.h"

namespace fault_test {
namespace {

namespace fs = std::filesystem;

// Linux keeps only 15 characters of a process name, so WebKitWebProcess loses its last letter.
// Comparing the prefix accepts the short and the full form.
bool isWebProcess(const std::string& command) { return command.rfind("WebKitWebProces", 0) == 0; }

// An empty map counts as all gone, so a caller that wants proof has to check first that there were
// processes to wait for.
bool allGone(const std::map<int, std::string>& processes) {
    for (const auto& [pid, command] : processes) {
        if (alive(pid)) return false;
    }
    return true;
}

struct SignalRow {
    std::string name;
    int signal;
};

// GoogleTest finds this by its name and prints the row's name in messages instead of the raw bytes
// of the struct.
void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name; }

class SignalEnd : public FaultTest, public ::testing::WithParamInterface<SignalRow> {};

TEST_P(SignalEnd, EndsInOrder) {
    stage.serveDocument(stage.fullDocument());
    desktop::Process* portal = startStaged();
    const Geometry w = waitPortal(*portal);
    ASSERT_NE(w.id, 0);
    std::vector<Geometry> icons;
    // The predicate refills the list on each poll, so success leaves exactly one icon in it and
    // front() below is valid.
    ASSERT_TRUE(desktop::waitFor([&] { return (icons = desktop::trayIconsOf(portal->pid())).size() == 1; }, 15s))
        << "no tray icon docked";
    // The icon's id is copied and looked up among all docked icons, so the check does not depend
    // on the program's pid once the program has ended.
    const auto iconDocked = [id = icons.front().id] {
        const auto all = desktop::trayIcons();
        return std::any_of(all.begin(), all.end(), [&](const Geometry& g) { return g.id == id; });
    };
    // Taken before the signal: when the program is gone its children get another parent and can no
    // longer be found from its pid.
    const auto helpers = descendants(portal->pid());
    EXPECT_FALSE(helpers.empty()) << "no web engine processes";

    portal->signal(GetParam().signal);
    // Exit code 0 requires the program to handle the signal, since the default action would end it
    // by the signal itself.
    EXPECT_EQ(portal->waitExit(), 0);
    EXPECT_TRUE(desktop::waitFor([&] { return !iconDocked(); }, 5s)) << "the tray icon stayed behind";
    EXPECT_TRUE(desktop::waitFor([&] { return allGone(helpers); }, 10s)) << "web engine processes outlived the program";
    // Nothing is lost: the shortcut is there, the lock is free for the next run.
    EXPECT_TRUE(fs::exists(home / "Desktop" / "岚鹊淘宝互刷软件.desktop"));
    // A flock belongs to the open file description, so this separate open conflicts with any lock
    // still held elsewhere. Without O_CREAT a missing lock file fails the test, and LOCK_NB makes
    // a held lock an error instead of a wait.
    const Fd lock(::open((temp / "binlanque-portal").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(lock.get(), 0) << "no lock file";
    EXPECT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0) << "the lock is still held";
}

INSTANTIATE_TEST_SUITE_P(Signal, SignalEnd,
                         ::testing::Values(SignalRow{"sigterm", SIGTERM}, SignalRow{"sigint", SIGINT}),
                         [](const auto& info) { return info.param.name; });

class ExternalEnd : public FaultTest {};

TEST_F(ExternalEnd, KilledWebProcessReloadsTheViews) {
    stage.serveDocument(stage.fullDocument());
    desktop::Process* portal = startStaged();
    const Geometry w = waitPortal(*portal);
    ASSERT_NE(w.id, 0);
    ASSERT_TRUE(waitServerSaw("/pages/home"));
    // The views must show their pages before the kill, or the same states afterwards would not
    // prove a recovery.
    ASSERT_EQ(settle([&] { return viewStates(w); }, "PPPP"), "PPPP");

    std::map<int, std::string> webProcesses;
    for (const auto& [pid, command] : descendants(portal->pid())) {
        if (isWebProcess(command)) webProcesses[pid] = command;
    }
    ASSERT_FALSE(webProcesses.empty()) << "no web process under the program";
    for (const auto& [pid, command] : webProcesses) ::kill(pid, SIGKILL);

    for (const char* path : {"/pages/home", "/pages/ad", "/pages/notice", "/pages/headline"}) {
        // The first load accounts for one request, so a second one shows the reload. The fixture
        // serves these pages with no-store, which keeps a cache from hiding it.
        EXPECT_TRUE(waitServerSaw(path, 2)) << path << " was not loaded again";
    }
    const std::string views = settle([&] { return viewStates(w); }, "PPPP");
    EXPECT_EQ(views, "PPPP") << "the views did not come back";
    expectHealthy(*portal, w);
}

TEST_F(ExternalEnd, WebProcessKilledBeforeThePagesCameLoadsThemAfterAll) {
    // The first request for each page is answered only after a while, so the
    // web process goes while the views are still on their way to their pages.
    const std::vector<std::string> pages = {"/pages/home", "/pages/ad", "/pages/notice", "/pages/headline"};
    for (const std::string& path : pages) {
        // Each path has its own flag, shared by all copies of its handler. The exchange returns
        // true just once, so the first request waits 3 seconds and later ones are answered at
        // once.
        auto first = std::make_shared<std::atomic<bool>>(true);
        stage.server.serve(path, [path, first](const lanque::test::RecordedRequest&) {
            if (first->exchange(false)) std::this_thread::sleep_for(3s);
            return lanque::test::Reply{.body = colouredPage(path, kPageColour), .contentType = "text/html",
                                       .headers = {{"Cache-Control", "no-store"}}};
        });
    }
    stage.serveDocument(stage.fullDocument());
    desktop::Process* portal = startStaged();
    const Geometry w = waitPortal(*portal);
    ASSERT_NE(w.id, 0);
    for (const std::string& path : pages) ASSERT_TRUE(waitServerSaw(path)) << path;

    int killed = 0;
    for (const auto& [pid, command] : descendants(portal->pid())) {
        // Only signals that were delivered count; a process that has already ended makes kill fail
        // and adds nothing.
        if (isWebProcess(command)) killed += ::kill(pid, SIGKILL) == 0;
    }
    ASSERT_GT(killed, 0) << "no web process under the program";

    for (const std::string& path : pages) EXPECT_TRUE(waitServerSaw(path, 2)) << path << " was not asked for again";
    const std::string views = settle([&] { return viewStates(w); }, "PPPP");
    EXPECT_EQ(views, "PPPP") << "the views did not get their pages";
    expectHealthy(*portal, w);
}

// A display of our own that the test can take away.
class PrivateDisplay {
public:
    // Xvfb picks a free display number itself and writes it, followed by a newline, to the pipe:
    // "99" becomes ":99". If the pipe cannot be made or no number arrives, the name stays empty,
    // so check name() before using server(), which may be null.
    PrivateDisplay() {
        int ends[2];
        if (::pipe(ends) != 0) return;
        Fd reading(ends[0]), writing(ends[1]);
        // The write end must survive exec: Xvfb writes its number there.
        xvfb_ = std::make_unique<desktop::Process>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(writing.get()), "-screen", "0",
                                     "1024x768x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{});
        // With our copy of the write end closed, an Xvfb that dies early closes the pipe and ends
        // the loop below. Otherwise the loop would sit out its 10 second timeout.
        writing.reset();
        std::string number;
        pollfd readable{.fd = reading.get(), .events = POLLIN, .revents = 0};
        char c;
        while (::poll(&readable, 1, 10000) > 0 && ::read(reading.get(), &c, 1) == 1 && c != '\n') number += c;
        if (!number.empty()) name_ = ":" + number;
    }

    const std::string& name() const { return name_; }
    desktop::Process* server() { return xvfb_.get(); }

private:
    std::unique_ptr<desktop::Process> xvfb_;
    std::string name_;
};

TEST_F(ExternalEnd, ProgramEndsWhenTheXServerGoesAway) {
    stage.serveDocument(stage.fullDocument());
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    stage.env["DISPLAY"] = display.name();
    desktop::Process* portal = startStaged();
    // No window tools on that display: the server's log and the shortcut
    // tell that the start-up ran to its end.
    ASSERT_TRUE(waitServerSaw("/pages/home"));
    ASSERT_TRUE(desktop::waitFor([&] { return fs::exists(home / "Desktop" / "岚鹊淘宝互刷软件.desktop"); }, 20s));
    // Still running after this pause, the program is known to live on the display, so its later
    // end can be put down to the server's going.
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(portal->running());
    const auto helpers = descendants(portal->pid());

    display.server()->signal(SIGTERM);
    ASSERT_TRUE(display.server()->waitExit(10s)) << "Xvfb did not stop";
    // Any exit status will do here, unlike after a termination signal, where 0 is required: an X
    // client that loses its server commonly ends with an error code.
    EXPECT_TRUE(portal->waitExit(10s).has_value()) << "the program did not end when its display went away";
    EXPECT_TRUE(desktop::waitFor([&] { return allGone(helpers); }, 10s)) << "web engine processes outlived the program";
}

}  // namespace
}  // namespace fault_test
