// The goals the benchmarks and the soak are held to, in one place. Each
// prints what it measured as `figure NAME VALUE` lines and the goals it is
// held to as `goal NAME SENSE VALUE` lines; bench/run only lays them out.
#pragma once

#include <cstdio>
#include <string_view>

namespace bench {

enum class Sense { AtLeast, AtMost, Below };

struct Goal {
    std::string_view name;  // in the goal lines
    Sense sense;
    double value;
};

// name                           sense            value
// extractBetween speed / memmem speed
inline constexpr Goal kExtraction = {"extraction_ratio", Sense::AtLeast, 0.5};
// downloadBytes speed / curl speed
inline constexpr Goal kDownload = {"download_ratio", Sense::AtLeast, 0.9};
// start to portal drawn, beyond the splash's nominal second (s)
inline constexpr Goal kOverhead = {"overhead_s", Sense::AtMost, 0.06};
// that overhead / the one-view program's start to page drawn (no GL)
inline constexpr Goal kOverheadRatio = {"overhead_ratio", Sense::AtMost, 0.3};
// start to the splash strip viewable (s)
inline constexpr Goal kSplashShown = {"splash_shown_s", Sense::AtMost, 0.03};
// the splash's last tick to the portal drawn (s)
inline constexpr Goal kLastTickToPortal = {"last_tick_to_portal_s", Sense::AtMost, 0.03};
// the splash's measured run off its nominal 101 x 10 ms (fraction)
inline constexpr Goal kSplashRun = {"splash_run_error", Sense::AtMost, 0.02};
// portal drawn to its four pages loaded and drawn in their views (s)
inline constexpr Goal kPagesAfterPortal = {"pages_after_portal_s", Sense::AtMost, 0.3};
// portal / one-view program drawing the same way
inline constexpr Goal kMemoryRatio = {"memory_ratio", Sense::AtMost, 1.3};
// portal's PSS / Debian's surf showing one of its pages, drawn the same way
inline constexpr Goal kMemorySurfRatio = {"memory_surf_ratio", Sense::AtMost, 0.85};
// the longest the strip's window thread leaves the desktop's ping unanswered
// while the document takes 5 s to come (ms)
inline constexpr Goal kWaitUnanswered = {"wait_unanswered_ms", Sense::AtMost, 50.0};
// soak: growth of RSS and of distinct pages (MiB)
inline constexpr Goal kSoakMemoryGrowth = {"soak_memory_growth_mib", Sense::Below, 20.0};
// soak: growth of open descriptors
inline constexpr Goal kSoakDescriptorGrowth = {"soak_fd_growth", Sense::AtMost, 0.0};

constexpr bool met(const Goal& goal, double value) {
    switch (goal.sense) {
        case Sense::AtLeast: return value >= goal.value;
        case Sense::AtMost: return value <= goal.value;
        case Sense::Below: return value < goal.value;
    }
    return false;
}

constexpr std::string_view senseSign(Sense sense) {
    switch (sense) {
        case Sense::AtLeast: return ">=";
        case Sense::AtMost: return "<=";
        case Sense::Below: return "<";
    }
    return "?";
}

inline void printFigure(std::string_view name, double value) {
    std::printf("figure %.*s %.6f\n", static_cast<int>(name.size()), name.data(), value);
}

inline void printGoal(const Goal& goal) {
    const std::string_view sign = senseSign(goal.sense);
    std::printf("goal %.*s %.*s %g\n", static_cast<int>(goal.name.size()), goal.name.data(),
                static_cast<int>(sign.size()), sign.data(), goal.value);
}

}  // namespace bench
