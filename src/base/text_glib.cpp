#include "base/text.h"

#include <glib.h>

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace base {
namespace {

struct ConverterCloser {
    void operator()(GIConv converter) const { g_iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<GIConv>, ConverterCloser>;

// GB18030 and GBK are supersets of code page 936; take them only when iconv
// lacks the exact table.
constexpr std::initializer_list<const char*> kCodePageNames = {"CP936", "GBK", "GB18030"};

Converter openConverter(bool toCodePage) {
    for (const char* name : kCodePageNames) {
        GIConv converter = toCodePage ? g_iconv_open(name, "UTF-8") : g_iconv_open("UTF-8", name);
        if (converter != reinterpret_cast<GIConv>(-1)) return Converter(converter);
    }
    return {};
}

// How to get past bytes iconv refuses: writes a replacement, returns how many
// input bytes it stands for (at least one).
using Mend = std::size_t (*)(std::string_view rest, std::string& out);

std::string convert(std::string_view input, bool toCodePage, Mend mend) {
    std::string out;
    if (input.empty()) return out;
    const Converter converter = openConverter(toCodePage);
    out.reserve(input.size() + input.size() / 2);
    gchar* in = const_cast<gchar*>(input.data());
    gsize inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        gchar* next = buffer;
        gsize outLeft = sizeof buffer;
        const gsize result = converter ? g_iconv(converter.get(), &in, &inLeft, &next, &outLeft) : static_cast<gsize>(-1);
        const int error = converter ? errno : EILSEQ;
        out.append(buffer, next - buffer);
        if (result != static_cast<gsize>(-1) || error == E2BIG) continue;
        const std::size_t skipped = mend(std::string_view(in, inLeft), out);
        in += skipped;
        inLeft -= skipped;
    }
    return out;
}

bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// An unassigned pair is one unknown character; a lead byte without a usable
// second byte is one unknown character on its own.
std::size_t mendCodePage(std::string_view rest, std::string& out) {
    out += "\xEF\xBF\xBD";
    const auto lead = static_cast<unsigned char>(rest[0]);
    const bool pair = lead >= 0x81 && lead <= 0xFE && rest.size() >= 2 && isTrailByte(static_cast<unsigned char>(rest[1]));
    return pair ? 2 : 1;
}

// A character without a CP936 form is one '?'; each byte of broken UTF-8 is one.
std::size_t mendUtf8(std::string_view rest, std::string& out) {
    out += '?';
    const gunichar character = g_utf8_get_char_validated(rest.data(), static_cast<gssize>(rest.size()));
    if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) return 1;
    return static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(rest[0])]);
}

}  // namespace

std::string cp936ToUtf8(std::string_view cp936) { return convert(cp936, false, mendCodePage); }

std::string utf8ToCp936(std::string_view utf8) { return convert(utf8, true, mendUtf8); }

}  // namespace base
