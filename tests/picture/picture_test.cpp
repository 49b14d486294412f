// Sniffing, decoding of every format from sample files, the tray icon's
// choice of image and the button mask.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <array>

#include "kit/picture/picture.h"
#include "samples.h"

namespace {

using picture::Format;
using namespace picture_test;

// Accepted signatures sit beside near misses that are cut short or differ in a byte or two, so a
// looser comparison fails here. Two bytes are enough for BMP and three for PCX, while a JPEG needs
// its third byte. A PNG signature gives None, although the decoding test below also takes an icon
// file named for PNG data.
TEST(PictureSniff, RecognisesEachSignatureAndNothingElse) {
    struct Row {
        const char* name;
        Bytes bytes;
        Format expected;
    };
    const std::vector<Row> rows = {
        {"bmp", {'B', 'M', 0x36, 0}, Format::Bmp},
        {"bmp signature alone", {'B', 'M'}, Format::Bmp},
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, Format::Jpeg},
        {"jpeg cut before third byte", {0xFF, 0xD8}, Format::None},
        {"ico", {0, 0, 1, 0, 1, 0}, Format::Ico},
        {"cur", {0, 0, 2, 0, 1, 0}, Format::Cur},
        {"icon type 3", {0, 0, 3, 0, 1, 0}, Format::None},
        {"gif87a", {'G', 'I', 'F', '8', '7', 'a'}, Format::Gif},
        {"gif89a", {'G', 'I', 'F', '8', '9', 'a'}, Format::Gif},
        {"gif88a", {'G', 'I', 'F', '8', '8', 'a'}, Format::None},
        {"gif cut", {'G', 'I', 'F', '8', '9'}, Format::None},
        {"pcx version 0", {0x0A, 0, 1}, Format::Pcx},
        {"pcx version 2", {0x0A, 2, 1}, Format::Pcx},
        {"pcx version 3", {0x0A, 3, 1}, Format::Pcx},
        {"pcx version 4", {0x0A, 4, 1}, Format::Pcx},
        {"pcx version 5", {0x0A, 5, 1, 8}, Format::Pcx},
        {"pcx version 1", {0x0A, 1, 1}, Format::None},
        {"pcx version 6", {0x0A, 6, 1}, Format::None},
        {"pcx encoding 0", {0x0A, 5, 0}, Format::None},
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Format::None},
        {"text", {'<', 'h', 't', 'm', 'l', '>'}, Format::None},
        {"one byte", {'B'}, Format::None},
        {"empty", {}, Format::None},
        {"signature not at the start", {0, 'B', 'M'}, Format::None},
    };
    // EXPECT, not ASSERT, lets the remaining rows run after a mismatch, and the trace puts the
    // row's name into the failure.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(picture::sniff(row.bytes), row.expected);
    }
}

// One pixel to look at, counted from the top-left corner of the decoded image whatever order the
// file stores its rows in, with the colour expected there.
struct Probe {
    int x, y;
    Rgba colour;
};

// Quadrant colours drawn by scripts/make-pictures.
constexpr Rgba kTopLeft{200, 30, 40, 255}, kTopRight{30, 160, 60, 255}, kBottomLeft{40, 60, 200, 255},
    kBottomRight{240, 220, 40, 255};

