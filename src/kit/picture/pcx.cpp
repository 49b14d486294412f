// PCX: a 128-byte header, then run-length coded scan lines, each holding
// every colour plane of one row in turn. Kinds read: 8-bit with the 256-colour
// palette at the end, 24-bit as three 8-bit planes, 1-bit black and white, and
// 16 colours as four 1-bit planes with the palette in the header.
#include "kit/picture/decoders.h"

#include <algorithm>
#include <array>

namespace picture::detail {
namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kPaletteBytes = 769;  // marker 0x0C and 256 RGB triples
constexpr std::uint8_t kPaletteMarker = 0x0C;

struct Header {
    int width, height, bitsPerPixel, planes;
    // Bytes one plane takes in a row. It may be more than the width needs; the extra bytes are
    // decoded with the row but not drawn.
    std::size_t bytesPerLine;
};

enum class Kind { Palette8, Rgb24, Mono, Planar16 };

std::optional<Kind> kindOf(const Header& h) {
    if (h.bitsPerPixel == 8 && h.planes == 1) return Kind::Palette8;
    if (h.bitsPerPixel == 8 && h.planes == 3) return Kind::Rgb24;
    if (h.bitsPerPixel == 1 && h.planes == 1) return Kind::Mono;
    if (h.bitsPerPixel == 1 && h.planes == 4) return Kind::Planar16;
    return std::nullopt;
}

// Unpacks the run-length stream; runs may carry on from one line to the next.
class RunReader {
public:
    explicit RunReader(Bytes data) : data_(data) {}

    // Fills the whole line or returns false when the data ends first. A run longer than the space
    // left stays in pending_ and value_ for the next call, so rows must be read in order, from the
    // top, with one reader.
    bool fill(std::vector<std::uint8_t>& line) {
        for (std::uint8_t& out : line) {
            while (pending_ == 0) {  // a run of length 0 is legal and yields nothing
                if (at_ >= data_.size()) return false;
                const std::uint8_t code = data_[at_++];
                // The top two bits mark a run and the low six give its length: 0xC5 0x20 yields
                // five bytes of 0x20. A single byte of 0xC0 or above therefore has to be stored as
                // a run of one, such as 0xC1 0xFF.
                if ((code & 0xC0) == 0xC0) {
                    if (at_ >= data_.size()) return false;
                    pending_ = code & 0x3F;
                    value_ = data_[at_++];
                } else {
                    pending_ = 1;
                    value_ = code;
                }
            }
            out = value_;
            --pending_;
        }
        return true;
    }

private:
    Bytes data_;
    std::size_t at_ = 0;
    unsigned pending_ = 0;
    std::uint8_t value_ = 0;
};

}  // namespace

std::optional<Image> decodePcx(Bytes bytes) {
    // Past this check the fixed header offsets read below are in range and at least one byte
    // follows the header.
    if (bytes.size() <= kHeaderBytes || bytes[0] != 0x0A || bytes[2] != 1) return std::nullopt;
    // Both corners are inclusive, so 0 to 319 is a width of 320.
    const long xMin = le16(bytes, 4), yMin = le16(bytes, 6), xMax = le16(bytes, 8), yMax = le16(bytes, 10);
    if (xMax < xMin || yMax < yMin || !sizeAllowed(xMax - xMin + 1, yMax - yMin + 1)) return std::nullopt;
    const Header h{.width = int(xMax - xMin + 1),
                   .height = int(yMax - yMin + 1),
                   .bitsPerPixel = bytes[3],
                   .planes = bytes[65],
                   .bytesPerLine = le16(bytes, 66)};
    const auto kind = kindOf(h);
    // Rounds up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. This keeps the line
    // indexes in the pixel loop inside each plane.
    if (!kind || h.bytesPerLine < (std::size_t(h.width) * h.bitsPerPixel + 7) / 8) return std::nullopt;

    std::array<std::uint8_t, 256 * 3> palette{};
    Bytes data = bytes.subspan(kHeaderBytes);
    if (*kind == Kind::Palette8) {
        if (bytes.size() < kHeaderBytes + kPaletteBytes) return std::nullopt;
        // The palette is located from the end of the file, so the marker must be exactly 769 bytes
        // before it.
        const std::size_t marker = bytes.size() - kPaletteBytes;
        if (bytes[marker] != kPaletteMarker) return std::nullopt;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(marker + 1), palette.size(), palette.begin());
        // Leaves the palette out, so that short pixel data fails in fill instead of running on
        // into the colours.
        data = bytes.subspan(kHeaderBytes, marker - kHeaderBytes);
    } else if (*kind == Kind::Planar16) {
        std::copy_n(bytes.begin() + 16, 48, palette.begin());
    } else if (*kind == Kind::Mono) {
        palette = {};
        // Index 0 stays black and index 1 becomes white.
        palette[3] = palette[4] = palette[5] = 255;
    }

    Image image{.width = h.width, .height = h.height, .rgba = {}};
    image.rgba.resize(std::size_t(h.width) * std::size_t(h.height) * 4);
    std::vector<std::uint8_t> line(h.bytesPerLine * std::size_t(h.planes));
    RunReader runs(data);
    const std::size_t bpl = h.bytesPerLine;
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < h.height; ++y) {
        if (!runs.fill(line)) return std::nullopt;
        for (int x = 0; x < h.width; ++x, out += 4) {
            const std::size_t byte = std::size_t(x) / 8;
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const int bit = 7 - x % 8;
            int index = 0;
            switch (*kind) {
                case Kind::Rgb24:
                    out[0] = line[std::size_t(x)];
                    out[1] = line[bpl + std::size_t(x)];
                    out[2] = line[2 * bpl + std::size_t(x)];
                    out[3] = 255;
                    // Goes on to the next pixel, still advancing out, and skips the palette lookup
                    // below.
                    continue;
                case Kind::Palette8: index = line[std::size_t(x)]; break;
                case Kind::Mono: index = (line[byte] >> bit) & 1; break;
                case Kind::Planar16:
                    // Plane p supplies bit p of the index: a pixel set in planes 0 and 2 gets 1 +
                    // 4 = 5, whose colour starts at palette byte 15.
                    for (int p = 0; p < 4; ++p) index |= ((line[std::size_t(p) * bpl + byte] >> bit) & 1) << p;
                    break;
            }
            out[0] = palette[std::size_t(index) * 3];
            out[1] = palette[std::size_t(index) * 3 + 1];
            out[2] = palette[std::size_t(index) * 3 + 2];
            out[3] = 255;
        }
    }
    return image;
}

}  // namespace picture::detail
