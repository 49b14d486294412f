// Icon files: our own reading of the directory, so that we, not the loader,
// choose the image; the chosen one is handed to the icon loader as a one-image
// file, or to the PNG loader when it is a PNG.
#include "kit/picture/decoders.h"

#include <algorithm>
#include <iterator>

namespace picture::detail {
namespace {

constexpr std::size_t kFileHeader = 6, kEntryBytes = 16, kDibHeader = 40;

struct Entry {
    std::size_t at;  // of the directory entry
    int width, height;
    int bitsPerPixel;  // 0 when unknown
    std::size_t offset, size;
};

bool isPng(Bytes image) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return image.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), image.begin());
}

int bitsOf(Bytes b, std::size_t entryAt, std::size_t offset, std::size_t size) {
    if (isPng(b.subspan(offset, size))) return 32;
    // The bitmap header knows; the directory's own fields are often zero.
    if (size >= kDibHeader && le32(b, offset) >= kDibHeader) return static_cast<int>(le16(b, offset + 14));
    if (const int bits = static_cast<int>(le16(b, entryAt + 6)); bits > 0) return bits;
    int bits = 0;
    for (unsigned colours = b[entryAt + 2]; colours > 1; colours >>= 1) ++bits;
    return bits;
}

// The entries in file order; empty when this is no icon file or is cut off.
std::vector<Entry> directory(Bytes b) {
    std::vector<Entry> entries;
    if (b.size() < kFileHeader || le16(b, 0) != 0) return entries;
    const unsigned type = le16(b, 2), count = le16(b, 4);
    if ((type != 1 && type != 2) || kFileHeader + kEntryBytes * count > b.size()) return entries;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t at = kFileHeader + kEntryBytes * i;
        const std::size_t size = le32(b, at + 8), offset = le32(b, at + 12);
        // One image past the end means a cut-off file: none is trusted.
        if (size == 0 || offset > b.size() || size > b.size() - offset) return {};
        entries.push_back({.at = at,
                           .width = b[at] ? b[at] : 256,
                           .height = b[at + 1] ? b[at + 1] : 256,
                           .bitsPerPixel = bitsOf(b, at, offset, size),
                           .offset = offset,
                           .size = size});
    }
    return entries;
}

std::optional<Image> decodeEntry(Bytes b, const Entry& entry) {
    const auto image = b.subspan(entry.offset, entry.size);
    if (isPng(image)) return decodePngIconImage(image);
    if (!dibComplete(image, image.size(), 0, true)) return std::nullopt;
    // Header and entry as in the file, with a count of one and the image
    // right behind the entry.
    std::vector<std::uint8_t> single(b.begin(), b.begin() + kFileHeader);
    single[4] = 1;
    single[5] = 0;
    single.insert(single.end(), b.begin() + static_cast<std::ptrdiff_t>(entry.at),
                  b.begin() + static_cast<std::ptrdiff_t>(entry.at + 12));
    const std::uint32_t imageAt = kFileHeader + kEntryBytes;
    for (int shift = 0; shift < 32; shift += 8) single.push_back(static_cast<std::uint8_t>(imageAt >> shift));
    single.insert(single.end(), image.begin(), image.end());
    return decodeStill(single, le16(b, 2) == 2 ? Format::Cur : Format::Ico);
}

}  // namespace

std::optional<Image> decodeIconFile(Bytes bytes) {
    const auto entries = directory(bytes);
    if (entries.empty()) return std::nullopt;
    return decodeEntry(bytes, entries.front());
}

std::optional<Image> decodeTrayIcon(Bytes bytes) {
    const auto entries = directory(bytes);
    if (entries.empty()) return std::nullopt;
    const Entry* chosen = &entries.back();
    for (const Entry& e : entries) {
        if (e.width == 16 && e.height == 16 && e.bitsPerPixel >= 4) {
            chosen = &e;
            break;
        }
    }
    return decodeEntry(bytes, *chosen);
}

}  // namespace picture::detail
