// Turning bytes into pictures: format sniffing and decoders.
#pragma once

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

// One decoded frame, 8-bit RGBA, rows top to bottom, no padding.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool empty() const { return width == 0 || height == 0; }
};

struct Frame {
    Image image;
    int delayMs = 0;
};

// Every frame of the picture (one for still formats); empty when the bytes are
// no picture of the known kinds, are corrupt, or are too large.
std::vector<Frame> decode(std::span<const std::uint8_t> bytes);

}  // namespace picture
