// What a paste hands a page of the clipboard's bytes. Pure rules, shared
// with the kit's tests.
#pragma once

#include <glib.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit::gtk::paste {

// A screenshot of a large screen is a few MiB; a page is handed no more.
inline constexpr std::size_t kPictureMax = 16 * 1024 * 1024;
inline constexpr std::size_t kTextMax = 4 * 1024 * 1024;

// Only a PNG within the limit, told by its signature, not by the type its
// owner named: the page gets it as image/png.
inline bool handedPicture(std::string_view bytes) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    constexpr std::size_t kSignatureLength = sizeof kSignature - 1;
    return bytes.size() > kSignatureLength && bytes.size() <= kPictureMax &&
           std::memcmp(bytes.data(), kSignature, kSignatureLength) == 0;
}

// Clipboard HTML, and text offered only as text/plain, is UTF-8, or UTF-16
// behind a byte-order mark (some browsers offer HTML so); other bytes are
// made valid UTF-8. Nothing when it is empty or over the limit, or not
// UTF-16 after all.
inline std::optional<std::string> handedText(std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);  // a C string's end
    if (bytes.empty() || bytes.size() > kTextMax) return std::nullopt;
    struct Free {
        void operator()(gchar* p) const { g_free(p); }
    };
    const bool little = bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe';
    const bool big = bytes.size() >= 2 && bytes[0] == '\xfe' && bytes[1] == '\xff';
    if (little || big) {
        std::unique_ptr<gchar, Free> text(g_convert(bytes.data() + 2, static_cast<gssize>(bytes.size() - 2), "UTF-8",
                                                    little ? "UTF-16LE" : "UTF-16BE", nullptr, nullptr, nullptr));
        if (!text) return std::nullopt;
        return std::string(text.get());
    }
    std::unique_ptr<gchar, Free> valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return std::string(valid.get());
}

}  // namespace kit::gtk::paste
