// Where a window a page opens goes: the page's place, else over its opener,
// and always inside the work area.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "kit/rules.h"

namespace kit {
namespace {

TEST(PageWindows, AtThePagesPlaceElseCentredOverTheOpenerInsideTheWorkArea) {
    constexpr Rect kScreen{0, 0, 1280, 800};
    constexpr Rect kPortal{141, 82, 998, 636};  // centred on kScreen
    constexpr std::optional<int> none;
    struct Case {
        const char* name;
        PageWindowAsk ask;
        Rect opener, work, placed;
    } const cases[] = {
        {"no place: centred over the opener", {none, none, 400, 300}, kPortal, kScreen, {440, 250, 400, 300}},
        {"the page's place", {100, 50, 400, 300}, kPortal, kScreen, {100, 50, 400, 300}},
        {"only a top: centred across", {none, 50, 400, 300}, kPortal, kScreen, {440, 50, 400, 300}},
        {"only a left: centred down", {20, none, 400, 300}, kPortal, kScreen, {20, 250, 400, 300}},
        {"an opener smaller than the window", {none, none, 400, 300}, {600, 400, 200, 100}, kScreen,
         {500, 300, 400, 300}},
        {"an opener partly off the screen: pulled back in", {none, none, 400, 300}, {1000, 600, 998, 636}, kScreen,
         {880, 500, 400, 300}},
        {"a place off the work area, a panel at the top: moved onto it", {-50, -20, 400, 300}, kPortal,
         {0, 30, 1280, 770}, {0, 30, 400, 300}},
        {"a place past the far edges", {5000, 5000, 400, 300}, kPortal, kScreen, {880, 500, 400, 300}},
        {"larger than the work area: cut to it, at its start", {none, none, 2000, 1000}, kPortal, kScreen,
         {0, 0, 1280, 800}},
        {"on a second monitor: its own work area", {none, none, 400, 300}, {1500, 100, 998, 636},
         {1280, 0, 1920, 1080}, {1799, 268, 400, 300}},
        {"an opener on another monitor: onto this one", {none, none, 400, 300}, kPortal, {1280, 0, 1920, 1080},
         {1280, 250, 400, 300}},
    };
    for (const Case& c : cases) {
        const Rect r = pageWindowBox(c.ask, c.opener, c.work);
        EXPECT_EQ((std::array{r.left, r.top, r.width, r.height}),
                  (std::array{c.placed.left, c.placed.top, c.placed.width, c.placed.height}))
            << c.name;
    }
}

}  // namespace
}  // namespace kit
