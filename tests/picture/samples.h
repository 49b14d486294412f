// Helpers shared by the picture tests: sample files, pixel access and a
// small GIF writer for pictures the generator script does not make.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gif_writer.h"
#include "kit/picture/picture.h"

namespace picture_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes sample(const std::string& name) {
    Bytes bytes = readFile(std::string(PICTURE_SAMPLES) + "/" + name);
    EXPECT_FALSE(bytes.empty()) << "missing sample " << name;
    return bytes;
}

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline Rgba pixel(const picture::Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgba.at((std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4);
    return {p[0], p[1], p[2], p[3]};
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Every frame has the size its rgba says, within the limits.
inline void expectWellFormed(const std::vector<picture::Frame>& frames) {
    for (const auto& f : frames) {
        ASSERT_GT(f.image.width, 0);
        ASSERT_GT(f.image.height, 0);
        ASSERT_LE(f.image.width, picture::kMaxSide);
        ASSERT_LE(f.image.height, picture::kMaxSide);
        ASSERT_EQ(f.image.rgba.size(), std::size_t(f.image.width) * std::size_t(f.image.height) * 4);
    }
}

inline void putLe16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putLe32(Bytes& out, std::uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

// A GIF of `frames` frames of one pixel each (colour index 1, white) at the
// top-left of a screen of the given size, 10 ms apart, looping for ever.
inline Bytes manyFrameGif(unsigned screenWidth, unsigned screenHeight, int frames,
                          unsigned frameWidth = 1, unsigned frameHeight = 1) {
    return gif_writer::loopingGif({.screenWidth = screenWidth, .screenHeight = screenHeight, .frames = frames,
                                   .frameWidth = frameWidth, .frameHeight = frameHeight, .coded = 1});
}

}  // namespace picture_test
