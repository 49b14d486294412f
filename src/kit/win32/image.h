// Decoded pictures in the forms GDI draws: 32-bit DIB sections with
// premultiplied alpha, and icons.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "kit/picture/picture.h"
#include "kit/win32/owners.h"

namespace kit::win32 {

class Bitmap {
public:
    Bitmap() = default;
    // Empty when the image is, or when GDI has no room for it.
    explicit Bitmap(const picture::Image& image);
    // The image at the display scale `dpi`, resampled smoothly.
    Bitmap(const picture::Image& image, int dpi);

    bool empty() const { return !bitmap_; }
    SIZE size() const { return {width_, height_}; }
    // Blends it with its alpha onto `dc` with its top-left corner at (x, y).
    void draw(HDC dc, int x, int y) const;
    // Repeats it from the area's top-left corner over the whole area.
    void tile(HDC dc, const RECT& area) const;

private:
    BitmapHandle bitmap_;
    int width_ = 0, height_ = 0;
};

// Null when the image is empty.
IconHandle iconFromImage(const picture::Image& image);

// The frames of a built-in picture by resource name; empty when unknown.
std::vector<picture::Frame> builtinFrames(std::string_view name);

}  // namespace kit::win32
