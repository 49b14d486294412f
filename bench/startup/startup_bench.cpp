// startup_bench [--runs N]: the portal's start-up time, its memory with the
// four web views loaded and the time to open (and close) its parcel window,
// against bench-one-view (one window, one web view) on the same page of the
// same demo site, in the same run: N runs (default 5) after one warm-up,
// medians.
// Needs a display with an EWMH window manager (scripts/xvfb-run-session).
//
// Start-up: from starting the process to the portal window being viewable
// with its banner, grey strip and first button painted, polled every 5 ms
// through Xlib. The overhead is that time minus the splash strip's nominal
// 1.0 s (100 ticks at the 10 ms minimum period); the splash's own run is also
// measured, from the speed at which its bar fills.
// Memory, 2 s after the demo server has served the four pages (for the
// one-view program: 2 s after it reported its page loaded and drawn), summed
// over the process and its descendants (web and network processes): PSS and
// RSS from /proc/<pid>/smaps_rollup, and the distinct pages (each physical
// page counted once, from /proc/<pid>/pagemap). PSS splits a library page
// among every process of the machine that maps it, so other web engines
// running meanwhile lower it; the distinct pages do not depend on them.
// The portal draws its views without GL compositing, which alone saves about
// 80 MiB, so it is held against a one-view program drawing the same way and,
// for reference, against one with WebKitGTK's default drawing. The programs
// run one after the other, each alone.
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "goals.h"
#include "probe.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;


constexpr double kSplashSeconds = 1.0;         // 100 ticks at 10 ms
constexpr auto kPoll = 5ms;
constexpr auto kSettle = 2s;                   // after the pages are in, before reading memory

// Points of the portal window (window coordinates) that show it painted.
struct Sample {
    const char* what;
    int x, y;
    std::function<bool(probe::Rgb)> painted;
};

const std::vector<Sample>& paintedSamples() {
    static const std::vector<Sample> samples = {
        // what                 x    y    painted when
        {"banner texture",     700,  30, [](probe::Rgb c) { return c.near({132, 101, 71}, 16); }},
        {"light grey strip",   280, 140, [](probe::Rgb c) { return c.near({236, 236, 236}, 4); }},
        {"first button face",  313, 145, [](probe::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }},
    };
    return samples;
}

// The row of the splash strip's bar (strip coordinates) and the theme's fill
// colour; a full bar is kBarWidth pixels of it.
constexpr probe::Point kBarStart = {4, 6};
constexpr int kBarWidth = 194;
constexpr probe::Rgb kBarFill = {53, 132, 228};
constexpr int kTicksToPortal = 101;  // the 101st tick opens the portal

// The one-page programs the portal is held against: bench-one-view, which
// says when its page is drawn, and Debian's surf, whose page is drawn once
// the orange rule under the page's top bar shows in its window.
// A peer is measured on the same work only when it draws as the portal does:
// surf left to WebKitGTK's default draws through GL, which costs it tens of
// MiB the portal never spends, so the surf the goal counts is told to draw
// without compositing too, and the GL one is shown beside it.
struct PeerKind {
    const char* name;
    const char* program;      // bench-one-view when null
    const char* flag;         // or nullptr
    const char* key;          // in the figure lines
    const char* environment;  // NAME=VALUE added to its environment, or nullptr
};
constexpr PeerKind kPeers[] = {
    // name                                     program          flag           key         environment
    {"one view, drawn as the portal draws",     nullptr,         "--software",  "software", nullptr},
    {"one view, WebKitGTK's default drawing",   nullptr,         nullptr,       "default",  nullptr},
    {"Debian's surf, drawn as the portal draws", "/usr/bin/surf", nullptr,      "surf",     "WEBKIT_DISABLE_COMPOSITING_MODE=1"},
    {"Debian's surf, its default drawing (GL)", "/usr/bin/surf", nullptr,       "surf_gl",  nullptr},
};
constexpr probe::Point kSurfRule = {300, 45};  // page coordinates
constexpr probe::Rgb kSurfRuleColour = {224, 120, 47};

// Peers that are installed; surf comes from scripts/setup.
bool peerPresent(const PeerKind& peer) { return peer.program == nullptr || fs::exists(peer.program); }