// Each file is judged by its size and a few pixels instead of a full reference image. The probes
// lie well inside the quadrants, since lossy JPEG blends colours where two quadrants meet: in a 32
// x 24 picture (4, 4) and (27, 19) are equally far from opposite corners.
TEST(PictureDecode, EachSampleFormatGivesItsSizeAndColours) {
    struct Row {
        const char* file;
        int width, height;
        int tolerance;  // JPEG is lossy
        std::vector<Probe> probes;
    };
    // Worked values for the paletted and grey rows: pixel (50, 1) of sample8.pcx has index 4 * 50
    // + 1 = 201, hence (201, 54, 1407 mod 256 = 127). That index is above 0xC0, where PCX reads a
    // plain byte as a run count, so the value itself must be stored as a run. The grey value 82 is
    // 0.299 * 200 + 0.587 * 30 + 0.114 * 40, rounded.
    const std::vector<Row> rows = {
        {"sample.bmp", 16, 12, 0, {{2, 2, kTopLeft}, {13, 2, kTopRight}, {2, 9, kBottomLeft}, {13, 9, kBottomRight}}},
        {"sample8.bmp", 18, 10, 0, {{2, 2, kTopLeft}, {15, 2, kTopRight}, {2, 8, kBottomLeft}, {15, 8, kBottomRight}}},
        {"sample-rle8.bmp", 18, 10, 0, {{2, 2, kTopLeft}, {15, 2, kTopRight}, {2, 8, kBottomLeft}, {15, 8, kBottomRight}}},
        {"sample-core.bmp", 18, 10, 0, {{2, 2, kTopLeft}, {15, 2, kTopRight}, {2, 8, kBottomLeft}, {15, 8, kBottomRight}}},
        // Rows stored top-down, 32-bit with an alpha mask; (0, 0) is transparent.
        {"sample32.bmp", 18, 10, 0, {{0, 0, {0, 0, 0, 0}}, {2, 2, kTopLeft}, {15, 2, kTopRight}, {15, 8, kBottomRight}}},
        {"sample.jpg", 32, 24, 12, {{4, 4, kTopLeft}, {27, 4, kTopRight}, {4, 19, kBottomLeft}, {27, 19, kBottomRight}}},
        {"sample-progressive.jpg", 32, 24, 12, {{4, 4, kTopLeft}, {27, 4, kTopRight}, {4, 19, kBottomLeft}, {27, 19, kBottomRight}}},
        {"sample-cmyk.jpg", 32, 24, 12, {{4, 4, kTopLeft}, {27, 4, kTopRight}, {4, 19, kBottomLeft}, {27, 19, kBottomRight}}},
        // Luma of the quadrant colours.
        {"sample-grey.jpg", 32, 24, 12, {{4, 4, {82, 82, 82, 255}}, {27, 19, {205, 205, 205, 255}}}},
        // Its top-left pixel is transparent in the 32-bit image.
        {"sample.ico", 16, 16, 0, {{0, 0, {0, 0, 0, 0}}, {3, 3, kTopLeft}, {12, 3, kTopRight}, {12, 12, kBottomRight}}},
        {"sample-png.ico", 16, 16, 0, {{0, 0, {0, 0, 0, 0}}, {3, 3, kTopLeft}, {12, 3, kTopRight}, {12, 12, kBottomRight}}},
        {"sample.cur", 32, 32, 0, {{4, 4, kTopLeft}, {27, 4, kTopRight}, {4, 27, kBottomLeft}, {27, 27, kBottomRight}}},
        // Palette entry i is (i, 255 - i, 7i mod 256); index (4x + y) mod 256 on the
        // first six rows (some at 0xC0 and above), then runs of 200.
        {"sample8.pcx", 70, 10, 0, {{0, 0, {0, 255, 0, 255}}, {50, 1, {201, 54, 127, 255}}, {69, 9, {200, 55, 120, 255}}}},
        {"sample24.pcx", 19, 10, 0, {{2, 2, kTopLeft}, {15, 2, kTopRight}, {2, 7, kBottomLeft}, {18, 9, kBottomRight}}},
        {"sample1.pcx", 13, 5, 0, {{0, 0, {0, 0, 0, 255}}, {1, 0, {255, 255, 255, 255}}, {12, 4, {0, 0, 0, 255}}}},
        // Index x; palette entry i is (16i, 255 - 16i, 128).
        {"sample4.pcx", 16, 4, 0, {{5, 2, {80, 175, 128, 255}}, {15, 3, {240, 15, 128, 255}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const auto frames = picture::decode(sample(row.file));
        // Stops the row here because frames[0] is read below, and an empty result would make that
        // undefined.
        ASSERT_EQ(frames.size(), 1u);
        // The ASSERTs inside this helper end only the helper, so the test goes on after a
        // malformed frame. pixel() finds its first byte with at(), which throws if a probe starts
        // beyond the buffer.
        expectWellFormed(frames);
        const auto& image = frames[0].image;
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, row.height);
        // A still picture has one frame and a delay of 0; the GIF test below expects positive
        // delays.
        EXPECT_EQ(frames[0].delayMs, 0);
        for (const auto& probe : row.probes) {
            SCOPED_TRACE(testing::Message() << "pixel " << probe.x << "," << probe.y);
            // The tolerance applies to each channel separately, alpha included, so 0 asks for an
            // exact match. With 12, a red of 200 may come out as anything from 188 to 212.
            EXPECT_PRED3(near, pixel(image, probe.x, probe.y), probe.colour, row.tolerance)
                << "got " << pixel(image, probe.x, probe.y) << ", want " << probe.colour;
        }
    }
}

// The decoder has to hand out finished pictures, not the stored rectangles. Pixel (4, 4) turns
// green in frame 1 and must still be green in frame 2, whose own data holds just the blue square.
TEST(PictureDecode, AnimatedGifGivesWholeCompositedFramesWithDelays) {
    // Frame 1 adds a green square over the red picture and frame 2 a blue one;
    // both are stored as the changed rectangle only.
    const auto frames = picture::decode(sample("sample.gif"));
    // The loop below indexes rows by frame number, so a fourth frame would read past the table.
    ASSERT_EQ(frames.size(), 3u);
    expectWellFormed(frames);
    const Rgba red{220, 40, 40, 255}, green{40, 200, 60, 255}, blue{40, 80, 220, 255};
    struct Row {
        int delayMs;
        Rgba square1, square2;
    };
    // Every frame has a different delay, so one taken from a neighbouring frame shows up. GIF
    // counts in hundredths of a second: 100 ms is stored as 10.
    const Row rows[] = {{100, red, red}, {200, green, red}, {300, green, blue}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(frames[i].image.width, 20);
        EXPECT_EQ(frames[i].image.height, 16);
        EXPECT_EQ(frames[i].delayMs, rows[i].delayMs);
        EXPECT_EQ(pixel(frames[i].image, 4, 4), rows[i].square1);
        EXPECT_EQ(pixel(frames[i].image, 14, 10), rows[i].square2);
        // This corner lies outside both squares and shows that the first picture still fills the
        // rest of the screen.
        EXPECT_EQ(pixel(frames[i].image, 19, 0), red);
    }
}

// Moves the second frame of a two-frame gif_writer animation to (1, 1), in
// the colour the first frame drew or in a transparent one.
void moveSecondFrame(Bytes& gif, bool transparent) {
    // Takes 38 bytes in front of the first frame and one trailer byte after the last, and halves
    // what is left. This holds only for two frames of equal encoded length: a file of 39 + 2n
    // bytes has its second frame at 38 + n.
    const std::size_t second = 38 + (gif.size() - 39) / 2;  // behind the first frame's blocks
    // Offsets count from the start of the graphic control extension, which is 8 bytes long. The
    // whole flag byte is replaced, so bit 0 switches transparency on or off and the disposal bits
    // become 0.
    gif[second + 3] = transparent ? 1 : 0;  // control flags
    // Index 1 is the colour the writer draws with, so with the flag set the frame's only pixel
    // vanishes; with the flag clear the index has no effect.
    gif[second + 6] = 1;                    // transparent colour index
    // Byte 8 starts the image descriptor, so 9 and 11 are the low bytes of its left and top
    // position. Both are little-endian, and the high bytes stay as written.
    gif[second + 9] = gif[second + 11] = 1;
}

// Every frame covers the screen, whatever its own size, and draws the pixels
// its data gives over what lay beneath: a transparent colour, or data that
// ends before the frame does, leaves the rest. (Wine's GDI+ sized such
// animations by their first frame and gave nothing for short frame data.)
TEST(PictureDecode, GifFramesCoverTheScreenAndDrawWhatTheirDataGives) {
    using gif_writer::Animation;
    // The screen starts out as transparent black, so none is what a pixel shows when no frame has
    // drawn it.
    const Rgba white{255, 255, 255, 255}, none{0, 0, 0, 0};
    struct Row {
        const char* name;
        Animation animation;
        // Edits the encoded bytes before decoding; null leaves them as the writer made them. A
        // plain function pointer is enough because the lambdas capture nothing.
        void (*change)(Bytes&);
        Rgba lastAtOneZero, lastAtOneOne;  // the last frame's pixels (1, 0) and (1, 1)
        int delayMs;
    };
    // In the row with one coded pixel of four, both frames claim the full 2 x 2 area but supply
    // only (0, 0), so the other three stay transparent. With the second frame moved to (1, 1), (1,
    // 0) is covered by neither frame and stays transparent, while (1, 1) turns white unless the
    // frame's colour is transparent.
    const Row rows[] = {
        {"frames smaller than the screen", {.screenWidth = 2, .screenHeight = 2, .frames = 2}, nullptr, none, none, 20},
        {"frame data ending after one pixel of four",
         {.screenWidth = 2, .screenHeight = 2, .frames = 2, .frameWidth = 2, .frameHeight = 2, .coded = 1}, nullptr,
         none, none, 20},
        {"frame data for every pixel",
         {.screenWidth = 2, .screenHeight = 2, .frames = 2, .frameWidth = 2, .frameHeight = 2}, nullptr, white,
         white, 20},
        {"second frame at (1, 1)", {.screenWidth = 2, .screenHeight = 2, .frames = 2},
         [](Bytes& b) { moveSecondFrame(b, false); }, none, white, 20},
        {"second frame at (1, 1) in a transparent colour", {.screenWidth = 2, .screenHeight = 2, .frames = 2},
         [](Bytes& b) { moveSecondFrame(b, true); }, none, none, 20},
        {"no delay: 100 ms", {.screenWidth = 2, .screenHeight = 2, .frames = 2, .delay = 0}, nullptr, none, none, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes gif = gif_writer::loopingGif(row.animation);
        if (row.change) row.change(gif);
        const auto frames = picture::decode(gif);
        ASSERT_EQ(frames.size(), 2u);
        expectWellFormed(frames);
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.image.width, 2);
            EXPECT_EQ(frame.image.height, 2);
            EXPECT_EQ(frame.delayMs, row.delayMs);
            // In the rows that move the second frame, its data no longer touches (0, 0); the white
            // there must be carried over from the first.
            EXPECT_EQ(pixel(frame.image, 0, 0), white);
        }
        EXPECT_EQ(pixel(frames[1].image, 1, 0), row.lastAtOneZero);
        EXPECT_EQ(pixel(frames[1].image, 1, 1), row.lastAtOneOne);
    }
}

// The images in an icon file are alternatives, not animation frames, so decode() gives just one of
// the four in multi.ico, the first in the directory. iconImage() picks another from the same file
// in the next test.
TEST(PictureDecode, IconFileShowsItsFirstImage) {
    const auto frames = picture::decode(sample("multi.ico"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.width, 32);
    EXPECT_EQ(pixel(frames[0].image, 10, 10), (Rgba{220, 30, 30, 255}));
}

// In multi.ico the 32 px image fails on size and the 1-bit one on colours, so the 4-bit green
// image wins although a deeper one follows. In multi-fallback.ico the only 16 px image has two
// colours, so the last image is taken whatever its size. A single 32 px cursor image is found by
// the same fallback.
TEST(PictureIconImage, TakesFirstSixteenPixelImageWithSixteenColoursElseLast) {
    struct Row {
        const char* name;
        Bytes bytes;
        int size;
        Rgba colour;
    };
    // multi.ico: 32 px red, 16 px 1-bit black, 16 px 4-bit green, 16 px 32-bit blue.
    // multi-fallback.ico: 16 px 1-bit, 32 px 4-bit, 24 px 32-bit grey.
    const std::vector<Row> rows = {
        {"first qualifying 16 px image", sample("multi.ico"), 16, {0, 170, 0, 255}},
        {"none qualifies: the last", sample("multi-fallback.ico"), 24, {128, 128, 128, 255}},
        {"one image: that one", sample("sample.ico"), 16, kTopRight},
        {"cursor file", sample("sample.cur"), 32, kTopRight},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const picture::Image image = picture::iconImage(row.bytes);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.width, row.size);
        EXPECT_EQ(image.height, row.size);
        // Three pixels in from the right and two down is (13, 2) at 16 px and (29, 2) at 32 px,
        // inside the top-right quadrant of the sample files and away from their transparent
        // corner.
        EXPECT_EQ(pixel(image, image.width - 3, 2), row.colour);
    }
}

TEST(PictureIconImage, OtherPicturesAndBrokenDirectoriesGiveNothing) {
    Bytes pastEnd = sample("multi.ico");
    for (int entry = 0; entry < 4; ++entry) pastEnd[6 + 16 * entry + 12] = 0xFF;  // every offset beyond the file
    // The type field still says icon, but the entry count is 0, so there is no last image to fall
    // back on.
    Bytes noEntries = {0, 0, 1, 0, 0, 0};
    Bytes countTooLarge = sample("sample.ico");
    // Byte 4 is the low byte of the entry count. A directory of 255 entries would take 6 + 255 *
    // 16 = 4086 bytes.
    countTooLarge[4] = 0xFF;
    struct Row {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Row> rows = {{"jpeg", sample("sample.jpg")},
                                   {"gif", sample("sample.gif")},
                                   {"images past the end", pastEnd},
                                   {"no entries", noEntries},
                                   {"more entries than bytes", countTooLarge},
                                   {"empty", {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(picture::iconImage(row.bytes).empty());
        // The JPEG and GIF rows are good pictures that decode() accepts, so only rows recognised
        // as icons must fail there as well.
        if (picture::sniff(row.bytes) == Format::Ico) {
            EXPECT_TRUE(picture::decode(row.bytes).empty());
        }
    }
}

// The key is the colour (10, 20, 30) of the first pixel, compared without alpha. Pixel 2 matches
// at alpha 128 and is cleared too; pixel 3 differs by one in blue and stays opaque; pixel 5 keeps
// its alpha of 77.
TEST(PictureMask, TopLeftColourBecomesTransparentWhateverItsAlpha) {
    picture::Image image{.width = 3, .height = 2, .rgba = {
        10, 20, 30, 255,   1, 2, 3, 255,      10, 20, 30, 128,
        10, 20, 31, 255,   10, 20, 30, 255,   200, 200, 200, 77,
    }};
    const picture::Image masked = picture::maskTopLeft(image);
    ASSERT_EQ(masked.width, 3);
    ASSERT_EQ(masked.height, 2);
    const int alphas[] = {0, 255, 0, 255, 0, 77};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        EXPECT_EQ(masked.rgba[std::size_t(i) * 4 + 3], alphas[i]);
        // Only alpha may change: the colour bytes stay even in the pixels that became transparent.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(masked.rgba[std::size_t(i) * 4 + std::size_t(c)], image.rgba[std::size_t(i) * 4 + std::size_t(c)]);
    }
    // An empty image has no top-left pixel to take a key from, and the result is empty as well.
    EXPECT_TRUE(picture::maskTopLeft(picture::Image{}).empty());
}

// A row of pixels as (r, g, b, a) quadruples.
std::vector<std::array<int, 4>> pixels(const picture::Image& image) {
    std::vector<std::array<int, 4>> out;
    // Adding to i instead of subtracting from the size keeps the unsigned arithmetic from wrapping
    // on an empty image, and leaves out an incomplete last pixel.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        out.push_back({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]});
    }
    return out;
}

// The expected numbers are those of linear blending between pixel centres. When two pixels become
// four, the second output pixel lies a quarter of the way across: 255 / 4 gives 64, and the third
// gives 191. Colour has to be weighted by alpha, or the red edge would darken towards the black
// stored in the transparent pixel. Shrinking averages 0, 255, 255 and 0 to 127.5, rounded to 128.
TEST(PictureResize, SmoothNotBlockyAndNoColourFromTransparentPixels) {
    const picture::Image blackWhite{.width = 2, .height = 1, .rgba = {0, 0, 0, 255, 255, 255, 255, 255}};
    const picture::Image redClear{.width = 2, .height = 1, .rgba = {255, 0, 0, 255, 0, 0, 0, 0}};
    const picture::Image checks{.width = 2, .height = 2, .rgba = {0, 0, 0, 255, 255, 255, 255, 255,
                                                                 255, 255, 255, 255, 0, 0, 0, 255}};
    struct Case {
        const char* name;
        // A reference, so the images must outlive the table; they are locals declared before it.
        const picture::Image& image;
        int width, height;
        std::vector<std::array<int, 4>> expected;
    } const cases[] = {
        // Doubled: the outer pixels keep their colour, the inner ones blend
        // (a blocky copy would repeat each pixel twice).
        {"enlarged between black and white", blackWhite, 4, 1,
         {{0, 0, 0, 255}, {64, 64, 64, 255}, {191, 191, 191, 255}, {255, 255, 255, 255}}},
        // The edge fades out in red, never towards the transparent black.
        {"an opaque edge fades in its own colour", redClear, 4, 1,
         {{255, 0, 0, 255}, {255, 0, 0, 191}, {255, 0, 0, 64}, {0, 0, 0, 0}}},
        {"shrunk to the area's mean", checks, 1, 1, {{128, 128, 128, 255}}},
        {"the same size is the same image", checks, 2, 2, pixels(checks)},
    };
    for (const Case& c : cases) {
        const picture::Image out = picture::resized(c.image, c.width, c.height);
        EXPECT_EQ(out.width, c.width) << c.name;
        EXPECT_EQ(out.height, c.height) << c.name;
        EXPECT_EQ(pixels(out), c.expected) << c.name;
    }
    EXPECT_TRUE(picture::resized(picture::Image{}, 4, 4).empty());
    // A target side of 0 gives an empty image, just as an empty source does.
    EXPECT_TRUE(picture::resized(checks, 0, 4).empty());
}

}  // namespace
