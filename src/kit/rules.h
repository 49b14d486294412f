// Rules every kit follows the same way, whatever draws the controls: value
// limits, timer periods, animation delays and which menu items show.
#pragma once

#include <string_view>
#include <vector>

#include "kit/layout.h"

namespace kit {

// The shortest timer period the kit runs; shorter positive periods become it.
inline constexpr int kMinTimerPeriodMs = 10;
// 0 for a stopped timer.
int timerPeriod(int requestedMs);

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

}  // namespace kit
