// The kit's rules that need no display: shapes, frames, address filters,
// value limits and menu selection. Kept apart so they are tested without X.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/layout.h"

namespace kit::gtk {

// One row of a window shape: pixels [left, right) of row y.
struct Span {
    int y = 0, left = 0, right = 0;
    bool operator==(const Span&) const = default;
};

// The rounded rectangle from (0, 0) to (width, height) with corner ellipses
// cornerWidth x cornerHeight, as the classic round-rect region has it: the
// right and bottom edges are excluded, so the shape covers columns
// [0, width - 1) and rows [0, height - 1). Rows outside the corners are full.
std::vector<Span> roundRectSpans(int width, int height, int cornerWidth, int cornerHeight);

// Space the frame takes on each side of a window's client area.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
};
// Border style 0..6; a caption bar only on a frame with a title or control box.
bool hasCaption(Border border, std::string_view title, bool controlBox);
Insets frameInsets(Border border, bool caption);

// The shortest timer period the kit runs; shorter positive periods become it.
inline constexpr int kMinTimerPeriodMs = 10;
// 0 for a stopped timer.
int timerPeriod(int requestedMs);

// When a running timer's ticks are due: tick n at n periods after the start,
// not a period after the tick before, so a tick that runs late does not push
// back the ones after it. Times are microseconds of a monotonic clock.
class TickSchedule {
public:
    // Behind by more than this, the ticks start afresh from now instead of
    // coming in a burst.
    static constexpr std::int64_t kMaxCatchUpUs = 1'000'000;

    TickSchedule(std::int64_t startUs, int periodMs) : startUs_(startUs), periodUs_(periodMs * 1000LL) {}
    // How long after `nowUs` the next tick is due; 0 when it is late.
    std::int64_t nextDelay(std::int64_t nowUs);

private:
    std::int64_t startUs_;
    std::int64_t periodUs_;
    std::int64_t ticks_ = 0;  // ticks scheduled so far
};

// Progress values are limited to 0..32767.
int clampProgressValue(int value);
// The drawn share of a bar, 0..1: at most full, empty for an empty range.
double progressFraction(int minimum, int maximum, int position);

// Delay between animation frames; very short or missing delays get the
// customary 100 ms browsers use.
int frameDelayMs(int delayMs);

// The items nested under the top-level item `caption` that a popup shows
// (hidden ones left out), in layout order.
std::vector<MenuRecord> popupItems(const std::vector<MenuRecord>& menu, std::string_view caption);

// A window's menu bar: the visible top-level items, each with the visible
// items nested under it.
struct MenuGroup {
    MenuRecord top;
    std::vector<MenuRecord> items;
};
std::vector<MenuGroup> menuBar(const std::vector<MenuRecord>& menu);

// Zoom factor of a web view text size 0..4 (2 is 1.0).
double textZoom(int textSize);

}  // namespace kit::gtk
