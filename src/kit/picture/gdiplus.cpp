// BMP, ICO, CUR, JPEG and PNG icon images through GDI+. Like the Linux
// loaders, it gets only bytes whose signature and size we checked: GDI+
// decodes the whole picture as soon as it is opened, so a size bomb has to
// be refused before then, from the file's own header.
#include "kit/picture/decoders.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <utility>
#include <bit>
#include <memory>

namespace picture::detail {
namespace {

namespace gp = Gdiplus::DllExports;

// Started once for the whole run; the system releases it when the process ends.
bool gdiplusReady() {
    static const bool ready = [] {
        ULONG_PTR token = 0;
        const Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return ready;
}

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
struct ImageDispose {
    void operator()(Gdiplus::GpBitmap* bitmap) const { gp::GdipDisposeImage(bitmap); }
};
using Bitmap = std::unique_ptr<Gdiplus::GpBitmap, ImageDispose>;

Bitmap open(Bytes bytes) {
    if (bytes.empty() || !gdiplusReady()) return {};
    const std::unique_ptr<IStream, StreamRelease> stream(
        SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) return {};
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromStream(stream.get(), &bitmap) != Gdiplus::Ok) return {};
    return Bitmap(bitmap);
}

// The active frame as straight RGBA.
std::optional<Image> toImage(Gdiplus::GpBitmap* bitmap) {
    UINT width = 0, height = 0;
    if (gp::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
        gp::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok || !sizeAllowed(width, height))
        return std::nullopt;
    Image image{.width = static_cast<int>(width), .height = static_cast<int>(height), .rgba = {}};
    image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    // GDI+ writes the rows straight into our buffer, as BGRA.
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(width * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = image.rgba.data();
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (gp::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                               PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return std::nullopt;
    gp::GdipBitmapUnlockBits(bitmap, &data);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    return image;
}

// Big-endian reads for JPEG and PNG headers; callers check the bounds.
unsigned be16(Bytes b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t be32(Bytes b, std::size_t at) { return (std::uint32_t(be16(b, at)) << 16) | be16(b, at + 2); }

// What libjpeg refuses on Linux before or while it decodes, checked here
// because GDI+ would show such files anyway, half grey or garbled: a frame
// that is not 8-bit, too large or of no size, Huffman coding without tables,
// and a file cut off before its end marker.
bool jpegAcceptable(Bytes b) {
    bool haveFrame = false, haveTables = false, arithmetic = false;
    std::size_t at = 2;
    for (;;) {
        if (at + 4 > b.size() || b[at] != 0xFF) return false;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = be16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size()) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (haveFrame || length < 8 || b[at + 4] != 8 || !sizeAllowed(be16(b, at + 7), be16(b, at + 5)))
                return false;
            haveFrame = true;
            arithmetic = marker >= 0xC9;
        }
        if (marker == 0xC4) haveTables = true;
        if (marker == 0xDA) break;  // start of scan: entropy-coded data follows
        at += 2 + length;
    }
    if (!haveFrame || (!arithmetic && !haveTables)) return false;
    // The end marker after the data; stray bytes behind it are common and harmless.
    for (std::size_t i = b.size() - 1; i > at; --i) {
        if (b[i] == 0xD9 && b[i - 1] == 0xFF) return true;
    }
    return false;
}

// The size a bitmap header claims, checked like any other.
bool dibSizeAllowed(Bytes dib, bool icon) {
    if (dib.size() < 12) return false;
    long width, height;
    if (le32(dib, 0) == 12) {
        width = le16(dib, 4);
        height = static_cast<std::int16_t>(le16(dib, 6));
    } else {
        if (dib.size() < 16) return false;
        width = static_cast<std::int32_t>(le32(dib, 4));
        height = static_cast<std::int32_t>(le32(dib, 8));
    }
    if (height < 0) height = -height;
    if (icon) height /= 2;
    return sizeAllowed(width, height);
}

bool pngSizeAllowed(Bytes png) {
    return png.size() >= 24 && sizeAllowed(be32(png, 16), be32(png, 20));
}

// GDI+ leaves out the alpha of 32-bit bitmaps; where the header has an
// alpha mask, it is taken from the rows as gdk-pixbuf takes it on Linux.
// dibComplete has checked that the rows are there.
void applyBitmapAlpha(Bytes dib, std::size_t pixelsAt, Image& image) {
    if (dib.size() < 56 || le32(dib, 0) < 56 || le16(dib, 14) != 32 || le32(dib, 16) != 3) return;
    const std::uint32_t mask = le32(dib, 52);
    if (mask == 0) return;
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    const bool bottomUp = static_cast<std::int32_t>(le32(dib, 8)) > 0;
    const std::size_t stride = std::size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        const std::size_t row = pixelsAt + stride * std::size_t(bottomUp ? image.height - 1 - y : y);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t alpha = (le32(dib, row + std::size_t(x) * 4) & mask) >> shift;
            image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + 3] =
                static_cast<std::uint8_t>(alpha * 255 / maximum);
        }
    }
}

std::optional<Image> decodeOne(Bytes bytes) {
    const Bitmap bitmap = open(bytes);
    if (!bitmap) return std::nullopt;
    return toImage(bitmap.get());
}

}  // namespace

std::optional<Image> decodeJpeg(Bytes bytes) {
    if (!jpegAcceptable(bytes)) return std::nullopt;
    return decodeOne(bytes);
}

std::optional<Image> decodeStill(Bytes bytes, Format format) {
    constexpr std::size_t kFileHeader = 14, kIconHeader = 6 + 16;
    if (format == Format::Bmp) {
        if (bytes.size() < kFileHeader + 16) return std::nullopt;
        const std::size_t pixelsAt = le32(bytes, 10);
        const Bytes dib = bytes.subspan(kFileHeader);
        if (pixelsAt <= kFileHeader || !dibComplete(dib, dib.size(), pixelsAt - kFileHeader, false) ||
            !dibSizeAllowed(dib, false))
            return std::nullopt;
        auto image = decodeOne(bytes);
        if (image) applyBitmapAlpha(dib, pixelsAt - kFileHeader, *image);
        return image;
    }
    // A one-image icon or cursor file (see icon.cpp). GDI+ reads icons only,
    // so a cursor is handed over as an icon: the same bitmap, the hot spot's
    // fields made plane and bit counts again.
    if (bytes.size() < kIconHeader + 16 || !dibSizeAllowed(bytes.subspan(kIconHeader), true)) return std::nullopt;
    std::vector<std::uint8_t> icon(bytes.begin(), bytes.end());
    if (format == Format::Cur) {
        icon[2] = 1;
        icon[6 + 4] = 1;
        icon[6 + 5] = 0;
        icon[6 + 6] = static_cast<std::uint8_t>(le16(bytes, kIconHeader + 14));
        icon[6 + 7] = 0;
    }
    return decodeOne(icon);
}

std::optional<Image> decodePngIconImage(Bytes bytes) {
    if (!pngSizeAllowed(bytes)) return std::nullopt;
    return decodeOne(bytes);
}

}  // namespace picture::detail
