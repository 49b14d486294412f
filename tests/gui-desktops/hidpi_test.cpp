// The portal at GDK_SCALE=2: design size in logical pixels, round corners
// cut in device pixels, pictures resampled rather than doubled, and its
// captions' text twice as large too: one factor for everything.
#include <algorithm>
#include <csignal>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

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

// The white text of the left caption: its ink's box on screen, relative to
// the window, in device pixels; empty when nothing is drawn.
struct Ink {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Ink captionInk(const Geometry& w, int scale) {
    const kit::Rect r = mainControl(windows::main_controls::kTitleCaption);
    const desktop::Screenshot shot;
    Ink ink{.left = 1 << 20, .top = 1 << 20};
    for (int y = r.top * scale; y < (r.top + r.height) * scale; ++y) {
        for (int x = r.left * scale; x < (r.left + r.width) * scale; ++x) {
            if (shot.pixel(w.x + x, w.y + y) != desktop::Rgb{255, 255, 255}) continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
        }
    }
    return ink.right < 0 ? Ink{} : ink;
}

TEST_F(HiDpi, CaptionTextIsScaledByTheSameFactor) {
    serveDocument();
    Ink ink[2];
    for (int scale : {1, 2}) {
        desktop::Process* portal = start("bin", {{"GDK_SCALE", std::to_string(scale)}});
        const Geometry w = waitPortal(*portal);
        std::this_thread::sleep_for(1s);  // its first paints
        ink[scale - 1] = captionInk(w, scale);
        portal->signal(SIGTERM);
        ASSERT_EQ(portal->waitExit(), 0);
    }
    ASSERT_GT(ink[0].height(), 4) << "no caption drawn at scale 1";
    // Glyphs are hinted per size, so a pixel or two either way.
    EXPECT_NEAR(ink[1].height(), 2 * ink[0].height(), 3) << "the text's height does not follow the scale";
    EXPECT_NEAR(ink[1].width(), 2 * ink[0].width(), 6) << "the text's width does not follow the scale";
    EXPECT_NEAR(ink[1].left, 2 * ink[0].left, 3) << "the text moved within its label";
}

}  // namespace
}  // namespace portal_test
