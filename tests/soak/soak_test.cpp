// The real program on the virtual display, driven for many rounds: hidden to
// the tray and shown again, the parcel window opened and closed, and every
// command button pressed. After a warm-up of a tenth of each count, the
// memory and open descriptors of the whole process tree (the program, its web
// and network processes) must not grow: descriptors not at all, memory (RSS
// and distinct pages; PSS is printed too) by less than the goal in
// bench/goals.h.
//
// Counts come from LANQUE_SOAK_ROUNDS="HIDES/PARCELS/PRESSES" (default
// 1000/200/200). Clicks go through XTest and every wait polls Xlib or the
// loopback server, so a round takes tens of milliseconds, not a process
// start per action.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "goals.h"
#include "portal_fixture.h"
#include "probe.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace windows::main_controls;

constexpr auto kSettle = 5s;  // before a snapshot: launched browsers gone, pages idle
constexpr int kAttempts = 3;  // clicks per step before it counts as failed
constexpr auto kPoll = 5ms;   // how often a step's effect is looked for

struct Rounds {
    int hides = 1000;
    int parcels = 200;
    int presses = 200;
};

Rounds roundsFromEnvironment() {
    Rounds rounds;
    if (const char* text = std::getenv("LANQUE_SOAK_ROUNDS")) {
        std::sscanf(text, "%d/%d/%d", &rounds.hides, &rounds.parcels, &rounds.presses);
    }
    return rounds;
}

// The command buttons other than 快件查询 (k = 4), in the order one round
// presses them; 刷新 reloads what 返回大厅 loaded. A press counts once the
// content view has loaded its page (the page's load beacon reached the
// server), so the next press never cuts a load short, or once the fake
// browser was handed the address.
struct Command {
    std::string_view button;
    const char* caption;
    const char* contentPage;  // the content view loads /pages/<it>
    const char* browserPage;  // or the user's browser gets it
};
constexpr Command kCommands[] = {
    // button            caption      contentPage  browserPage
    {kPublishTaskButton,  "发布任务", "publish",  nullptr},
    {kTakeTaskButton,     "接手任务", "take",     nullptr},
    {kBuySilverButton,    "购买碎银", "buy",      nullptr},
    {kTrackingToolButton, "单号工具", nullptr,    "tool"},
    {kShopAccountsButton, "淘宝小号", nullptr,    "shop"},
    {kTaskHallButton,     "返回大厅", "opener",   nullptr},
    {kRefreshButton,      "刷新",     "opener",   nullptr},
};

std::string beaconPath(const std::string& page) { return "/loaded/" + page; }

// A page that tells the server when it has loaded.
std::string beaconPage(const std::string& name) {
    return "<!doctype html><html><head><meta charset=utf-8><title>" + name +
           "</title></head><body style='margin:0;background:#fff' onload=\"fetch('" + beaconPath(name) +
           "')\">" + name + "</body></html>";
}

template <typename Value>
Value countOf(const std::map<std::string, Value>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? Value{} : it->second;
}

struct Snapshot {
    probe::TreeTotals totals;
    std::vector<probe::ProcessFigures> processes;
    std::map<std::string, int> descriptors;                        // by process name
    std::map<std::string, std::map<std::string, int>> kinds;     // by process name, then kind
};

