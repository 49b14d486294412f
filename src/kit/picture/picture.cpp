// Sniffing, dispatch to the decoders, and the button mask.
#include "kit/picture/picture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kit/picture/decoders.h"

namespace picture {
namespace {

// The size test comes first, so std::equal never reads past the end of a short or empty span.
bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// The bytes 0A 05 01 pass, while 0A 01 01 fail because 1 is not in the version list.
bool isPcx(std::span<const std::uint8_t> b) {
    constexpr std::array<std::uint8_t, 5> kVersions = {0, 2, 3, 4, 5};
    return b.size() >= 3 && b[0] == 0x0A && std::ranges::find(kVersions, b[1]) != kVersions.end() && b[2] == 1;
}

// A failed decoder and an image with a zero side both become an empty list, which is how decode()
// reports failure.
std::vector<Frame> still(std::optional<Image> image) {
    std::vector<Frame> frames;
    if (image && !image->empty()) frames.push_back({.image = std::move(*image), .delayMs = 0});
    return frames;
}

}  // namespace

// No input can match two of these signatures, so the order of the tests does not affect the
// result.
Format sniff(std::span<const std::uint8_t> b) {
    if (startsWith(b, {'B', 'M'})) return Format::Bmp;
    if (startsWith(b, {0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    if (startsWith(b, {0x00, 0x00, 0x01, 0x00})) return Format::Ico;
    if (startsWith(b, {0x00, 0x00, 0x02, 0x00})) return Format::Cur;
    if (startsWith(b, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(b, {'G', 'I', 'F', '8', '9', 'a'}))
        return Format::Gif;
    if (isPcx(b)) return Format::Pcx;
    return Format::None;
}

std::vector<Frame> decode(std::span<const std::uint8_t> bytes) {
    switch (sniff(bytes)) {
        case Format::Jpeg: return still(detail::decodeJpeg(bytes));
        case Format::Pcx: return still(detail::decodePcx(bytes));
        case Format::Bmp: return still(detail::decodeStill(bytes, Format::Bmp));
        case Format::Ico:
        case Format::Cur: return still(detail::decodeIconFile(bytes));
        // A GIF skips still(), since its decoder already returns a list of frames with their own
        // delays.
        case Format::Gif: return detail::decodeGif(bytes);
        case Format::None: break;
    }
    return {};
}

Image iconImage(std::span<const std::uint8_t> icoBytes) {
    const Format format = sniff(icoBytes);
    // Other formats stop here, so the tray decoder is only given ICO or CUR bytes.
    if (format != Format::Ico && format != Format::Cur) return {};
    return detail::decodeTrayIcon(icoBytes).value_or(Image{});
}

Image maskTopLeft(const Image& image) {
    Image masked = image;
    if (image.empty() || image.rgba.size() < 4) return masked;
    const std::array<std::uint8_t, 3> key = {image.rgba[0], image.rgba[1], image.rgba[2]};
    for (std::size_t i = 0; i + 3 < masked.rgba.size(); i += 4) {
        // With a top-left colour of 255,0,255, a pixel 255,0,255 at alpha 128 drops to alpha 0,
        // while 255,0,254 keeps its alpha. The colour bytes stay as they were.
        if (std::equal(key.begin(), key.end(), masked.rgba.begin() + static_cast<std::ptrdiff_t>(i)))
            masked.rgba[i + 3] = 0;
    }
    return masked;
}

}  // namespace picture
