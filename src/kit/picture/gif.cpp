// Walking a GIF's blocks before gdk-pixbuf sees it: the loader keeps every
// frame it parses and decodes each one at full size when it is composited, so
// frames past the budget are cut off here, and frames too large to decode are
// refused, before it runs.
//
// Its compositing also assumes every frame lies on the screen: a frame that
// reaches past it and is to be cleared or restored afterwards makes it write
// outside its canvas or paint memory it never filled. Which of those a frame
// asks for cannot be told from outside (a control block without data leaves
// the loader with whatever it read last), so the screen is grown to hold every
// frame instead, and the caller cuts the pictures back to the declared screen.
#include "kit/picture/decoders.h"

#include <algorithm>

namespace picture::detail {
namespace {

// The pixel data a frame may decode, summed over all frames kept; each frame
// also composites into a screen-sized picture, counted by kMaxAnimationBytes.
constexpr long long kMaxDecodedPixels = kMaxPixels;

constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9, kApplication = 0xFF;

std::size_t colourTableBytes(std::uint8_t flags) {
    return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u;
}

// Skips data sub-blocks (length byte, then that many bytes, until a zero
// length). Returns the position after the terminator, or 0 when they run off
// the end.
std::size_t skipSubBlocks(Bytes b, std::size_t at) {
    while (at < b.size()) {
        const std::size_t length = b[at++];
        if (length == 0) return at;
        at += length;
    }
    return 0;
}

}  // namespace

TrimmedGif trimGif(Bytes b) {
    TrimmedGif gif;
    int& frameCount = gif.frameCount;
    if (b.size() < 13) return {};
    gif.width = le16(b, 6);
    gif.height = le16(b, 8);
    const long long screenPixels = std::max<long long>(1, static_cast<long long>(gif.width) * gif.height);
    const long long byBudget = static_cast<long long>(kMaxAnimationBytes) / (screenPixels * 4);
    const int maxFrames = static_cast<int>(std::clamp<long long>(byBudget, 1, kMaxFrames));

    long long decodedPixels = 0;
    long canvasWidth = gif.width, canvasHeight = gif.height;
    std::size_t at = 13 + colourTableBytes(b[10]);
    std::size_t cut = 0;
    while (frameCount < maxFrames) {
        if (at >= b.size()) {
            // A file that ends between blocks only lacks its trailer.
            if (at > b.size()) return {};
            break;
        }
        const std::uint8_t kind = b[at];
        if (kind == kTrailer) break;
        if (kind == kExtension) {
            const std::size_t blocks = at + 2;
            const std::uint8_t label = blocks <= b.size() ? b[at + 1] : 0;
            at = blocks <= b.size() ? skipSubBlocks(b, blocks) : 0;
            // The loader reads the first block of these two whatever its
            // length, so an empty one does not end them: it goes on to the
            // next run of blocks. Walk as it does, or the frames seen here
            // are not the ones it decodes.
            if (at != 0 && (label == kGraphicControl || label == kApplication) && b[blocks] == 0) {
                at = skipSubBlocks(b, at);
            }
            if (at == 0) return {};
        } else if (kind == kImage) {
            if (at + 11 > b.size()) return {};
            const long left = le16(b, at + 1), top = le16(b, at + 3);
            const long width = le16(b, at + 5), height = le16(b, at + 7);
            // Empty frames are refused too: the loader would only complain about them.
            if (!sizeAllowed(width, height)) return {};
            decodedPixels += width * height;
            if (frameCount > 0 && decodedPixels > kMaxDecodedPixels) break;
            at += 10 + colourTableBytes(b[at + 9]);
            at = at + 1 < b.size() ? skipSubBlocks(b, at + 1) : 0;  // +1: the LZW code size
            if (at == 0) return {};
            ++frameCount;
            cut = at;
            canvasWidth = std::max(canvasWidth, left + width);
            canvasHeight = std::max(canvasHeight, top + height);
        } else {
            ++at;  // stray byte between blocks; the loader skips these too
        }
    }
    if (frameCount == 0) return {};
    // An empty screen is left for the loader to refuse.
    const bool grown = gif.width > 0 && gif.height > 0 && (canvasWidth > gif.width || canvasHeight > gif.height);
    if (grown && !sizeAllowed(canvasWidth, canvasHeight)) return {};
    gif.bytes.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
    gif.bytes.push_back(kTrailer);
    if (grown) {
        gif.bytes[6] = static_cast<std::uint8_t>(canvasWidth);
        gif.bytes[7] = static_cast<std::uint8_t>(canvasWidth >> 8);
        gif.bytes[8] = static_cast<std::uint8_t>(canvasHeight);
        gif.bytes[9] = static_cast<std::uint8_t>(canvasHeight >> 8);
    }
    return gif;
}

// Keeps the top-left width x height of a larger image.
void cutTo(Image& image, int width, int height) {
    if (image.width <= width && image.height <= height) return;
    width = std::min(width, image.width);
    height = std::min(height, image.height);
    const std::size_t row = static_cast<std::size_t>(width) * 4, stride = static_cast<std::size_t>(image.width) * 4;
    for (std::size_t y = 1; y < static_cast<std::size_t>(height); ++y) {
        std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride), row,
                    image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    image.rgba.resize(row * static_cast<std::size_t>(height));
    image.rgba.shrink_to_fit();
    image.width = width;
    image.height = height;
}

}  // namespace picture::detail
