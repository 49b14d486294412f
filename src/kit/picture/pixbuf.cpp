// BMP, ICO and CUR through gdk-pixbuf. Its loaders are not made for
// hostile input, so each gets only bytes whose signature we checked, through
// the loader of that one type, and sizes are refused before pixels exist.
#include "kit/picture/decoders.h"

#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace picture::detail {
namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

const char* loaderType(Format format) {
    switch (format) {
        case Format::Bmp: return "bmp";
        case Format::Ico:
        case Format::Cur: return "ico";
        default: return nullptr;
    }
}

void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer refused) {
    if (sizeAllowed(width, height)) return;
    *static_cast<bool*>(refused) = true;
    // A zero size tells the module to stop before it allocates.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// All bytes fed and the loader closed; null when the module failed or the
// size was refused.
Owned<GdkPixbufLoader> load(Bytes bytes, const char* type) {
    if (!type || bytes.empty()) return {};
    GError* raw = nullptr;
    Owned<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type, &raw));
    ErrorPtr error(raw);
    if (!loader) return {};
    bool refused = false;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &refused);

    raw = nullptr;
    // On failure write closes the loader itself.
    bool ok = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw);
    error.reset(raw);
    if (ok) {
        raw = nullptr;
        ok = gdk_pixbuf_loader_close(loader.get(), &raw);
        error.reset(raw);
    }
    // The handler points at a local: nothing may call it after this.
    g_signal_handlers_disconnect_by_data(loader.get(), &refused);
    if (!ok || refused) return {};
    return loader;
}

std::optional<Image> toImage(GdkPixbuf* pixbuf) {
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB)
        return std::nullopt;
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (!sizeAllowed(width, height) || (channels != 3 && channels != 4)) return std::nullopt;
    const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

    Image image{.width = width, .height = height, .rgba = {}};
    image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < height; ++y) {
        const guint8* in = pixels + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, in += channels, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = channels == 4 ? in[3] : 255;
        }
    }
    return image;
}

}  // namespace

std::optional<Image> decodeStill(Bytes bytes, Format format) {
    constexpr std::size_t kFileHeader = 14;
    if (format == Format::Bmp) {
        if (bytes.size() < kFileHeader + 16) return std::nullopt;
        const std::size_t pixelsAt = le32(bytes, 10);
        const Bytes dib = bytes.subspan(kFileHeader);
        if (pixelsAt <= kFileHeader || !dibComplete(dib, dib.size(), pixelsAt - kFileHeader, false))
            return std::nullopt;
    }
    auto loader = load(bytes, loaderType(format));
    if (!loader) return std::nullopt;
    return toImage(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

std::optional<Image> decodePngIconImage(Bytes bytes) {
    auto loader = load(bytes, "png");
    if (!loader) return std::nullopt;
    return toImage(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace picture::detail
