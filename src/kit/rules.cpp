#include "kit/rules.h"

#include <algorithm>

#include "base/address.h"
#include "base/text.h"

namespace kit {

int timerPeriod(int requestedMs) {
    if (requestedMs <= 0) return 0;
    return std::max(requestedMs, kMinTimerPeriodMs);
}

int TickSchedule::takeDue(std::int64_t nowUs) {
    if (periodUs_ <= 0 || nowUs < due(taken_ + 1)) return 0;
    if (nowUs - due(taken_ + 1) > kMaxCatchUpUs) {
        // Too far behind to make up: one tick now, the rest from here.
        ++taken_;
        startUs_ = nowUs - taken_ * periodUs_;
        return 1;
    }
    const std::int64_t reached = (nowUs - startUs_) / periodUs_;
    const auto count = static_cast<int>(reached - taken_);
    taken_ = reached;
    return count;
}

std::int64_t TickSchedule::delay(std::int64_t nowUs) const { return std::max<std::int64_t>(due(taken_ + 1) - nowUs, 0); }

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
    for (++it; it != menu.end() && it->level > 0; ++it) {
        if (it->level == 1 && !it->hidden) items.push_back(*it);
    }
    return items;
}

std::vector<MenuGroup> menuBar(const std::vector<MenuRecord>& menu) {
    std::vector<MenuGroup> groups;
    for (const MenuRecord& r : menu) {
        if (r.level == 0 && !r.hidden) groups.push_back({r, popupItems(menu, r.caption)});
    }
    return groups;
}

HandOverQuestion handOverQuestion(std::string_view address) {
    std::string scheme = base::handOverScheme(address);
    // A page picks the name: a long one must not push the buttons away.
    if (scheme.size() > kShownSchemeLength) scheme = scheme.substr(0, kShownSchemeLength) + "…";
    return {
        .title = base::utf8ToCp936("打开其他程序"),
        .message = base::utf8ToCp936("此网页想打开 " + scheme + " 链接"),
        .detail = base::utf8ToCp936("打开后，电脑上处理 " + scheme + " 链接的程序会收到此链接。"),
        .open = base::utf8ToCp936("打开"),
        .cancel = base::utf8ToCp936("取消"),
    };
}

WaitRoute waitRoute(InputKind input, bool ourWindow, bool escCloses) {
    if (input == InputKind::None || !ourWindow) return WaitRoute::Serve;
    // Esc on the strip or the portal asks for the end, as at any other time.
    if (input == InputKind::Escape && escCloses) return WaitRoute::EndWait;
    return WaitRoute::HoldBack;
}

bool escClosesWindow(const WindowSettings& window, EscFocus focus) {
    if (!window.escCloses) return false;
    return focus == EscFocus::Window || !window.pagesKeepEsc;
}

}  // namespace kit
