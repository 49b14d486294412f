// The pictures built into the program decode to what the layouts expect.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/picture/picture.h"
#include "resources/resources.h"
#include "samples.h"

namespace {

using namespace picture_test;

constexpr Rgba kBrown{132, 101, 71, 255};

// A count other than one is recorded as a failure without stopping the test. With no frames the
// caller gets an empty image instead of an out-of-range read, so check the size before reading
// pixels.
picture::Image only(const std::vector<picture::Frame>& frames) {
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? picture::Image{} : frames[0].image;
}

// Mean of each channel over the rectangle, with x1 and y1 exclusive and fractions dropped. An
// empty rectangle would divide by zero.
Rgba average(const picture::Image& image, int x0, int y0, int x1, int y1) {
    long sum[4] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgba p = pixel(image, x, y);
            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
        }
    const long n = long(x1 - x0) * (y1 - y0);
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n)};
}

TEST(BuiltinPictures, BannerIsBrownTextureOfTheWindowWidth) {
    const auto banner = only(picture::decode(resources::builtin("banner.jpg")));
    ASSERT_EQ(banner.width, 998);
    ASSERT_EQ(banner.height, 48);
    // Averaging evens out the texture, so the tolerance is 3 here, against 16 where a single pixel
    // is compared.
    EXPECT_PRED3(near, average(banner, 0, 0, 998, 48), kBrown, 3);
}

TEST(BuiltinPictures, LogoIsAPaleTileWithBrownCorners) {
    const auto logo = only(picture::decode(resources::builtin("logo.jpg")));
    ASSERT_EQ(logo.width, 52);
    ASSERT_EQ(logo.height, 47);
    EXPECT_PRED3(near, pixel(logo, 0, 0), kBrown, 16);
    EXPECT_GT(pixel(logo, 4, 40).r, 220);  // the tile, left of the bird's tail
}

TEST(BuiltinPictures, MinimisePictureMasksItsBlackTopAndShowsTheDisc) {
    const auto frames = picture::decode(resources::builtin("minimise.gif"));
    const auto picture = only(frames);
    ASSERT_EQ(picture.width, 61);
    ASSERT_EQ(picture.height, 80);
    const auto masked = picture::maskTopLeft(picture);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 61; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Four bytes a pixel with alpha last: (28, 56) has its alpha at (56 * 61 + 28) * 4 + 3
            // = 13779. Rows 0 to 30 must be transparent and the other 49 opaque. ASSERT stops at
            // the first wrong pixel rather than reporting up to 4880.
            ASSERT_EQ(masked.rgba[(std::size_t(y) * 61 + std::size_t(x)) * 4 + 3], y <= 30 ? 0 : 255);
        }
    }
    // Silver-white at the disc (about window (966, 24)), brown beside it.
    const Rgba disc = pixel(picture, 28, 56);
    EXPECT_GT(disc.r, 200);
    EXPECT_GT(disc.b, 200);
    EXPECT_PRED3(near, pixel(picture, 55, 45), kBrown, 16);
}

TEST(BuiltinPictures, ProgramIconIsOneOpaqueSquareWithTransparentCorners) {
    const auto bytes = resources::builtin("program.ico");
    // Fatal on a mismatch, so the index below stays within the data.
    ASSERT_EQ(bytes.size(), 4286u);
    EXPECT_EQ(bytes[4], 1);  // one image
    const auto icon = picture::iconImage(bytes);
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        SCOPED_TRACE(testing::Message() << "corner " << x << "," << y);
        EXPECT_EQ(pixel(icon, x, y).a, 0);
    }
    // Checks the top edge, the left edge and the diagonal, starting and ending 6 pixels in to keep
    // clear of the transparent corners.
    for (int i = 6; i < 26; ++i) {
        SCOPED_TRACE(testing::Message() << "edge " << i);
        EXPECT_EQ(pixel(icon, i, 0).a, 255);
        EXPECT_EQ(pixel(icon, 0, i).a, 255);
        EXPECT_EQ(pixel(icon, i, i).a, 255);
    }
    // The general decoder and the icon reader must agree on every pixel.
    EXPECT_EQ(only(picture::decode(bytes)).rgba, icon.rgba);
}

TEST(BuiltinPictures, DemoConsultationButtonAnimates) {
    const auto frames = picture::decode(readFile(std::string(DEMO_SITE) + "/kelpwing/counseling_style_52.gif"));
    // Must be fatal, since frames[1] is read below.
    ASSERT_GE(frames.size(), 2u);
    expectWellFormed(frames);
    EXPECT_EQ(frames[0].image.width, 83);
    EXPECT_EQ(frames[0].image.height, 30);
    EXPECT_NE(frames[0].image.rgba, frames[1].image.rgba);
}

}  // namespace
