/*
 * Works out window shapes, frame sizes, timer delays, progress values and menu contents by plain
 * arithmetic and list filtering, with no GTK call. An unknown border style, an empty range or a
 * text size outside the table gives a usable result instead of an error. TickSchedule alone keeps
 * state: a start time and a tick count that nextDelay() advances.
 */
#include "kit/gtk/rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace kit::gtk {

// Takes each row's centre and solves the corner ellipse for the columns to cut from both ends. For
// 11 x 11 with 4 x 4 corners, w and h are 10 and a and b are 2: row 0 has dy 1.5 and dx about
// 1.32, so inset is 1 and the span is [1, 9); row 1 has inset 0.
std::vector<Span> roundRectSpans(int width, int height, int cornerWidth, int cornerHeight) {
    const int w = width - 1, h = height - 1;
    std::vector<Span> spans;
    if (w <= 0 || h <= 0) return spans;
    const int ew = std::min(std::abs(cornerWidth), w), eh = std::min(std::abs(cornerHeight), h);
    const double a = ew / 2.0, b = eh / 2.0;
    const bool round = ew >= 2 && eh >= 2;
    spans.reserve(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        int inset = 0;
        if (round) {
            // Distance of the row's centre from the corner ellipses' centre line.
            const double yc = y + 0.5;
            double dy = 0;
            if (yc < b) dy = b - yc;
            else if (yc > h - b) dy = yc - (h - b);
            if (dy > 0) {
                const double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
                // A pixel belongs to the shape when its centre lies inside.
                inset = std::max(0, static_cast<int>(std::ceil(a - dx - 0.5)));
            }
        }
        if (w - inset > inset) spans.push_back({y, inset, w - inset});
    }
    return spans;
}

bool hasCaption(Border border, std::string_view title, bool controlBox) {
    return border != Border::None && (!title.empty() || controlBox);
}

Insets frameInsets(Border border, bool caption) {
    struct Frame {
        int edge;     // frame width on every side
        int client;   // extra sunken client edge
        int caption;  // caption bar height
    };
    // Classic metrics: sizable frames 4 px, fixed ones 3 px, tool windows
    // have the short caption, styles 5 and 6 add a 2 px sunken client edge.
    static constexpr std::array<Frame, 7> frames{{
        {.edge = 0, .client = 0, .caption = 0},   // 0 none
        {.edge = 4, .client = 0, .caption = 18},  // 1 sizable
        {.edge = 3, .client = 0, .caption = 18},  // 2 fixed dialog
        {.edge = 4, .client = 0, .caption = 15},  // 3 sizable tool window
        {.edge = 3, .client = 0, .caption = 15},  // 4 fixed tool window
        {.edge = 4, .client = 2, .caption = 18},  // 5 sizable, sunken client
        {.edge = 3, .client = 2, .caption = 18},  // 6 fixed, sunken client
    }};
    const auto index = static_cast<std::size_t>(border);
    // A style outside the table falls back to no frame. Style 5 with a caption gives 6 on the
    // sides and 24 on top.
    const Frame& f = frames[index < frames.size() ? index : 0];
    const int side = f.edge + f.client;
    return {side, side + (caption && border != Border::None ? f.caption : 0), side, side};
}

int timerPeriod(int requestedMs) {
    if (requestedMs <= 0) return 0;
    return std::max(requestedMs, kMinTimerPeriodMs);
}

// The due time is counted from the start, not from the last tick, so lateness does not add up.
// With start 0 and period 100000, a second call at 130000 returns 70000.
std::int64_t TickSchedule::nextDelay(std::int64_t nowUs) {
    ++ticks_;
    const std::int64_t due = startUs_ + ticks_ * periodUs_;
    if (nowUs - due > kMaxCatchUpUs) {
        // Too far behind: the start moves so that this tick is due now, and missed ticks are
        // dropped instead of fired in a burst.
        startUs_ = nowUs - ticks_ * periodUs_;
        return 0;
    }
    return std::max<std::int64_t>(due - nowUs, 0);
}

int clampProgressValue(int value) { return std::clamp(value, 0, 32767); }

double progressFraction(int minimum, int maximum, int position) {
    if (maximum <= minimum) return 0.0;
    const double f = static_cast<double>(position - minimum) / (maximum - minimum);
    return std::clamp(f, 0.0, 1.0);
}

int frameDelayMs(int delayMs) { return delayMs <= 10 ? 100 : delayMs; }

std::vector<MenuRecord> popupItems(const std::vector<MenuRecord>& menu, std::string_view caption) {
    std::vector<MenuRecord> items;
    auto it = std::find_if(menu.begin(), menu.end(),
                           [&](const MenuRecord& r) { return r.level == 0 && r.caption == caption; });
    if (it == menu.end()) return items;
    // The menu is a flat list where level gives the depth: items run until the next level 0
    // record, and records deeper than 1 are passed over.
    for (++it; it != menu.end() && it->level > 0; ++it) {
        if (it->level == 1 && !it->hidden) items.push_back(*it);
    }
    return items;
}

std::vector<MenuGroup> menuBar(const std::vector<MenuRecord>& menu) {
    std::vector<MenuGroup> groups;
    for (const MenuRecord& r : menu) {
        // popupItems() ignores hidden on the heading itself, so a menu left out of the bar can
        // still be popped up.
        if (r.level == 0 && !r.hidden) groups.push_back({r, popupItems(menu, r.caption)});
    }
    return groups;
}

double textZoom(int textSize) {
    static constexpr std::array<double, 5> zoom{0.75, 0.875, 1.0, 1.25, 1.5};
    return zoom[static_cast<std::size_t>(std::clamp(textSize, 0, 4))];
}

}  // namespace kit::gtk
