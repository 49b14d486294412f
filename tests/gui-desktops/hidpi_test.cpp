// The portal at GDK_SCALE=2: design size in logical pixels, round corners
// cut in device pixels, pictures resampled rather than doubled.
#include <csignal>
#include <thread>

#include "portal_fixture.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;

class HiDpi : public PortalTest {};

TEST_F(HiDpi, TwiceTheDevicePixelsAndCornersCutInDevicePixels) {
    serveDocument();
    desktop::Process* portal = start("bin", {{"GDK_SCALE", "2"}});
    const Geometry w = waitPortal(*portal);
    EXPECT_EQ(w.width, 2 * 998);
    EXPECT_EQ(w.height, 2 * 636);
    EXPECT_EQ(w.x, (desktop::screenWidth() - 2 * 998) / 2);
    ASSERT_TRUE(waitServerSaw("/pages/home"));
    std::this_thread::sleep_for(2s);

    const desktop::Screenshot shot;
    shot.save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "portal-hidpi.png");
    const desktop::Rgb behind = shot.pixel(w.x - 1, w.y);
    EXPECT_EQ(shot.pixel(w.x, w.y), behind) << "the corner is not cut";
    EXPECT_NE(shot.pixel(w.x + 40, w.y + 40), behind) << "the window is missing";
    // Where each of the top rows starts: cut per logical pixel, rows would
    // start in pairs.
    auto rowStart = [&](int y) {
        int x = 0;
        while (x < 40 && shot.pixel(w.x + x, w.y + y) == behind) ++x;
        return x;
    };
    bool stepWithinAPair = false;
    for (int y = 0; y + 1 < 16; y += 2) stepWithinAPair = stepWithinAPair || rowStart(y) != rowStart(y + 1);
    EXPECT_TRUE(stepWithinAPair) << "the corner steps in whole logical pixels";
    EXPECT_GT(rowStart(0), rowStart(14)) << "no round corner";

    // The logo (48 x 44 at 5, 2): doubled pixel by pixel, every device pixel
    // would equal its pair's; resampled, many differ.
    int pairsThatDiffer = 0;
    for (int y = 2 * 10; y < 2 * 40; y += 2) {
        for (int x = 2 * 10; x < 2 * 48; x += 2) {
            const int px = w.x + 2 * 5 + x, py = w.y + 2 * 2 + y;
            pairsThatDiffer += shot.pixel(px, py) != shot.pixel(px + 1, py);
        }
    }
    EXPECT_GT(pairsThatDiffer, 300) << "the logo is drawn blocky";

    portal->signal(SIGTERM);
    EXPECT_EQ(portal->waitExit(), 0);
}

}  // namespace
}  // namespace portal_test
