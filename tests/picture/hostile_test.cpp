// Bytes meant to hurt: truncated and corrupt files, size bombs, endless
// animations, and random damage to every sample.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/picture/picture.h"
#include "complaints.h"
#include "samples.h"

namespace {

using namespace picture_test;

const char* const kSamples[] = {
    "sample.bmp",  "sample8.bmp",  "sample-rle8.bmp", "sample-core.bmp", "sample32.bmp", "sample.jpg",
    "sample-progressive.jpg", "sample-cmyk.jpg", "sample.ico", "sample-png.ico", "sample.cur", "sample.gif", "sample8.pcx",
    "sample24.pcx", "sample1.pcx", "sample4.pcx", "multi.ico"};

TEST(PictureHostile, TruncatedFilesGiveNoFrames) {
    for (const char* file : kSamples) {
        const Bytes whole = sample(file);
        ASSERT_FALSE(picture::decode(whole).empty()) << file;
        for (const std::size_t keep : {whole.size() / 2, whole.size() * 3 / 4, std::size_t(20)}) {
            SCOPED_TRACE(testing::Message() << file << " cut to " << keep << " bytes");
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
            EXPECT_TRUE(picture::decode(cut).empty());
        }
    }
}

std::size_t find(const Bytes& bytes, std::initializer_list<std::uint8_t> needle) {
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    EXPECT_NE(at, bytes.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

TEST(PictureHostile, CorruptHeadersGiveNoFrames) {
    // In manyFrameGif's layout the first frame's LZW code size is byte 56.
    constexpr std::size_t kGifCodeSize = 13 + 6 + 19 + 8 + 10;
    struct Row {
        const char* name;
        Bytes bytes;
        void (*damage)(Bytes&);
    };
    const std::vector<Row> rows = {
        {"bmp with 7 bits per pixel", sample("sample.bmp"), [](Bytes& b) { b[28] = 7; }},
        {"bmp with pixel data past the end", sample("sample.bmp"), [](Bytes& b) { b[10] = 0xF0; b[11] = 0xFF; }},
        {"compressed bmp counting four billion palette entries", sample("sample.bmp"),
         [](Bytes& b) { b[30] = 1; b[46] = 0x00; b[47] = 0xF6; b[48] = 0xFF; b[49] = 0xFF; }},
        {"jpeg frame of precision 7", sample("sample.jpg"), [](Bytes& b) { b[find(b, {0xFF, 0xC0}) + 4] = 7; }},
        {"jpeg without huffman tables", sample("sample.jpg"),
         [](Bytes& b) {
             for (auto at = std::search_n(b.begin(), b.end(), 1, 0xC4); at != b.end(); at = std::search_n(at, b.end(), 1, 0xC4))
                 if (*(at - 1) == 0xFF) *at = 0xEE; else ++at;
         }},
        {"gif with LZW code size 12", manyFrameGif(4, 4, 1), [](Bytes& b) { b[kGifCodeSize] = 12; }},
        {"gif without colour tables", sample("sample.gif"), [](Bytes& b) { b[10] &= 0x7F; }},
        {"gif cut inside its second frame", manyFrameGif(4, 4, 2), [](Bytes& b) { b.erase(b.end() - 9, b.end()); }},
        {"icon image offset past the end", sample("sample.ico"), [](Bytes& b) { b[18] = 0xFF; b[19] = 0xFF; }},
        {"pcx line shorter than the width", sample("sample24.pcx"), [](Bytes& b) { b[66] = 4; b[67] = 0; }},
        {"pcx without palette marker", sample("sample8.pcx"), [](Bytes& b) { b[b.size() - 769] = 0; }},
        {"pcx with 2 planes", sample("sample24.pcx"), [](Bytes& b) { b[65] = 2; }},
        {"pcx right edge left of left edge", sample("sample24.pcx"), [](Bytes& b) { b[4] = 100; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = row.bytes;
        row.damage(bytes);
        EXPECT_NE(bytes, row.bytes);
        EXPECT_TRUE(picture::decode(bytes).empty());
    }
}

// Headers claiming huge pictures over a few bytes of data: refused before any
// pixel memory is taken (a 100000 x 100000 picture would need 40 GB, and
// 9000 x 9000 would be allocated if nothing checked it).
TEST(PictureHostile, SizeBombsAreRefused) {
    const auto bmp = [](std::uint32_t side) {
        Bytes b = {'B', 'M'};
        putLe32(b, 70);
        putLe32(b, 0);
        putLe32(b, 54);
        putLe32(b, 40);
        putLe32(b, side);  // width
        putLe32(b, side);  // height
        putLe16(b, 1);
        putLe16(b, 24);
        for (int i = 0; i < 6; ++i) putLe32(b, 0);
        b.resize(70, 0x55);
        return b;
    };

    Bytes jpeg = sample("sample.jpg");
    const std::size_t sof = find(jpeg, {0xFF, 0xC0});
    jpeg[sof + 5] = jpeg[sof + 7] = 0xFF;  // 65535 x 65535 (the most a JPEG can say)
    jpeg[sof + 6] = jpeg[sof + 8] = 0xFF;

    // 9000 x 9000: each side over the limit, still a plain 24-bit PCX.
    Bytes pcx = sample("sample24.pcx");
    pcx[8] = 9000 % 256;
    pcx[9] = 9000 / 256;
    pcx[10] = 9000 % 256;
    pcx[11] = 9000 / 256;
    pcx[66] = 9000 % 256;
    pcx[67] = 9000 / 256;

    // 6000 x 6000 is within the side limit but over the pixel count.
    Bytes pcxArea = pcx;
    pcxArea[8] = pcxArea[10] = pcxArea[66] = 6000 % 256;
    pcxArea[9] = pcxArea[11] = pcxArea[67] = 6000 / 256;

    // A 32-bit icon whose bitmap header claims a larger size.
    const auto ico = [](std::uint32_t side) {
        Bytes b = sample("sample.ico");
        const std::size_t dib = b[18] | (b[19] << 8);
        for (const std::size_t field : {dib + 4, dib + 8}) {
            for (int k = 0; k < 4; ++k) b[field + std::size_t(k)] = static_cast<std::uint8_t>((side * (field == dib + 8 ? 2 : 1)) >> (8 * k));
        }
        return b;
    };

    struct Row {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Row> rows = {
        {"bmp 100000 x 100000", bmp(100000)},
        {"bmp 9000 x 9000", bmp(9000)},
        {"jpeg 65535 x 65535", jpeg},
        {"gif screen 65535 x 65535", manyFrameGif(65535, 65535, 1)},
        {"gif frame 65535 x 65535 on a small screen", manyFrameGif(2, 2, 1, 65535, 65535)},
        {"pcx 9000 x 9000", pcx},
        {"pcx 6000 x 6000", pcxArea},
        {"icon 100000 x 100000", ico(100000)},
        {"icon 9000 x 9000", ico(9000)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(picture::decode(row.bytes).empty());
        EXPECT_TRUE(picture::iconImage(row.bytes).empty());
    }
}

// Frames reaching past the screen that are cleared or restored afterwards,
// their data ending after one pixel: gdk-pixbuf's loader wrote outside its
// canvas or painted memory it never filled, and Wine's GDI+ gave no frames.
// The pictures keep the declared screen, and what is restored or cleared on
// it is right.
TEST(PictureHostile, FramesPastTheScreenAreClearedAndRestoredSafely) {
    // manyFrameGif's frames paint their top-left pixel white. Each is a
    // control block (flags at +3), then the image descriptor (left at +9, top
    // at +11), 23 bytes in all.
    constexpr std::size_t kSecond = 13 + 6 + 19 + 23, kThird = kSecond + 23;
    constexpr std::uint8_t kClear = 2 << 2, kRestore = 3 << 2;
    const Rgba white{255, 255, 255, 255}, none{0, 0, 0, 0};
    struct Row {
        const char* name;
        void (*damage)(Bytes&);
        Rgba lastAtOneOne;  // the last frame's pixel (1, 1)
    };
    const Row rows[] = {
        {"restored, one pixel over the corner",
         [](Bytes& b) { b[kSecond + 3] = kRestore; b[kSecond + 9] = b[kSecond + 11] = 1; }, none},
        {"restored, wholly off the screen",
         [](Bytes& b) { b[kSecond + 3] = kRestore; b[kSecond + 9] = b[kSecond + 11] = 9; }, none},
        {"cleared, right of the screen", [](Bytes& b) { b[kSecond + 3] = kClear; b[kSecond + 9] = 5; }, none},
        {"restoring carried on to a frame whose control block is empty",
         [](Bytes& b) {
             b[kSecond + 3] = kRestore;
             b[kThird + 2] = 0;  // the walk then reads one more run of blocks, here empty
             b[kThird + 9] = b[kThird + 11] = 1;
         },
         white},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes gif = manyFrameGif(2, 2, 3, 2, 2);
        row.damage(gif);
        int complaints = 0;
        const auto frames = decodeCountingComplaints(gif, complaints);
        EXPECT_EQ(complaints, 0);
        ASSERT_EQ(frames.size(), 3u);
        expectWellFormed(frames);
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.image.width, 2);
            EXPECT_EQ(frame.image.height, 2);
        }
        EXPECT_EQ(pixel(frames[0].image, 0, 0), white);
        EXPECT_EQ(pixel(frames[2].image, 1, 1), row.lastAtOneOne);
    }
}

// GTK's loader takes a control block's empty first block as its data and
// reads one more run of blocks, and so does our walk. Here that run hides a
// frame of height 0 from a reader that stops at the empty block.
TEST(PictureHostile, FramesAreFoundAsTheLoaderFindsThem) {
    Bytes gif = manyFrameGif(2, 2, 1);
    gif.pop_back();  // the trailer
    gif.insert(gif.end(), {0x21, 0xF9, 0x00,  // control block, empty
                           0x01, 0x21, 0x00,  // the run of blocks read on
                           0x0F,              // a stray byte
                           0x2C, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 2, 0x4C, 0x01, 0x00,  // 1 x 0 at (0, 0)
                           0x00, 0x3B});
    int complaints = 0;
    EXPECT_TRUE(decodeCountingComplaints(gif, complaints).empty());
    EXPECT_EQ(complaints, 0);
}

TEST(PictureHostile, EndlessAnimationStopsAtTheFrameCap) {
    const auto frames = picture::decode(manyFrameGif(1, 1, 10000));
    ASSERT_EQ(frames.size(), std::size_t(picture::kMaxFrames));
    expectWellFormed(frames);
    EXPECT_EQ(pixel(frames.back().image, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(frames.back().delayMs, 20);  // the floor for very short delays
}

TEST(PictureHostile, LargeAnimationStopsAtTheMemoryBudget) {
    // Each 1024 x 1024 frame takes 4 MiB once composited.
    const auto frames = picture::decode(manyFrameGif(1024, 1024, 40));
    const std::size_t perFrame = 1024u * 1024u * 4u;
    EXPECT_EQ(frames.size(), picture::kMaxAnimationBytes / perFrame);
    expectWellFormed(frames);
}

// Random damage to every sample: whatever comes out is well formed.
TEST(PictureHostile, RandomDamageNeverBreaksTheDecoders) {
    std::mt19937 random(1234);
    for (const char* file : kSamples) {
        SCOPED_TRACE(file);
        const Bytes original = sample(file);
        for (int round = 0; round < 300; ++round) {
            Bytes bytes = original;
            const int hits = 1 + int(random() % 8);
            for (int i = 0; i < hits; ++i) {
                // Spare the signature so the damage reaches the decoder.
                const std::size_t at = 4 + random() % (bytes.size() - 4);
                bytes[at] = static_cast<std::uint8_t>(random());
            }
            if (random() % 4 == 0) bytes.resize(4 + random() % (bytes.size() - 4));
            const auto frames = picture::decode(bytes);
            expectWellFormed(frames);
            const auto icon = picture::iconImage(bytes);
            if (!icon.empty()) {
                EXPECT_EQ(icon.rgba.size(), std::size_t(icon.width) * std::size_t(icon.height) * 4);
            }
        }
    }
}

}  // namespace