// The four pages the portal's created event sends its views to.
constexpr const char* kPortalPages[] = {"/kelpwing/advert.html", "/kelpwing/notice.html", "/kelpwing/headline.html",
                                        "/kelpwing/home.html"};
constexpr const char* kOneViewPage = "/kelpwing/home.html";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string readFile(const fs::path& path, std::uintmax_t from = 0) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// A program's output and errors go to `output`, and it ends with every
// process it started, however the run ends.
desktop::ProcessOptions runOptions(const fs::path& output) {
    return {.output = output, .pipes = false, .endTreeOnClose = true};
}

// The demo site on a free port; its settings document names the port it is
// served from.
class DemoSite {
public:
    explicit DemoSite(const fs::path& folder) : log_(folder / "server.log") {
        const fs::path out = folder / "server.out";
        server_ = std::make_unique<desktop::Process>(
            std::vector<std::string>{LANQUE_DEMO_SERVER, "--port", "0", "--root", LANQUE_DEMO_SITE_DIR, "--log",
                                     log_.string()},
            std::map<std::string, std::string>{}, runOptions(out));
        const std::string marker = "on http://127.0.0.1:";
        desktop::waitFor([&] { return readFile(out).find(marker) != std::string::npos; }, 10s, 20ms);
        const std::string text = readFile(out);
        const auto at = text.find(marker);
        if (at == std::string::npos) return;
        host_ = "127.0.0.1:" + std::to_string(std::atoi(text.c_str() + at + marker.size()));
    }

    bool ok() const { return !host_.empty(); }
    const std::string& host() const { return host_; }
    std::string url(const std::string& path) const { return "http://" + host_ + path; }
    const fs::path& log() const { return log_; }

private:
    fs::path log_;
    std::unique_ptr<desktop::Process> server_;
    std::string host_;
};

// Private home, runtime and XDG folders for one run, and the hosts.
std::map<std::string, std::string> runEnvironment(const fs::path& folder, const DemoSite& site) {
    std::map<std::string, std::string> env = desktop::privateHome(folder / "home", folder / "runtime");
    env.insert({
        {"LANQUE_SETTINGS_HOST", site.host()},
        {"LANQUE_VENDOR2_HOST", site.host()},
        {"LANQUE_CHAT_HOST", site.host()},
        {"LANQUE_SEARCH_PAGE", site.url("/search/")},
    });
    return env;
}

struct Figures {
    double splashShown = 0;   // start to the splash strip viewable
    double tickPeriod = 0;    // the splash timer's period, from its bar (0: not measured)
    double portalDrawn = 0;   // start to the portal viewable and painted
    double pagesFetched = 0;  // start to the server having served the four pages
    double pagesDrawn = 0;    // start to the four views having drawn their pages (the portal's trace; 0: not seen)
    double parcelOpen = 0;    // click on 快件查询 to the parcel window viewable
    double parcelClose = 0;   // click on its X to the window gone
    probe::TreeTotals portal;  // with the four pages in
    struct Peer {
        double drawn = 0;  // start to its page loaded and drawn
        probe::TreeTotals memory;
    };
    std::array<Peer, std::size(kPeers)> peers;
};

bool painted(probe::Display& display, probe::Point origin) {
    return std::all_of(paintedSamples().begin(), paintedSamples().end(), [&](const Sample& s) {
        return s.painted(display.pixel(origin.x + s.x, origin.y + s.y));
    });
}

// The splash bar's progress: the first and the latest fill seen, with times.
class BarWatch {
public:
    void sample(probe::Display& display, probe::Point strip, double now) {
        const auto row = display.row(strip.x + kBarStart.x, strip.y + kBarStart.y, kBarWidth);
        const int filled = static_cast<int>(
            std::count_if(row.begin(), row.end(), [](probe::Rgb c) { return c.near(kBarFill, 40); }));
        // From a tenth on, clear of the first frames' jitter.
        if (filled < kBarWidth / 10 || filled == last_.filled) return;
        if (first_.filled == 0) first_ = {filled, now};
        last_ = {filled, now};
    }
    // Seconds per tick; 0 when too little was seen.
    double period() const {
        const int pixels = last_.filled - first_.filled;
        if (pixels < kBarWidth / 4) return 0;
        return (last_.time - first_.time) / (100.0 * pixels / kBarWidth);
    }

private:
    struct Seen {
        int filled = 0;
        double time = 0;
    };
    Seen first_, last_;
};

