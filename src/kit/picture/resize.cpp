/*
 * Scales an RGBA image in two passes, across and then down, with filter weights worked out once
 * for each output column and row. Colours are multiplied by alpha into floats, stay unrounded
 * through both passes, and are divided by the new alpha only when the result is written as bytes.
 * Both passes read the same kind of weight list, so the filter is defined in one place.
 */
#include <algorithm>
#include <cmath>

#include "kit/picture/picture.h"

namespace picture {

namespace {

// One output pixel's share of the source pixels along one axis.
struct Taps {
    int first = 0;
    std::vector<float> weights;  // of source pixels first, first + 1, ...
};

// A triangle filter as wide as one output pixel when shrinking and as one
// source pixel when enlarging: linear interpolation up, area mean down.
std::vector<Taps> taps(int from, int to) {
    std::vector<Taps> all(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    // The reach never drops below one source pixel; when enlarging, a narrower one would leave
    // nothing to interpolate between.
    const double support = std::max(scale, 1.0);
    for (int i = 0; i < to; ++i) {
        // Pixel centres sit at half positions. Going from 4 pixels to 2, scale and support are 2
        // and output 0 is centred at 1.0, so source pixels 0 to 3 get weights 0.75, 0.75, 0.25 and
        // 0.
        const double centre = (i + 0.5) * scale;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(from - 1, static_cast<int>(std::ceil(centre + support)));
        Taps& t = all[static_cast<std::size_t>(i)];
        t.first = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double w = std::max(0.0, 1.0 - std::abs((s + 0.5 - centre) / support));
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        if (sum <= 0) {  // between pixels at an edge: the nearest one
            t.first = std::clamp(static_cast<int>(centre), 0, from - 1);
            t.weights.assign(1, 1.0f);
            continue;
        }
        // Dividing by the sum makes the weights add up to 1, so a flat colour keeps its value even
        // where the window is cut off at an edge. The example above becomes about 0.43, 0.43, 0.14
        // and 0.
        for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
    return all;
}

}  // namespace

Image resized(const Image& image, int width, int height) {
    // This also keeps a zero size away from the division in taps().
    if (image.empty() || width <= 0 || height <= 0) return {};
    if (width == image.width && height == image.height) return image;
    // Premultiplied, so colour is weighted by how opaque it is.
    const std::size_t w0 = static_cast<std::size_t>(image.width), h0 = static_cast<std::size_t>(image.height);
    std::vector<float> source(w0 * h0 * 4);
    for (std::size_t i = 0; i < w0 * h0; ++i) {
        const float a = image.rgba[i * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) source[i * 4 + c] = image.rgba[i * 4 + c] * a;
        source[i * 4 + 3] = image.rgba[i * 4 + 3];
    }
    // Across first, then down.
    const std::vector<Taps> across = taps(image.width, width), down = taps(image.height, height);
    const std::size_t w1 = static_cast<std::size_t>(width), h1 = static_cast<std::size_t>(height);
    // The intermediate image already has the new width but still the old height.
    std::vector<float> wide(w1 * h0 * 4, 0.0f);
    for (std::size_t y = 0; y < h0; ++y) {
        for (std::size_t x = 0; x < w1; ++x) {
            const Taps& t = across[x];
            float* out = &wide[(y * w1 + x) * 4];
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const float* in = &source[(y * w0 + static_cast<std::size_t>(t.first) + k) * 4];
                for (int c = 0; c < 4; ++c) out[c] += in[c] * t.weights[k];
            }
        }
    }
    Image result{width, height, std::vector<std::uint8_t>(w1 * h1 * 4)};
    for (std::size_t y = 0; y < h1; ++y) {
        const Taps& t = down[y];
        for (std::size_t x = 0; x < w1; ++x) {
            float sum[4] = {};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const float* in = &wide[((static_cast<std::size_t>(t.first) + k) * w1 + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += in[c] * t.weights[k];
            }
            std::uint8_t* out = &result.rgba[(y * w1 + x) * 4];
            const float a = std::clamp(sum[3], 0.0f, 255.0f);
            out[3] = static_cast<std::uint8_t>(std::lround(a));
            for (int c = 0; c < 3; ++c) {
                // Half opaque red and half fully transparent green sum to red 127.5, green 0 and
                // alpha 127.5; dividing by 0.5 gives back red 255. Zero alpha yields black instead
                // of a division by zero.
                const float straight = a > 0 ? sum[c] / (a / 255.0f) : 0.0f;
                out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 255.0f)));
            }
        }
    }
    return result;
}

}  // namespace picture
