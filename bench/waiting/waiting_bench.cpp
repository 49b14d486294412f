// waiting_bench [--runs N]: while the portal's first download waits on a
// server that sends its document only after 5 s, the strip is pinged back to
// back as a window manager pings (_NET_WM_PING); the figure is the longest
// any ping went unanswered, the worst of N runs (default 3). The strip's
// thread serves events throughout the wait, so this is the longest stretch
// it was busy with something else.
// Needs a display with an EWMH window manager (scripts/xvfb-run-session).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "desktop.h"
#include "goals.h"
#include "probe.h"
#include "settings_document.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kServerDelay = 5s;

// The longest unanswered ping of one run, in ms; negative when the run failed.
double oneRun(probe::Display& display, const fs::path& folder) {
    lanque::test::TestServer server;
    const std::string document = desktop::documentEntry("网页网址", server.url("/home"));
    server.stall("/kelpwing/en.txt", "", document, kServerDelay);
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    fs::copy_file(LANQUE_PORTAL_BINARY, bin / "lanque-portal", fs::copy_options::overwrite_existing);
    std::map<std::string, std::string> env = desktop::privateHome(folder / "home", folder / "runtime");
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    for (const char* name : {"LANQUE_SETTINGS_HOST", "LANQUE_VENDOR2_HOST", "LANQUE_CHAT_HOST"}) env[name] = host;
    env["LANQUE_SEARCH_PAGE"] = server.url("/search/");
    desktop::Process portal({(bin / "lanque-portal").string()}, env,
                            {.output = folder / "portal.out", .pipes = false, .endTreeOnClose = true});

    probe::WindowId strip = 0;
    if (!desktop::waitFor([&] {
            if (strip == 0) strip = display.findViewable(portal.pid(), "SplashWindow");
            return strip != 0 && !server.requestsFor("/kelpwing/en.txt").empty();
        }, 30s, 5ms)) {
        return -1;
    }
    // From the request's arrival to the answer's, less a margin at each end.
    const auto end = Clock::now() + kServerDelay - 500ms;
    double longest = 0;
    while (Clock::now() < end) {
        const auto sent = Clock::now();
        if (!display.answersPing(strip, 10s)) return -1;
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        std::this_thread::sleep_for(2ms);
    }
    portal.end();
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));
    probe::Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "waiting_bench: no display\n");
        return 1;
    }
    const desktop::TempFolder scratch("lqw-");
    double worst = 0;
    for (int run = 0; run < runs; ++run) {
        const double longest = oneRun(display, scratch.path() / std::to_string(run));
        if (longest < 0) {
            std::fprintf(stderr, "waiting_bench: run %d failed\n", run);
            return 1;
        }
        std::printf("  run %d: longest unanswered ping while the document waits %6.1f ms\n", run, longest);
        worst = std::max(worst, longest);
    }
    std::printf("  WAIT longest unanswered ping, worst of %d runs %6.1f ms   (goal <= %g: %s)\n", runs, worst,
                bench::kWaitUnanswered.value, bench::met(bench::kWaitUnanswered, worst) ? "met" : "NOT MET");
    bench::printFigure(bench::kWaitUnanswered.name, worst);
    bench::printGoal(bench::kWaitUnanswered);
}
