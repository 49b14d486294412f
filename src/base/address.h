// Which addresses may leave the program, and in what form. Shared by every
// kit so that web views and the browser hand-off agree on it.
//
// Addresses come from a downloaded document, so only the web's own schemes
// pass. Documents written for the system browser control may leave the scheme
// out ("www.example.test/x"); that control read such an address as http, and
// so do we.
#pragma once

#include <string>
#include <string_view>

namespace base {

namespace address_detail {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The scheme in lower case; empty when the address has none. A "name:digits"
// start followed by the end, '/', '?' or '#' is a host and port, not a scheme.
inline std::string schemeOf(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isLetter(address[0])) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return {};
        scheme.push_back(lower(c));
    }
    std::size_t end = colon + 1;
    while (end < address.size() && isDigit(address[end])) ++end;
    const bool port = end > colon + 1 && (end == address.size() || std::string_view("/?#").find(address[end]) !=
                                                                         std::string_view::npos);
    return port ? std::string() : scheme;
}

// An address without a scheme may still only start like a host name does
// (a byte of 0x80 or above begins an international one, in any encoding).
constexpr bool startsLikeHost(std::string_view address) {
    if (address.empty()) return false;
    const char c = address[0];
    return isLetter(c) || isDigit(c) || c == '[' || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace address_detail

// The address as it goes to the user's browser or a web view: http and https
// addresses unchanged, an address with no scheme as http://, anything else
// (empty, file:, javascript:, data:, unknown schemes, leading blanks) empty.
inline std::string webAddress(std::string_view address) {
    using namespace address_detail;
    const std::string scheme = schemeOf(address);
    if (scheme == "http" || scheme == "https") return std::string(address);
    if (!scheme.empty() || !startsLikeHost(address)) return {};
    return "http://" + std::string(address);
}

// True when webAddress() lets the address through.
inline bool isWebAddress(std::string_view address) { return !webAddress(address).empty(); }

// What a web view is sent to: the web address, an about: page as it is, and
// a blank page for everything that is refused.
inline std::string viewAddress(std::string_view address) {
    if (address_detail::schemeOf(address) == "about") return std::string(address);
    std::string web = webAddress(address);
    return web.empty() ? "about:blank" : web;
}

}  // namespace base