class Soak : public PortalTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << "no X display";
        serveDocument();
        for (const Command& c : kCommands) {
            if (c.contentPage) {
                server.serve("/pages/" + std::string(c.contentPage),
                             lanque::test::Reply{.body = beaconPage(c.contentPage), .contentType = "text/html"});
                server.serve(beaconPath(c.contentPage), lanque::test::Reply{.body = "ok"});
            }
        }
        portal = start();
        waitPortal(*portal);
        ASSERT_TRUE(waitServerSaw("/pages/home"));
        std::this_thread::sleep_for(1s);
        main = display.findViewable(portal->pid(), "MainWindow");
        ASSERT_NE(main, 0u) << "the portal window is not viewable";
        const auto icons = desktop::trayIcons();
        ASSERT_EQ(icons.size(), 1u) << "the program's tray icon is not docked";
        tray = {icons.front().x + icons.front().width / 2, icons.front().y + icons.front().height / 2};
    }

    // Clicks (again, at most kAttempts times) until `done` holds.
    bool clickUntil(const char* step, const std::function<probe::Point()>& where, const std::function<bool()>& done,
                    std::chrono::milliseconds patience = 3s) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (attempt > 0) ++retries[step];
            const probe::Point p = where();
            display.click(p.x, p.y);
            if (desktop::waitFor(done, patience, kPoll)) return true;
        }
        return false;
    }

    probe::Point inMain(int x, int y) {
        const auto o = display.origin(main).value_or(probe::Point{});
        return {o.x + x, o.y + y};
    }
    probe::Point centreOf(std::string_view control) {
        const kit::Rect r = mainControl(control);
        return inMain(r.centreX(), r.centreY());
    }

    // The round button, then the tray icon. Shown again counts once the
    // window is painted: a click that comes sooner is sometimes lost.
    bool hideAndShow() {
        const kit::Rect button = mainControl(kHideButton);
        return clickUntil("hide", [&] { return inMain(button.left + kDiscX, button.top + kDiscY); },
                          [&] { return !display.viewable(main); }) &&
               clickUntil("show", [&] { return tray; }, [&] { return display.viewable(main) && painted(); });
    }

    // The banner and the grey strip of the button row are on the screen.
    bool painted() {
        const probe::Point banner = inMain(700, 30), strip = inMain(280, 140);
        return display.pixel(banner.x, banner.y).near({132, 101, 71}, 16) &&
               display.pixel(strip.x, strip.y).near({236, 236, 236}, 4);
    }

    bool openAndCloseParcel() {
        const int pid = portal->pid();
        probe::WindowId parcel = 0;
        const bool opened = clickUntil("open parcel window", [&] { return centreOf(kParcelQueryButton); },
                                       [&] { return (parcel = display.findViewable(pid, "ParcelQueryWindow")) != 0; },
                                       1s);
        return opened && clickUntil(
                             "close parcel window",
                             [&] {
                                 const auto o = display.origin(parcel).value_or(probe::Point{});
                                 const kit::Rect close = parcelControl(windows::parcel_controls::kCloseButton);
                                 return probe::Point{o.x + close.centreX(), o.y + close.centreY()};
                             },
                             [&] { return display.findViewable(pid, "ParcelQueryWindow") == 0; });
    }

    std::size_t effectCount(const Command& c) {
        if (c.contentPage) return server.requestsFor(beaconPath(c.contentPage)).size();
        const std::string address = page(c.browserPage);
        std::size_t n = 0;
        for (const std::string& line : browserRecord()) n += line == address;
        return n;
    }

    // One press; no second click, since a slow first one would count twice.
    bool press(const Command& c) {
        const std::size_t before = effectCount(c);
        const probe::Point p = centreOf(c.button);
        display.click(p.x, p.y);
        return desktop::waitFor([&] { return effectCount(c) > before; }, 10s, kPoll);
    }

    Snapshot snapshot() {
        std::this_thread::sleep_for(kSettle);
        const auto figures = probe::treeFigures(portal->pid());
        Snapshot s{probe::measureTree(portal->pid()), figures, probe::descriptorsByName(figures), {}};
        for (const probe::ProcessFigures& f : figures) {
            for (const auto& [kind, count] : probe::descriptorKinds(f.pid)) s.kinds[f.name][kind] += count;
        }
        return s;
    }

    // One press of every command; returns how many had no effect.
    int commandRound(int round) {
        int failed = 0;
        for (const Command& c : kCommands) {
            if (!press(c)) {
                ++failed;
                ADD_FAILURE() << c.caption << " had no effect in round " << round;
            }
        }
        return failed;
    }

    static void print(const char* when, const Snapshot& s) {
        std::printf("soak: %-26s PSS %6.1f MiB  RSS %6.1f MiB  distinct %6.1f MiB  %d processes  %d descriptors (",
                    when, s.totals.pssMiB, s.totals.rssMiB, s.totals.distinctMiB, s.totals.processes,
                    s.totals.descriptors);
        const char* separator = "";
        for (const auto& [name, count] : s.descriptors) {
            std::printf("%s%s %d", separator, name.c_str(), count);
            separator = ", ";
        }
        std::printf(")\n");
        for (const probe::ProcessFigures& p : s.processes) {
            std::printf("soak: %28s PSS %6.1f MiB  RSS %6.1f MiB  %s\n", "", p.pssKiB / 1024.0, p.rssKiB / 1024.0,
                        p.name.c_str());
        }
        std::fflush(stdout);
    }

    probe::Display display;
    desktop::Process* portal = nullptr;
    probe::WindowId main = 0;
    probe::Point tray;
    std::map<std::string, int> retries;  // by step
};

