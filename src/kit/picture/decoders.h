// The decoders behind picture::decode, one per family of formats.
#pragma once

#include "kit/picture/picture.h"

#include <cstddef>
#include <optional>

namespace picture::detail {

using Bytes = std::span<const std::uint8_t>;

inline bool sizeAllowed(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// Little-endian reads; callers check the bounds first.
inline unsigned le16(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
inline std::uint32_t le32(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

// Whether a device-independent bitmap has a header of a known size and its
// uncompressed pixel rows (and, for an icon image, its mask rows) fit in the
// bytes: the loader would otherwise show a truncated file half drawn. dib
// starts at the bitmap header; pixelsAt is where the rows begin, or 0 for
// "right behind the header and palette".
bool dibComplete(Bytes dib, std::size_t available, std::size_t pixelsAt, bool icon);

std::optional<Image> decodeJpeg(Bytes bytes);
std::optional<Image> decodePcx(Bytes bytes);

// BMP, ICO and CUR through gdk-pixbuf's loader of that type (Linux) or
// GDI+ (Windows); JPEG through libjpeg (Linux) or GDI+ (Windows).
std::optional<Image> decodeStill(Bytes bytes, Format format);
// Our own on every platform (gif.cpp).
std::vector<Frame> decodeGif(Bytes bytes);
// Icon files may hold PNG images, which the icon loader does not read.
std::optional<Image> decodePngIconImage(Bytes bytes);

// ICO or CUR: the first image of the file, for picture boxes; and the image a
// tray icon takes (see picture::iconImage).
std::optional<Image> decodeIconFile(Bytes bytes);
std::optional<Image> decodeTrayIcon(Bytes bytes);

}  // namespace picture::detail
