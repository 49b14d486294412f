// Turning bytes into pictures: format sniffing and decoders.
// No toolkit here: only libjpeg and gdk-pixbuf (GDI+ on Windows), and our own
// GIF decoder, so it can be tested and fuzzed without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace picture {

enum class Format { None, Bmp, Jpeg, Ico, Cur, Gif, Pcx };

// By leading signature bytes only.
Format sniff(std::span<const std::uint8_t> bytes);

// Pictures larger than this are refused before any pixel is allocated.
inline constexpr int kMaxSide = 8192;
inline constexpr long kMaxPixels = 32L * 1024 * 1024;
// An animation stops being decoded at whichever of these comes first; the
// frames decoded so far are kept.
inline constexpr int kMaxFrames = 1000;
inline constexpr std::size_t kMaxAnimationBytes = 64u * 1024 * 1024;

// One decoded frame, 8-bit RGBA with straight (not premultiplied) alpha, rows
// top to bottom, no padding: rgba.size() == width * height * 4.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool empty() const { return width == 0 || height == 0; }
};

struct Frame {
    Image image;
    int delayMs = 0;  // how long this frame shows; 0 for a still picture
};

// Every frame of the picture: one for still formats (for an icon or cursor
// file, its first image); for a GIF each frame is the whole composited
// picture at that moment. Empty when the bytes are no picture of the known
// kinds, are corrupt or cut off, or are too large.
std::vector<Frame> decode(std::span<const std::uint8_t> bytes);

// The image a tray icon shows, from ICO (or CUR) bytes: the first 16-pixel
// image with at least 16 colours, else the last image. Empty on failure.
Image iconImage(std::span<const std::uint8_t> icoBytes);

// Every pixel of the top-left pixel's colour (alpha ignored) made fully
// transparent: how button pictures are drawn masked.
Image maskTopLeft(const Image& image);

// The image at another size, smoothly: each pixel a weighted mean of the
// pixels it covers (linear between pixels when enlarging, the area's mean
// when shrinking), weighted by alpha, so a transparent neighbour's colour
// never bleeds into an edge. Empty for an empty image or size.
Image resized(const Image& image, int width, int height);

}  // namespace picture
