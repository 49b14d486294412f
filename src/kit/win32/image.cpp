#include "kit/win32/image.h"

#include <cstring>

#include "kit/win32/rules.h"
#include "resources/resources.h"

namespace kit::win32 {

namespace {

// A top-down 32-bit DIB section with the image's pixels as BGRA, its colour
// multiplied by alpha (as AlphaBlend and icons want them) or not.
BitmapHandle dibSection(const picture::Image& image, bool premultiply) {
    if (image.empty()) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    BitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        const unsigned a = p[3];
        const auto scale = [&](unsigned c) { return premultiply ? static_cast<std::uint8_t>((c * a + 127) / 255) : c; };
        out[i * 4 + 0] = static_cast<std::uint8_t>(scale(p[2]));
        out[i * 4 + 1] = static_cast<std::uint8_t>(scale(p[1]));
        out[i * 4 + 2] = static_cast<std::uint8_t>(scale(p[0]));
        out[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    return bitmap;
}

}  // namespace

Bitmap::Bitmap(const picture::Image& image) : bitmap_(dibSection(image, true)) {
    if (bitmap_) {
        width_ = image.width;
        height_ = image.height;
    }
}

Bitmap::Bitmap(const picture::Image& image, int dpi)
    : Bitmap(dpi == kDesignDpi ? image
                               : picture::resized(image, scaled(image.width, dpi), scaled(image.height, dpi))) {}

void Bitmap::draw(HDC dc, int x, int y) const {
    if (!bitmap_) return;
    MemoryDcHandle memory(CreateCompatibleDC(dc));
    if (!memory) return;
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap_.get());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width_, height_, memory.get(), 0, 0, width_, height_, blend);
    SelectObject(memory.get(), previous);
}

void Bitmap::tile(HDC dc, const RECT& area) const {
    if (!bitmap_) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    for (int y = area.top; y < area.bottom; y += height_) {
        for (int x = area.left; x < area.right; x += width_) draw(dc, x, y);
    }
    RestoreDC(dc, saved);
}

IconHandle iconFromImage(const picture::Image& image) {
    BitmapHandle colour = dibSection(image, false);
    if (!colour) return {};
    // The mask stands in where alpha is ignored: set (transparent) where the
    // picture is mostly see-through.
    const int stride = ((image.width + 15) / 16) * 2;
    std::vector<std::uint8_t> maskBits(std::size_t(stride) * std::size_t(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.rgba[(std::size_t(y) * image.width + x) * 4 + 3] < 128) {
                maskBits[std::size_t(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    BitmapHandle mask(CreateBitmap(image.width, image.height, 1, 1, maskBits.data()));
    if (!mask) return {};
    ICONINFO info{.fIcon = TRUE, .xHotspot = 0, .yHotspot = 0, .hbmMask = mask.get(), .hbmColor = colour.get()};
    // The icon has copies of both bitmaps; ours go with their owners.
    return IconHandle(CreateIconIndirect(&info));
}

std::vector<picture::Frame> builtinFrames(std::string_view name) {
    if (name.empty()) return {};
    return picture::decode(resources::builtin(name));
}

}  // namespace kit::win32
