// The portal on a screen smaller than itself (1024 x 600, a netbook's): the
// window manager keeps its top edge on the screen, so the banner, by which
// it is dragged, and the round button stay within reach.
#include <thread>

#include "portal_fixture.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;

class SmallScreen : public ShownPortalTest {};

TEST_F(SmallScreen, TheTopEdgeAndTheRoundButtonStayOnTheScreen) {
    ASSERT_EQ(desktop::screenHeight(), 600) << "this group runs on a 1024 x 600 screen";
    const desktop::Screenshot shot;
    shot.save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "portal-small-screen.png");
    EXPECT_GE(w.y, 0) << "the banner starts above the screen";
    EXPECT_GE(w.x, 0);
    EXPECT_LE(w.x + w.width, desktop::screenWidth()) << "998 pixels fit across 1024";
    clickRoundButton();
    EXPECT_TRUE(desktop::waitFor([&] { return !portalShown(); }, 10s)) << "the round button could not be reached";
}

}  // namespace
}  // namespace portal_test
