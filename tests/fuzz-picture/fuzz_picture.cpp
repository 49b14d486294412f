// Arbitrary bytes through every entry point of the picture decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <glib.h>

#include "kit/picture/picture.h"

// A loader complaining means it was handed something we should have refused.
// GLib's own fatal messages end in a breakpoint trap, which the fuzzer does
// not catch; an abort makes it keep the input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler(
        [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
            g_printerr("%s: %s\n", domain ? domain : "?", message);
            if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) std::abort();
        },
        nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    picture::sniff(bytes);
    for (const auto& frame : picture::decode(bytes)) {
        const auto& image = frame.image;
        if (image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) std::abort();
        if (!image.empty()) picture::maskTopLeft(image);
    }
    const auto icon = picture::iconImage(bytes);
    if (icon.rgba.size() != std::size_t(icon.width) * std::size_t(icon.height) * 4) std::abort();
    return 0;
}
