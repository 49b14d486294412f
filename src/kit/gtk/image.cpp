/*
 * Copies decoded RGBA pictures into cairo surfaces and GDK pixbufs, and decodes built-in resources
 * into frames. Both converters first check that the buffer holds four bytes for each pixel, and
 * give null if it is short or the target cannot be made.
 */
#include "kit/gtk/image.h"

#include <cstdint>
#include <cstring>

#include "resources/resources.h"

namespace kit::gtk {

SurfacePtr surfaceFromImage(const picture::Image& image) {
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.empty() || image.rgba.size() < pixels * 4) return nullptr;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const std::uint8_t* in = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
        // Source rows are packed, but surface rows start `stride` bytes apart.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x, in += 4) {
            const std::uint32_t a = in[3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

GObjectPtr<GdkPixbuf> pixbufFromImage(const picture::Image& image) {
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.empty() || image.rgba.size() < pixels * 4) return {};
    auto pixbuf = GObjectPtr<GdkPixbuf>::take(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height));
    if (!pixbuf) return {};
    guchar* data = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const auto rowBytes = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        // Pixbufs take straight-alpha RGBA bytes as they are, so whole rows are copied; only the
        // row spacing may differ.
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride, image.rgba.data() + y * rowBytes, rowBytes);
    }
    return pixbuf;
}

std::vector<picture::Frame> builtinFrames(std::string_view name) {
    if (name.empty()) return {};
    return picture::decode(resources::builtin(name));
}

}  // namespace kit::gtk
