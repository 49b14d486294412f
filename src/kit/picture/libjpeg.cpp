// JPEG through libjpeg directly. Errors leave libjpeg by longjmp back into
// runJpeg, whose frame holds nothing that needs a destructor; everything with
// one lives in the caller.
#include "kit/picture/decoders.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace picture::detail {
namespace {

// Progressive files can ask for an unbounded number of scans over one
// picture; real ones use about ten.
constexpr long kMaxScans = 500;
// libjpeg's own working memory; a progressive picture of the largest allowed
// size keeps about 200 MB of coefficients.
constexpr long kMaxWorkingMemory = 384L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->escape, 1);
}

// Warnings about missing data mean a truncated file: refuse it rather than
// show a half-grey picture. Other warnings (stray bytes between markers and
// the like) are common in working files and are let through.
void onMessage(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        onError(info);
}

void onProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) onError(info);
}

struct Work {
    Bytes bytes;
    Image image;
    std::vector<std::uint8_t> row;  // one decoded row in the output colour space
};

// Fills work.image, or returns false. Only C objects live in this frame.
bool runJpeg(Work& work) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.base.output_message = [](j_common_ptr) {};
    progress.progress_monitor = onProgress;

    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxWorkingMemory;
    info.progress = &progress;
    jpeg_mem_src(&info, work.bytes.data(), static_cast<unsigned long>(work.bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !sizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);

    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    work.image.width = width;
    work.image.height = height;
    work.image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    work.row.resize(std::size_t(width) * 4);
    const bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        std::uint8_t* out = work.image.rgba.data() + std::size_t(info.output_scanline) * std::size_t(width) * 4;
        JSAMPROW target = cmyk ? work.row.data() : out;
        if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
        if (!cmyk) continue;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &work.row[std::size_t(x) * 4];
            // Adobe writes CMYK inverted; then the stored values are already
            // "how much light", otherwise invert them first.
            const int c = inverted ? p[0] : 255 - p[0], m = inverted ? p[1] : 255 - p[1];
            const int y = inverted ? p[2] : 255 - p[2], k = inverted ? p[3] : 255 - p[3];
            out[x * 4 + 0] = static_cast<std::uint8_t>(c * k / 255);
            out[x * 4 + 1] = static_cast<std::uint8_t>(m * k / 255);
            out[x * 4 + 2] = static_cast<std::uint8_t>(y * k / 255);
            out[x * 4 + 3] = 255;
        }
    }
    // Every row is in; a missing end marker after them costs nothing, so the
    // rest of the file is not read.
    const bool complete = info.output_scanline == info.output_height;
    jpeg_destroy_decompress(&info);
    return complete;
}

}  // namespace

std::optional<Image> decodeJpeg(Bytes bytes) {
    Work work{.bytes = bytes, .image = {}, .row = {}};
    if (!runJpeg(work)) return std::nullopt;
    return std::move(work.image);
}

}  // namespace picture::detail