// From the portal's trace: seconds from `start` to the last of its four pages
// loaded and drawn in its view (a view held back from the window's first paint
// is drawn when it joins the window, which the trace says); 0 when one is
// missing. The trace's clock is this one.
double pagesDrawn(const std::string& trace, Clock::time_point start) {
    const long long startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    auto timeOf = [](const std::string& line) {
        long long at = 0;
        return std::sscanf(line.c_str(), "lanque-trace %lld", &at) == 1 ? at : 0;
    };
    long long last = 0;
    for (const char* page : kPortalPages) {
        long long seen = 0;
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line) && seen == 0;) {
            if (line.find(" page loaded ") != std::string::npos && line.ends_with(page)) seen = timeOf(line);
        }
        if (seen == 0) return 0;
        last = std::max(last, seen);
    }
    int held = 0, joined = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" MainWindow view held ") != std::string::npos) ++held;
        if (line.find(" MainWindow view drawn ") != std::string::npos) {
            ++joined;
            last = std::max(last, timeOf(line));
        }
    }
    if (joined < held) return 0;
    return (last - startUs) / 1e6;
}

// The portal, then each one-view program, each alone.
std::optional<Figures> runPair(probe::Display& display, const DemoSite& site, const fs::path& folder) {
    Figures f;
    const fs::path bin = folder / "portal" / "bin";
    fs::create_directories(bin);
    fs::copy_file(LANQUE_PORTAL_BINARY, bin / "lanque-portal");
    const auto logFrom = sizeOf(site.log());
    std::map<std::string, std::string> env = runEnvironment(folder / "portal", site);
    env["LANQUE_TRACE_STARTUP"] = "1";
    desktop::Process portal({(bin / "lanque-portal").string()}, env, runOptions(folder / "portal.out"));
    const int pid = portal.pid();
    const auto start = portal.started();

    probe::WindowId splash = 0, main = 0;
    BarWatch bar;
    const bool drawn = desktop::waitFor(
        [&] {
            if (splash == 0 && (splash = display.findViewable(pid, "SplashWindow")) != 0) {
                f.splashShown = secondsSince(start);
            }
            if (splash != 0 && main == 0) {
                if (const auto strip = display.origin(splash)) bar.sample(display, *strip, secondsSince(start));
            }
            if (main == 0) main = display.findViewable(pid, "MainWindow");
            if (main == 0) return !portal.running();
            const auto origin = display.origin(main);
            return origin && painted(display, *origin);
        },
        30s, kPoll);
    if (!portal.running()) {
        std::fprintf(stderr, "startup_bench: the portal ended early (exit status %d); its output:\n%s\n",
                     portal.status().value_or(-1), readFile(folder / "portal.out").c_str());
        return std::nullopt;
    }
    if (!drawn) {
        std::fprintf(stderr, "startup_bench: the portal window was not drawn within 30 s (%s)\n",
                     main == 0 ? "no viewable MainWindow" : "see the colours below");
        const auto origin = display.origin(main);
        for (const Sample& sample : paintedSamples()) {
            if (main == 0 || !origin) break;
            const probe::Rgb c = display.pixel(origin->x + sample.x, origin->y + sample.y);
            std::fprintf(stderr, "  %s at (%d, %d): %d %d %d\n", sample.what, sample.x, sample.y, c.r, c.g, c.b);
        }
        return std::nullopt;
    }
    f.portalDrawn = secondsSince(start);
    f.tickPeriod = bar.period();

    const bool fetched = desktop::waitFor(
        [&] {
            const std::string log = readFile(site.log(), logFrom);
            return std::all_of(std::begin(kPortalPages), std::end(kPortalPages), [&](const char* page) {
                return log.find(std::string(" ") + page + " ") != std::string::npos;
            });
        },
        30s, 10ms);
    if (!fetched) {
        std::fprintf(stderr, "startup_bench: the four pages were not all fetched within 30 s\n");
        return std::nullopt;
    }
    f.pagesFetched = secondsSince(start);
    std::this_thread::sleep_for(kSettle);
    f.portal = probe::measureTree(pid);
    f.pagesDrawn = pagesDrawn(readFile(folder / "portal.out"), start);

    // 快件查询, then the parcel window's X.
    const auto origin = display.origin(main);
    if (!origin) return std::nullopt;
    const kit::Rect button = kit::controlRect(windows::mainWindowLayout(), windows::main_controls::kParcelQueryButton);
    const kit::Rect close = kit::controlRect(windows::parcelQueryWindowLayout(), windows::parcel_controls::kCloseButton);
    const auto clicked = Clock::now();
    display.click(origin->x + button.centreX(), origin->y + button.centreY());
    probe::WindowId parcel = 0;
    if (!desktop::waitFor([&] { return (parcel = display.findViewable(pid, "ParcelQueryWindow")) != 0; }, 20s, kPoll)) {
        std::fprintf(stderr, "startup_bench: the parcel window did not open\n");
        return std::nullopt;
    }
    f.parcelOpen = secondsSince(clicked);
    std::this_thread::sleep_for(500ms);
    const auto p = display.origin(parcel);
    if (!p) return std::nullopt;
    const auto closing = Clock::now();
    display.click(p->x + close.centreX(), p->y + close.centreY());
    if (!desktop::waitFor([&] { return !display.viewable(parcel); }, 10s, kPoll)) {
        std::fprintf(stderr, "startup_bench: the parcel window did not close\n");
        return std::nullopt;
    }
    f.parcelClose = secondsSince(closing);
    portal.endTree();

    for (std::size_t i = 0; i < std::size(kPeers); ++i) {
        const PeerKind& kind = kPeers[i];
        if (!peerPresent(kind)) continue;
        const fs::path peerFolder = folder / kind.key;
        const fs::path output = peerFolder / "one-view.out";
        std::vector<std::string> argv = {kind.program ? kind.program : LANQUE_ONE_VIEW_BINARY};
        if (kind.flag) argv.push_back(kind.flag);
        argv.push_back(site.url(kOneViewPage));
        std::map<std::string, std::string> env = runEnvironment(peerFolder, site);
        if (kind.environment) {
            const std::string_view setting = kind.environment;
            const std::size_t equals = setting.find('=');
            env[std::string(setting.substr(0, equals))] = std::string(setting.substr(equals + 1));
        }
        desktop::Process view(argv, env, runOptions(output));
        const auto drawnPage = [&] {
            if (!kind.program) return readFile(output).find("bench-one-view: ready") != std::string::npos;
            const probe::WindowId window = display.findViewable(view.pid());  // surf numbers its roles
            const auto at = window ? display.origin(window) : std::nullopt;
            return at && display.pixel(at->x + kSurfRule.x, at->y + kSurfRule.y).near(kSurfRuleColour, 12);
        };
        if (!desktop::waitFor(drawnPage, 30s, kPoll)) {
            std::fprintf(stderr, "startup_bench: %s did not draw its page within 30 s\n", kind.name);
            return std::nullopt;
        }
        f.peers[i].drawn = secondsSince(view.started());
        std::this_thread::sleep_for(kSettle);
        f.peers[i].memory = probe::measureTree(view.pid());
    }
    return f;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double medianOf(const std::vector<Figures>& runs, const std::function<double(const Figures&)>& field) {
    std::vector<double> values;
    for (const Figures& f : runs) values.push_back(field(f));
    return median(values);
}

std::optional<int> parseRuns(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else {
            return std::nullopt;
        }
    }
    if (runs < 1 || runs > 50) return std::nullopt;
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    const auto runCount = parseRuns(argc, argv);
    if (!runCount) {
        std::fprintf(stderr, "usage: startup_bench [--runs N]   (1 to 50; on a display with a window manager)\n");
        return 2;
    }
    probe::Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "startup_bench: no X display (run it through scripts/xvfb-run-session)\n");
        return 2;
    }
    // The web and network processes outlive a killed portal for a moment;
    // as their subreaper this process reaps them instead of leaving zombies.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    const desktop::TempFolder temp("lanque-startup-bench.");
    if (temp.path().empty()) return 1;
    DemoSite site(temp.path());
    if (!site.ok()) {
        std::fprintf(stderr, "startup_bench: the demo server did not start\n");
        return 1;
    }

    std::printf("Portal against a one-view program on %s, %d runs after a warm-up\n", site.url(kOneViewPage).c_str(),
                *runCount);
    std::vector<Figures> runs;
    for (int i = 0; i <= *runCount; ++i) {
        const auto f = runPair(display, site, temp.path() / ("run" + std::to_string(i)));
        if (i == 0 || !f) continue;  // the warm-up fills the disk cache and loads fonts
        runs.push_back(*f);
        std::printf("  run %d: portal drawn %.3f s (splash shown %.3f s, tick %.1f ms), four pages %.3f s "
                    "(drawn %.3f s), parcel window open %.3f s, closed %.3f s\n",
                    i, f->portalDrawn, f->splashShown, f->tickPeriod * 1e3, f->pagesFetched, f->pagesDrawn,
                    f->parcelOpen, f->parcelClose);
        auto memoryLine = [](const char* name, const probe::TreeTotals& m) {
            std::printf("         %-40s %6.1f MiB PSS %6.1f MiB RSS %6.1f MiB distinct, %d processes\n", name, m.pssMiB,
                        m.rssMiB, m.distinctMiB, m.processes);
            std::printf("         %-40s PSS by process (MiB): %s\n", "", m.pssByProcess.c_str());
        };
        memoryLine("portal", f->portal);
        for (std::size_t p = 0; p < std::size(kPeers); ++p) {
            if (peerPresent(kPeers[p])) memoryLine(kPeers[p].name, f->peers[p].memory);
        }
        std::fflush(stdout);
    }
    if (runs.empty()) {
        std::fprintf(stderr, "startup_bench: no run completed\n");
        return 1;
    }

    auto med = [&](const std::function<double(const Figures&)>& field) { return medianOf(runs, field); };
    const double drawn = med([](const Figures& f) { return f.portalDrawn; });
    const double overhead = drawn - kSplashSeconds;
    const double splashShown = med([](const Figures& f) { return f.splashShown; });
    const double parcel = med([](const Figures& f) { return f.parcelOpen; });
    const double parcelClose = med([](const Figures& f) { return f.parcelClose; });
    // The splash's measured run, from the runs in which its bar was seen filling.
    std::vector<Figures> timed;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(timed), [](const Figures& f) { return f.tickPeriod > 0; });
    const double splashRun = medianOf(timed, [](const Figures& f) { return kTicksToPortal * f.tickPeriod; });
    const double beyondSplashRun =
        medianOf(timed, [](const Figures& f) { return f.portalDrawn - kTicksToPortal * f.tickPeriod; });
    // The strip's ticks start as it shows, so what is left after its run and
    // its showing is the last tick to the portal drawn.
    const double lastTickToPortal =
        medianOf(timed, [](const Figures& f) { return f.portalDrawn - kTicksToPortal * f.tickPeriod - f.splashShown; });

    // The splash's run off its nominal 101 ticks of 10 ms, as a fraction.
    const double nominalRun = kTicksToPortal * 0.010;
    const double splashRunError = splashRun > 0 ? std::abs(splashRun / nominalRun - 1) : 1;
    std::vector<Figures> drawnPages;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(drawnPages), [](const Figures& f) { return f.pagesDrawn > 0; });
    // Pages in before the portal was drawn count as no wait at all.
    const double pagesAfterPortal =
        medianOf(drawnPages, [](const Figures& f) { return std::max(0.0, f.pagesDrawn - f.portalDrawn); });
    // The overhead against the one-view program drawing as the portal draws.
    const double overheadRatio =
        med([](const Figures& f) { return (f.portalDrawn - kSplashSeconds) / f.peers[0].drawn; });

    // Figure lines for scripts, printed last.
    std::vector<std::pair<std::string, double>> figures = {
        {"start_to_portal_s", drawn},
        {"splash_shown_s", splashShown},
        {"overhead_s", overhead},
        {"splash_run_s", splashRun},
        {"splash_run_error", splashRunError},
        {"overhead_ratio", overheadRatio},
        {"pages_after_portal_s", drawnPages.empty() ? -1 : pagesAfterPortal},
        {"beyond_splash_run_s", beyondSplashRun},
        {"last_tick_to_portal_s", timed.empty() ? -1 : lastTickToPortal},
        {"parcel_open_s", parcel},
        {"parcel_close_s", parcelClose},
        {"runs", static_cast<double>(runs.size())},
    };

    std::printf("Medians of %zu runs\n", runs.size());
    std::printf("  start to portal drawn              %7.3f s   (splash strip shown at %.3f s)\n", drawn, splashShown);
    if (!timed.empty()) {
        std::printf("  splash's measured run              %7.3f s   (%d ticks of %.1f ms)\n", splashRun,
                    kTicksToPortal, splashRun / kTicksToPortal * 1e3);
        std::printf("  start to portal - splash's run     %7.3f s   (%.3f s of it from the last tick to the portal)\n",
                    beyondSplashRun, lastTickToPortal);
    }
    if (!drawnPages.empty()) {
        std::printf("  portal drawn to its four pages drawn %5.3f s   (goal <= %.2f: %s)\n", pagesAfterPortal,
                    bench::kPagesAfterPortal.value,
                    bench::met(bench::kPagesAfterPortal, pagesAfterPortal) ? "met" : "NOT MET");
    }
    std::printf("  click to parcel window viewable    %7.3f s   (its X to the window gone: %.3f s)\n", parcel,
                parcelClose);
    std::printf("  OVERHEAD start to portal - %.1f s    %7.3f s   (goal <= %.2f: %s)\n", kSplashSeconds, overhead,
                bench::kOverhead.value, bench::met(bench::kOverhead, overhead) ? "met" : "NOT MET");

    // Memory: each measure of the portal against each one-view program.
    struct Measure {
        const char* name;
        const char* key;
        double probe::TreeTotals::*field;
    };
    const Measure measures[] = {
        {"PSS", "pss", &probe::TreeTotals::pssMiB},
        {"RSS", "rss", &probe::TreeTotals::rssMiB},
        {"distinct pages", "distinct", &probe::TreeTotals::distinctMiB},
    };
    for (const Measure& m : measures) {
        const double portal = med([&](const Figures& f) { return f.portal.*m.field; });
        if (portal <= 0) continue;  // distinct pages need root
        std::printf("  %-14s %-40s %7.1f MiB\n", m.name, "portal, four views", portal);
        figures.emplace_back(std::string("portal_") + m.key + "_mib", portal);
        for (std::size_t p = 0; p < std::size(kPeers); ++p) {
            if (!peerPresent(kPeers[p])) continue;
            const double peer = med([&](const Figures& f) { return f.peers[p].memory.*m.field; });
            const double ratio = med([&](const Figures& f) { return f.portal.*m.field / f.peers[p].memory.*m.field; });
            std::printf("  %-14s %-40s %7.1f MiB   RATIO portal / it %5.2f (goal <= %.2f: %s)\n", "", kPeers[p].name,
                        peer, ratio, bench::kMemoryRatio.value, bench::met(bench::kMemoryRatio, ratio) ? "met" : "NOT MET");
            figures.emplace_back(std::string(kPeers[p].key) + "_" + m.key + "_mib", peer);
            figures.emplace_back(std::string(kPeers[p].key) + "_" + m.key + "_ratio", ratio);
        }
    }
    for (std::size_t p = 0; p < std::size(kPeers); ++p) {
        if (!peerPresent(kPeers[p])) continue;
        const double peerDrawn = med([&](const Figures& f) { return f.peers[p].drawn; });
        std::printf("  %s: start to page drawn %.3f s\n", kPeers[p].name, peerDrawn);
        figures.emplace_back(std::string(kPeers[p].key) + "_drawn_s", peerDrawn);
    }

    for (const auto& [name, value] : figures) bench::printFigure(name, value);
    bench::printGoal(bench::kOverhead);
    bench::printGoal(bench::kOverheadRatio);
    bench::printGoal(bench::kSplashShown);
    bench::printGoal(bench::kSplashRun);
    bench::printGoal(bench::kPagesAfterPortal);
    bench::printGoal(bench::kMemoryRatio);
    bench::printGoal(bench::kMemorySurfRatio);
    bench::printGoal(bench::kLastTickToPortal);
    return 0;
}
