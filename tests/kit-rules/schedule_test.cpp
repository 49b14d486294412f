// Timer periods and when a running timer's ticks are due, on a clock that
// wakes the kit on time, late, or only every 15.6 ms.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/rules.h"

namespace kit {
namespace {

TEST(Timers, Periods) {
    struct Case {
        int requested, period;
    } const cases[] = {{-5, 0}, {0, 0}, {1, 10}, {6, 10}, {10, 10}, {11, 11}, {1000, 1000}};
    for (const Case& c : cases) EXPECT_EQ(timerPeriod(c.requested), c.period) << "requested " << c.requested;
}

// When each of `ticks` ticks of a 10 ms timer is raised, in µs from its
// start: the kit asks to be woken when the next tick is due, and is woken
// `late(n)` µs after that on its n-th wake-up, then rounded up to the
// clock's step (`clockUs`, 1 for a fine clock).
template <class Lateness>
std::vector<std::int64_t> tickTimes(int ticks, Lateness late, std::int64_t clockUs = 1) {
    TickSchedule schedule(0, 10);
    std::vector<std::int64_t> raised;
    std::int64_t now = 0;
    for (int wake = 0; static_cast<int>(raised.size()) < ticks; ++wake) {
        now += schedule.delay(now) + late(wake);
        now = (now + clockUs - 1) / clockUs * clockUs;
        for (int due = schedule.takeDue(now); due > 0; --due) raised.push_back(now);
    }
    raised.resize(static_cast<std::size_t>(ticks));
    return raised;
}

std::vector<std::int64_t> withLateness(std::vector<std::int64_t> late) {
    const auto n = static_cast<int>(late.size());
    return tickTimes(n, [late](int wake) { return wake < static_cast<int>(late.size()) ? late[wake] : 0; });
}

TEST(Timers, TicksKeepToTheScheduleFromTheStart) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> late, raised;
    } const cases[] = {
        {"on time", {0, 0, 0}, {10'000, 20'000, 30'000}},
        {"each a little late, without adding up", {300, 300, 300}, {10'300, 20'300, 30'300}},
        // Woken 25 ms late: the three ticks due by then come at once.
        {"a stall made up at once", {0, 25'000, 0, 0, 0}, {10'000, 45'000, 45'000, 45'000, 50'000}},
        {"a stall too long to make up starts afresh", {0, 1'500'000, 0, 0}, {10'000, 1'520'000, 1'530'000, 1'540'000}},
    };
    for (const Case& c : cases) EXPECT_EQ(withLateness(c.late), c.raised) << c.what;

    // The splash's 101 ticks, each reached 0.3 ms late, end 0.3 ms after
    // the nominal 1.01 s rather than 30 ms after it.
    EXPECT_EQ(tickTimes(101, [](int) { return 300; }).back(), 1'010'300);
}

TEST(Timers, ACoarseClockStillTicksAHundredTimesASecond) {
    // Windows' default clock: a 10 ms timer wakes every 15.625 ms, and
    // each wake-up raises the ticks due by then.
    const std::vector<std::int64_t> raised = tickTimes(101, [](int) { return 0; }, 15'625);
    EXPECT_LE(raised.back(), 1'010'000 + 15'625) << "the strip ends within one clock step of 1.01 s";
    EXPECT_GE(raised.back(), 1'010'000);
    // The bar follows the ticks due: each tick comes within one clock step
    // of its time, never before it.
    for (std::size_t n = 0; n < raised.size(); ++n) {
        const std::int64_t due = static_cast<std::int64_t>(n + 1) * 10'000;
        EXPECT_GE(raised[n], due) << "tick " << n + 1 << " came early";
        EXPECT_LT(raised[n] - due, 15'625) << "tick " << n + 1 << " came a clock step late";
    }
}

}  // namespace
}  // namespace kit
