// How much of a device-independent bitmap is there, checked before any
// loader sees it.
#include "kit/picture/decoders.h"

#include <algorithm>
#include <iterator>

namespace picture::detail {

bool dibComplete(Bytes dib, std::size_t available, std::size_t pixelsAt, bool icon) {
    if (dib.size() < 16) return false;
    // The loader reads the whole header into memory before it looks at it.
    const std::size_t headerBytes = le32(dib, 0);
    constexpr std::size_t kKnownHeaders[] = {12, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(kKnownHeaders), std::end(kKnownHeaders), headerBytes) == std::end(kKnownHeaders) ||
        headerBytes > dib.size() || pixelsAt > available)
        return false;
    long width, height;
    unsigned bits, compression = 0;
    std::size_t paletteEntries = 0, entryBytes = 4, masks = 0;
    if (headerBytes == 12) {
        width = le16(dib, 4);
        height = static_cast<std::int16_t>(le16(dib, 6));
        bits = le16(dib, 10);
        entryBytes = 3;
    } else {
        if (headerBytes < 40 || dib.size() < 40) return false;
        width = static_cast<std::int32_t>(le32(dib, 4));
        height = static_cast<std::int32_t>(le32(dib, 8));
        bits = le16(dib, 14);
        compression = le32(dib, 16);
        paletteEntries = le32(dib, 32);
        if (headerBytes == 40 && compression == 3) masks = 12;
    }
    // The loader sizes its colour map from the header's count before it
    // looks at anything else, whatever the compression: a count of four
    // billion is a four-gigabyte allocation.
    if (paletteEntries > 256 || headerBytes + masks + paletteEntries * entryBytes > available) return false;
    if (height < 0) height = -height;
    if (icon) height /= 2;
    // Compressed rows have no size to check; sizes out of bounds are refused
    // by the loader's size check.
    if ((compression != 0 && compression != 3) || !sizeAllowed(width, height) || bits == 0 || bits > 32) return true;
    if (bits <= 8 && paletteEntries == 0) paletteEntries = std::size_t(1) << bits;
    if (bits > 8) paletteEntries = 0;
    const std::size_t rowBytes = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::size_t maskBytes = icon ? (std::size_t(width) + 31) / 32 * 4 * std::size_t(height) : 0;
    const std::size_t start = pixelsAt ? pixelsAt : headerBytes + masks + paletteEntries * entryBytes;
    return start <= available && rowBytes * std::size_t(height) + maskBytes <= available - start;
}

}  // namespace picture::detail
