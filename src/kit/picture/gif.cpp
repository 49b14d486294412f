// Walking a GIF's blocks before gdk-pixbuf sees it: the loader keeps every
// frame it parses and decodes each one at full size when it is composited, so
// frames past the budget are cut off here, and frames too large to decode are
// refused, before it runs.
#include "kit/picture/decoders.h"

#include <algorithm>

namespace picture::detail {
namespace {

// The pixel data a frame may decode, summed over all frames kept; each frame
// also composites into a screen-sized picture, counted by kMaxAnimationBytes.
constexpr long long kMaxDecodedPixels = kMaxPixels;

constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;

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

std::vector<std::uint8_t> trimGif(Bytes b, int& frameCount) {
    frameCount = 0;
    if (b.size() < 13) return {};
    const long long screenPixels = std::max<long long>(1, static_cast<long long>(le16(b, 6)) * le16(b, 8));
    const long long byBudget = static_cast<long long>(kMaxAnimationBytes) / (screenPixels * 4);
    const int maxFrames = static_cast<int>(std::clamp<long long>(byBudget, 1, kMaxFrames));

    long long decodedPixels = 0;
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
            at = at + 2 <= b.size() ? skipSubBlocks(b, at + 2) : 0;
            if (at == 0) return {};
        } else if (kind == kImage) {
            if (at + 11 > b.size()) return {};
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
        } else {
            ++at;  // stray byte between blocks; the loader skips these too
        }
    }
    if (frameCount == 0) return {};
    std::vector<std::uint8_t> trimmed(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
    trimmed.push_back(kTrailer);
    return trimmed;
}

}  // namespace picture::detail
