// Looping GIFs written byte by byte, for tests that feed the picture code
// sizes and frame counts no drawing program would make.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gif_writer {

using Bytes = std::vector<std::uint8_t>;

struct Animation {
    unsigned screenWidth = 1, screenHeight = 1;
    int frames = 1;
    unsigned frameWidth = 1, frameHeight = 1;  // at the top-left of the screen
    std::uint8_t red = 255, green = 255, blue = 255;  // colour index 1, which every pixel has
    unsigned delay = 1;  // hundredths of a second between frames
    // Pixels the data of each frame covers, at most the frame's own.
    std::size_t coded = SIZE_MAX;
};

inline void putLe16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// LZW data (code size 2) for `pixels` pixels of colour index 1: a clear code
// before each pixel keeps every code 3 bits wide and the table empty.
inline Bytes lzwOfIndexOne(std::size_t pixels) {
    std::vector<int> codes;
    for (std::size_t i = 0; i < pixels; ++i) codes.insert(codes.end(), {4, 1});
    codes.push_back(5);
    Bytes packed;
    unsigned bits = 0, count = 0;
    for (int code : codes) {
        bits |= static_cast<unsigned>(code) << count;
        count += 3;
        while (count >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    Bytes blocks(1, 2);  // the code size
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                      packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

inline Bytes loopingGif(const Animation& a) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    putLe16(gif, a.screenWidth);
    putLe16(gif, a.screenHeight);
    gif.insert(gif.end(), {0x80, 0, 0});  // a global table of two colours
    gif.insert(gif.end(), {0, 0, 0, a.red, a.green, a.blue});
    gif.insert(gif.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    const Bytes data = lzwOfIndexOne(std::min<std::size_t>(a.coded, std::size_t{a.frameWidth} * a.frameHeight));
    for (int i = 0; i < a.frames; ++i) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0});
        putLe16(gif, a.delay);
        gif.insert(gif.end(), {0, 0});
        gif.push_back(0x2C);
        putLe16(gif, 0);
        putLe16(gif, 0);
        putLe16(gif, a.frameWidth);
        putLe16(gif, a.frameHeight);
        gif.push_back(0);
        gif.insert(gif.end(), data.begin(), data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

}  // namespace gif_writer
