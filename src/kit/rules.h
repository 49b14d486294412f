// Rules every kit follows the same way, whatever draws the controls: value
// limits, timer periods, animation delays and which menu items show.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/layout.h"

namespace kit {

// The shortest timer period the kit runs; shorter positive periods become it.
inline constexpr int kMinTimerPeriodMs = 10;
// 0 for a stopped timer.
int timerPeriod(int requestedMs);

// When a running timer's ticks are due: tick n at n periods after the start,
// not a period after the tick before, so a tick that runs late does not push
// back the ones after it, and a clock coarser than the period (Windows wakes
// timers on its 15.6 ms clock) still delivers every tick on time on the
// whole: a late wake-up takes all the ticks due by then. Times are
// microseconds of a monotonic clock.
class TickSchedule {
public:
    // Behind by more than this, the ticks start afresh from now instead of
    // coming in a burst.
    static constexpr std::int64_t kMaxCatchUpUs = 1'000'000;

    TickSchedule(std::int64_t startUs, int periodMs) : startUs_(startUs), periodUs_(periodMs * 1000LL) {}
    // The ticks due by `nowUs` not taken yet; they count as taken now.
    int takeDue(std::int64_t nowUs);
    // How long after `nowUs` the next tick is due; 0 when it is due.
    std::int64_t delay(std::int64_t nowUs) const;

private:
    std::int64_t due(std::int64_t tick) const { return startUs_ + tick * periodUs_; }

    std::int64_t startUs_;
    std::int64_t periodUs_;
    std::int64_t taken_ = 0;  // ticks taken so far
};

// Progress values are limited to 0..32767.
int clampProgressValue(int value);
// The drawn share of a bar, 0..1: at most full, empty for an empty range.
double progressFraction(int minimum, int maximum, int position);
// A bar's range and position as a kit keeps them: each value clamped on the
// way in, the position kept as written even past the maximum (only the
// drawing stops at full).
struct ProgressValues {
    ProgressValues(int min, int max, int pos)
        : minimum(clampProgressValue(min)), maximum(clampProgressValue(max)), position(clampProgressValue(pos)) {}
    void setPosition(int value) { position = clampProgressValue(value); }
    double fraction() const { return progressFraction(minimum, maximum, position); }

    int minimum, maximum, position;
};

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

// What a web view asks before it hands a page's own navigation (no click of
// the user's asked for it) to another program. CP936, naming the scheme.
struct HandOverQuestion {
    std::string title;
    std::string message;  // names the scheme
    std::string detail;
    std::string open;    // the default button: hand it over
    std::string cancel;  // nothing happens
};
// Schemes longer than this many letters are shown cut, ending in "…".
inline constexpr std::size_t kShownSchemeLength = 24;
HandOverQuestion handOverQuestion(std::string_view address);

// What a kit serving the program during Kit::waitFor does with an event.
enum class InputKind {
    None,     // not input: paints, pings, timers, tray, calls, close requests
    Key,      // any key but Esc going down
    Escape,   // Esc going down
    Pointer,  // buttons, motion, wheel, touch
};
enum class WaitRoute {
    Serve,     // handled as at any other time
    HoldBack,  // dropped: the windows take no input while they wait
    EndWait,   // dropped, and the wait ends as the user asked a window to close
};
// `ourWindow`: the event is for a window the layouts made (not the tray icon,
// its menu or a message box); `escCloses`: that window's layout closes it on Esc.
WaitRoute waitRoute(InputKind input, bool ourWindow, bool escCloses);

// Where a window a page opens for itself goes, in the desktop's pixels: at
// the outer corner the page asks for (either coordinate alone), else centred
// over the window whose page opened it; never larger than the work area and
// never starting off it.
struct PageWindowAsk {
    std::optional<int> left = {}, top = {};  // the page's outer corner
    int width = 0, height = 0;     // the window's outer size
};
// Inline: the web engine's module on Linux links none of the kit.
constexpr Rect pageWindowBox(const PageWindowAsk& ask, const Rect& opener, const Rect& workArea) {
    const int width = std::clamp(ask.width, 0, std::max(workArea.width, 0));
    const int height = std::clamp(ask.height, 0, std::max(workArea.height, 0));
    // Too large to fit, it starts at the work area's start, so its frame can
    // still be reached.
    const auto inside = [](int wanted, int first, int space, int length) {
        return std::clamp(wanted, first, std::max(first, first + space - length));
    };
    const int left = ask.left.value_or(opener.left + (opener.width - width) / 2);
    const int top = ask.top.value_or(opener.top + (opener.height - height) / 2);
    return {inside(left, workArea.left, workArea.width, width), inside(top, workArea.top, workArea.height, height),
            width, height};
}

// Where the keyboard is when Esc goes down in one of our windows, after a web
// view holding it was offered the key and did not use it.
enum class EscFocus {
    Window,   // the window itself or one of its controls but a web view
    WebView,  // a web view, or anything inside it
};
// Whether that Esc closes the window (its layout's escCloses and pagesKeepEsc).
bool escClosesWindow(const WindowSettings& window, EscFocus focus);

}  // namespace kit