TEST_F(Soak, HidingParcelWindowAndCommandsLeakNeitherMemoryNorDescriptors) {
    const Rounds rounds = roundsFromEnvironment();
    struct Phase {
        const char* name;
        int rounds;
        std::function<int(int)> round;  // how many of its actions failed
    };
    const Phase phases[] = {
        {"hide and show", rounds.hides, [&](int) { return hideAndShow() ? 0 : 1; }},
        {"parcel window", rounds.parcels, [&](int) { return openAndCloseParcel() ? 0 : 1; }},
        {"command buttons", rounds.presses, [&](int i) { return commandRound(i); }},
    };

    for (const Phase& phase : phases) {
        SCOPED_TRACE(std::string("warm-up: ") + phase.name);
        int failed = 0;
        for (int i = 0; i < std::max(2, phase.rounds / 10); ++i) failed += phase.round(i);
        EXPECT_EQ(failed, 0);
    }
    const Snapshot before = snapshot();
    print("after the warm-up", before);

    Snapshot after = before;
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        const auto start = Clock::now();
        int failed = 0;
        for (int i = 0; i < phase.rounds; ++i) {
            failed += phase.round(i);
            // A quick look each quarter: a leak climbs steadily, a cache levels off.
            if ((i + 1) % std::max(1, phase.rounds / 4) == 0 && i + 1 < phase.rounds) {
                const auto now = probe::totals(probe::treeFigures(portal->pid()));
                std::printf("soak:   %s %d/%d: RSS %6.1f MiB, %d descriptors\n", phase.name, i + 1, phase.rounds,
                            now.rssMiB, now.descriptors);
                std::fflush(stdout);
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(failed, 0) << "actions without effect";
        const Snapshot previous = after;
        after = snapshot();
        std::printf("soak: %d rounds of %s in %.1f s (%d failed): RSS %+.1f MiB, distinct %+.1f MiB, descriptors %+d\n",
                    phase.rounds, phase.name, seconds, failed, after.totals.rssMiB - previous.totals.rssMiB,
                    after.totals.distinctMiB - previous.totals.distinctMiB,
                    after.totals.descriptors - previous.totals.descriptors);
        print(("after " + std::string(phase.name)).c_str(), after);
        ASSERT_TRUE(portal->running()) << "the program ended";
    }

    const double pssGrowth = after.totals.pssMiB - before.totals.pssMiB;
    const double rssGrowth = after.totals.rssMiB - before.totals.rssMiB;
    const double distinctGrowth = after.totals.distinctMiB - before.totals.distinctMiB;
    const int descriptorGrowth = after.totals.descriptors - before.totals.descriptors;
    std::printf("soak: growth PSS %+.1f MiB, RSS %+.1f MiB, distinct %+.1f MiB, descriptors %+d, processes %+d\n",
                pssGrowth, rssGrowth, distinctGrowth, descriptorGrowth,
                after.totals.processes - before.totals.processes);
    for (const auto& [step, count] : retries) std::printf("soak: clicked again to %s: %d times\n", step.c_str(), count);
    const bool distinctKnown = before.totals.distinctMiB >= 0;  // needs root
    bench::printFigure("soak_pss_growth_mib", pssGrowth);
    bench::printFigure("soak_rss_growth_mib", rssGrowth);
    bench::printFigure("soak_fd_growth", descriptorGrowth);
    if (distinctKnown) bench::printFigure("soak_distinct_growth_mib", distinctGrowth);
    bench::printGoal(bench::kSoakMemoryGrowth);
    bench::printGoal(bench::kSoakDescriptorGrowth);
    std::fflush(stdout);

    for (const auto& [name, count] : after.descriptors) {
        SCOPED_TRACE(name);
        EXPECT_LE(count, countOf(before.descriptors, name)) << "descriptors grew";
        // What they point at, where that changed.
        std::map<std::string, int> kinds = countOf(before.kinds, name);
        for (const auto& [kind, n] : countOf(after.kinds, name)) kinds[kind] += 0;
        for (const auto& [kind, n] : kinds) {
            const int was = countOf(countOf(before.kinds, name), kind), now = countOf(countOf(after.kinds, name), kind);
            if (was != now) std::printf("soak: %s descriptors to %s: %d -> %d\n", name.c_str(), kind.c_str(), was, now);
        }
    }
    EXPECT_EQ(after.totals.processes, before.totals.processes) << "processes were left behind";
    // A sanitized program keeps freed memory in quarantine: its growth says
    // nothing about leaks, which its leak check finds at exit instead.
    if (const char* sanitized = std::getenv("LANQUE_TEST_PROGRAMS"); sanitized && *sanitized) return;
    // PSS moves with whatever else the machine runs; distinct pages and RSS
    // belong to the tree alone.
    if (distinctKnown) {
        EXPECT_LT(distinctGrowth, bench::kSoakMemoryGrowth.value);
    }
    EXPECT_LT(rssGrowth, bench::kSoakMemoryGrowth.value);
}

}  // namespace
}  // namespace portal_test
