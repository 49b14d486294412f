// Consultation pictures meant to hurt: cut off, damaged, declaring huge
// sizes, or animating for ever. The window comes, the program keeps running
// in bounded memory, and only a sound picture is shown.
#include <cstdint>
#include <fstream>
#include <iterator>

#include "fault_fixture.h"
#include "gif_writer.h"
#include "windows/main_window.h"

namespace fault_test {
namespace {

using Bytes = std::string;

constexpr Rgb kPictureRed{200, 30, 40};  // every sample's every frame at (1, 1), and our animation
Bytes sample(const std::string& name) {
    std::ifstream in(std::string(LANQUE_PICTURE_SAMPLES) + "/" + name, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A missing
    // sample is reported and comes back empty.
    EXPECT_FALSE(bytes.empty()) << "missing sample " << name;
    return bytes;
}

// Low byte first, as the BMP and PCX fields need it: 9000 is 0x2328 and becomes 28 23. Bits above
// the sixteenth are dropped.
void putLe16(Bytes& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void putLe32(Bytes& out, std::uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

void setLe16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A looping GIF of `frames` frames in red on a screen of the given size; the
// pixel data covers at most `coded` pixels of each frame.
Bytes gif(unsigned screenWidth, unsigned screenHeight, int frames, unsigned frameWidth, unsigned frameHeight,
          std::size_t coded = SIZE_MAX) {
    const gif_writer::Bytes bytes = gif_writer::loopingGif(
        {.screenWidth = screenWidth, .screenHeight = screenHeight, .frames = frames, .frameWidth = frameWidth,
         .frameHeight = frameHeight, .red = static_cast<std::uint8_t>(kPictureRed.r),
         .green = static_cast<std::uint8_t>(kPictureRed.g), .blue = static_cast<std::uint8_t>(kPictureRed.b),
         .delay = 2, .coded = coded});
    return Bytes(bytes.begin(), bytes.end());
}

// Half of the file keeps the header, so the picture is recognised and fails for want of data.
Bytes cut(Bytes bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Gives the place of the FF byte, from which the callers count. In a JPEG frame header the
// precision is at +4, the height at +5 and +6, and the width at +7 and +8.
std::size_t findMarker(const Bytes& b, char second) {
    const std::size_t at = b.find(std::string{'\xFF', second});
    EXPECT_NE(at, Bytes::npos);
    return at == Bytes::npos ? 0 : at;
}

// A 14-byte file header and a 40-byte picture header, then 16 bytes of pixels: 70 in all, as the
// size field says. With a side of 100000 at 24 bits, one row alone would need 300000 bytes and the
// picture 30 GB.
Bytes bmpDeclaring(std::uint32_t side) {
    Bytes b = "BM";
    putLe32(b, 70);
    putLe32(b, 0);
    putLe32(b, 54);
    putLe32(b, 40);
    putLe32(b, side);
    putLe32(b, side);
    putLe16(b, 1);
    putLe16(b, 24);
    // Six empty fields of four bytes fill the picture header up to its 40 bytes.
    for (int i = 0; i < 6; ++i) putLe32(b, 0);
    b.resize(70, 0x55);
    return b;
}

// The bytes come from a function so that samples are read inside the running test, where a missing
// one is reported against its own row, and not while the rows are being listed.
struct PictureRow {
    std::string name;
    std::function<Bytes()> bytes;
    bool shown;
};

void PrintTo(const PictureRow& row, std::ostream* out) { *out << row.name; }

class PictureFaults : public FaultTest, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(PictureFaults, TheWindowComesAndOnlyASoundPictureShows) {
    const PictureRow& row = GetParam();
    stage.serveDocument(stage.fullDocument());
    // Pictures of all kinds are served under the same .gif path and type, so the sound JPEG, BMP,
    // ICO and PCX rows pass only if the kind is told from the bytes.
    server.serve("/kelpwing/counseling_style_52.gif", lanque::test::Reply{.body = row.bytes(), .contentType = "image/gif"});
    desktop::Process* portal = startStaged();
    const Geometry w = waitPortal(*portal);
    ASSERT_NE(w.id, 0);
    // Not waited for: by the time the window has come, the picture must already have been asked
    // for.
    EXPECT_TRUE(serverSaw("/kelpwing/counseling_style_52.gif"));

    const auto boxState = [&] {
        const kit::Rect box = portal_test::mainControl(windows::main_controls::kChatPicture);
        // Takes a new screenshot on each call, because settle needs the present state and not the
        // first one. The point is one pixel in from the box's corner.
        const Rgb c = desktop::Screenshot().pixel(w.x + box.left + 1, w.y + box.top + 1);
        // A margin of 25 allows for lossy JPEG colours: red from 175 to 225, green from 5 to 55
        // and blue from 15 to 65 count as the picture.
        const bool red = std::abs(c.r - kPictureRed.r) <= 25 && std::abs(c.g - kPictureRed.g) <= 25 &&
                         std::abs(c.b - kPictureRed.b) <= 25;
        return std::string(red ? "S" : "E");
    };
    const std::string expected = row.shown ? "S" : "E";
    EXPECT_EQ(settle(boxState, expected), expected) << "S: the picture box shows the picture, E: it is empty";
    EXPECT_TRUE(waitServerSaw("/pages/home")) << "the start-up stopped at the picture";

    const long peak = statusKiB(portal->pid(), "VmHWM");
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryBoundKiB) << "peak resident memory in KiB";
    expectHealthy(*portal, w);
}

std::vector<PictureRow> pictureRows() {
    return {
        // Sound pictures of each kind: the box can tell shown from empty.
        {"sound_jpeg", [] { return sample("sample.jpg"); }, true},
        {"sound_gif", [] { return sample("sample.gif"); }, true},
        {"sound_bmp", [] { return sample("sample.bmp"); }, true},
        {"sound_ico", [] { return sample("sample.ico"); }, true},
        {"sound_pcx", [] { return sample("sample24.pcx"); }, true},

        {"truncated_jpeg", [] { return cut(sample("sample.jpg")); }, false},
        {"truncated_gif", [] { return cut(sample("sample.gif")); }, false},
        {"truncated_bmp", [] { return cut(sample("sample.bmp")); }, false},
        {"truncated_ico", [] { return cut(sample("sample.ico")); }, false},
        {"truncated_pcx", [] { return cut(sample("sample24.pcx")); }, false},

        {"corrupt_jpeg_precision",
         [] {
             Bytes b = sample("sample.jpg");
             // Baseline JPEG has 8 bits per sample, so a precision of 7 cannot be decoded.
             b[findMarker(b, '\xC0') + 4] = 7;
             return b;
         },
         false},
        {"corrupt_gif_without_colour_tables",
         [] {
             Bytes b = sample("sample.gif");
             // The top bit of this byte says that a global colour table follows. With it cleared,
             // the table's bytes are taken for picture blocks.
             b[10] = static_cast<char>(b[10] & 0x7F);
             return b;
         },
         false},
        {"corrupt_bmp_bit_depth",
         [] {
             Bytes b = sample("sample.bmp");
             b[28] = 7;
             return b;
         },
         false},
        {"corrupt_ico_offset",
         [] {
             Bytes b = sample("sample.ico");
             // The low half of the first picture's offset, which now points at byte 65535 or
             // beyond.
             b[18] = b[19] = '\xFF';
             return b;
         },
         false},
        {"corrupt_pcx_planes",
         [] {
             Bytes b = sample("sample24.pcx");
             b[65] = 2;
             return b;
         },
         false},

        // Decompression bombs: a few bytes declaring pictures of gigabytes.
        {"bomb_jpeg_65535_square",
         [] {
             Bytes b = sample("sample.jpg");
             const std::size_t sof = findMarker(b, '\xC0');
             // Height and width become 65535 each, over four thousand million pixels, while the
             // file keeps its size.
             for (std::size_t i : {sof + 5, sof + 6, sof + 7, sof + 8}) b[i] = '\xFF';
             return b;
         },
         false},
        {"bomb_gif_screen_65535_square", [] { return gif(65535, 65535, 1, 1, 1); }, false},
        {"bomb_gif_frame_65535_square", [] { return gif(2, 2, 1, 65535, 65535, 4); }, false},
        {"bomb_bmp_100000_square", [] { return bmpDeclaring(100000); }, false},
        {"bomb_pcx_9000_square",
         [] {
             Bytes b = sample("sample24.pcx");
             // The right edge, the bottom edge and the bytes per line. Three planes of 9000 bytes
             // on some 9000 lines come to about 243 million bytes.
             for (std::size_t at : {8u, 10u, 66u}) setLe16(b, at, 9000);
             return b;
         },
         false},

        // Ten thousand frames: the first ones play, the program goes on.
        {"gif_of_ten_thousand_frames", [] { return gif(83, 30, 10000, 8, 8); }, true},
    };
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureFaults, ::testing::ValuesIn(pictureRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace fault_test
