// The system's code page 936 tables, one character at a time, so that bytes
// the tables refuse are mended exactly as on Linux.
#include "base/text.h"

#include <windows.h>

#include <cstdint>

namespace base {
namespace {

constexpr UINT kCodePage = 936;
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at the start of `rest` and its length in bytes; a length of
// 0 when the bytes there are no valid UTF-8 (overlong forms and surrogates
// included).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view rest) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t c, minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return {0, 0};
    }
    if (rest.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, length};
}

bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// One code page character (one or two bytes) as a code point, or the
// replacement when the table has none for it.
char32_t fromCodePage(std::string_view character) {
    wchar_t wide[2];
    const int got = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, character.data(),
                                        static_cast<int>(character.size()), wide, 2);
    // The system's table sends the pairs that code page 936 leaves unassigned
    // into the private use area; they are unknown characters all the same.
    const bool privateUse = got == 1 && wide[0] >= 0xE000 && wide[0] <= 0xF8FF;
    return got == 1 && !privateUse ? static_cast<char32_t>(wide[0]) : kReplacement;
}

}  // namespace

std::string cp936ToUtf8(std::string_view cp936) {
    std::string out;
    out.reserve(cp936.size() + cp936.size() / 2);
    for (std::size_t at = 0; at < cp936.size();) {
        const auto lead = static_cast<unsigned char>(cp936[at]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++at;
            continue;
        }
        // An unassigned pair is one unknown character; a lead byte without a
        // usable second byte is one unknown character on its own.
        const bool pair = isLeadByte(lead) && at + 1 < cp936.size() &&
                          isTrailByte(static_cast<unsigned char>(cp936[at + 1]));
        const std::size_t length = pair ? 2 : 1;
        appendUtf8(out, fromCodePage(cp936.substr(at, length)));
        at += length;
    }
    return out;
}

std::string utf8ToCp936(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [c, length] = decodeUtf8(utf8.substr(at));
        if (length == 0) {  // each byte of broken UTF-8 is one '?'
            out += '?';
            ++at;
            continue;
        }
        at += length;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        wchar_t wide[2];
        int wideLength = 1;
        if (c >= 0x10000) {
            wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            wideLength = 2;
        } else {
            wide[0] = static_cast<wchar_t>(c);
        }
        // A character without a CP936 form is one '?', never a look-alike.
        char bytes[4];
        BOOL usedDefault = FALSE;
        const int got = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, bytes,
                                            sizeof bytes, nullptr, &usedDefault);
        if (got <= 0 || usedDefault) {
            out += '?';
        } else {
            out.append(bytes, static_cast<std::size_t>(got));
        }
    }
    return out;
}

}  // namespace base
