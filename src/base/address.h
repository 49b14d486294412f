// Which addresses may leave the program, and in what form. Shared by every
// kit so that web views and the browser hand-off agree on it.
//
// Addresses come from a downloaded document, so only the web's own schemes
// pass. Documents written for the system browser control may leave the scheme
// out ("www.example.test/x"); that control read such an address as http, and
// so do we.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace base {

namespace address_detail {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The letters before the first colon in lower case, when they form a scheme
// name; empty otherwise.
inline std::string schemeName(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isLetter(address[0])) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return {};
        scheme.push_back(lower(c));
    }
    return scheme;
}

// The scheme in lower case; empty when the address has none. A "name:digits"
// start followed by the end, '/', '?' or '#' is a host and port, not a scheme
// (documents may leave the scheme out).
inline std::string schemeOf(std::string_view address) {
    std::string scheme = schemeName(address);
    if (scheme.empty()) return {};
    const std::size_t colon = scheme.size();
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

// What a web view does when a page (not the program) sends it to an address.
enum class PageNavigation {
    Load,      // the engine's own: the web, its blank and error pages, its scripts
    Refuse,    // stays where it is: local files, inline documents
    HandOver,  // the desktop's handler for the scheme (mail, chat, phone)
};

namespace address_detail {
// Schemes the engine serves itself. "res" carries the Windows control's own
// error pages, "blob" a page's generated downloads.
inline constexpr std::array<std::string_view, 7> kEngineSchemes{"http", "https", "about", "blob",
                                                                "javascript", "vbscript", "res"};
// A page may not read the disk or pass itself off as an inline document.
inline constexpr std::array<std::string_view, 4> kRefusedSchemes{"file", "data", "view-source", "filesystem"};
// Schemes whose handlers run commands, search the disk, change the system's
// settings or install software when a page names them: never handed over,
// whatever a page says or the user answers. Every "ms-" scheme is Windows'
// own or Office's (settings, store, diagnostics, installers, documents), so
// they all are; these are the others (Explorer, HTML Help, the old help
// centre, the system's other browser, terminal programs, directories).
inline constexpr std::array<std::string_view, 15> kSystemToolSchemes{
    "shell", "search-ms", "search", "its", "mk", "hcp", "microsoft-edge", "microsoft-edge-holographic",
    "telnet", "rlogin", "tn3270", "ldap", "jar", "onenote", "windowsdefender"};
template <std::size_t N>
constexpr bool listed(const std::array<std::string_view, N>& list, std::string_view scheme) {
    for (std::string_view s : list) {
        if (s == scheme) return true;
    }
    return false;
}

constexpr bool isSystemTool(std::string_view scheme) {
    return scheme.starts_with("ms-") || listed(kSystemToolSchemes, scheme);
}

// A drive (C:\x, c:/x) or a share (\\server\x): how the Windows control may
// name a local file in its events. No scheme has a single letter.
constexpr bool isLocalPath(std::string_view address) {
    if (address.starts_with("\\\\")) return true;
    return address.size() >= 2 && isLetter(address[0]) && address[1] == ':';
}

}  // namespace address_detail

// Engines hand over absolute addresses, so "tel:10086" is a scheme here, not a
// host and port.
inline PageNavigation pageNavigation(std::string_view address) {
    using namespace address_detail;
    if (isLocalPath(address)) return PageNavigation::Refuse;
    const std::string scheme = schemeName(address);
    // What has no scheme is the engine's to resolve.
    if (scheme.empty() || listed(kEngineSchemes, scheme)) return PageNavigation::Load;
    if (listed(kRefusedSchemes, scheme) || isSystemTool(scheme)) return PageNavigation::Refuse;
    return PageNavigation::HandOver;
}

// What a web view does with a page's navigation once it knows whether the
// user's own click or key asked for it.
enum class HandOverStep {
    Load,         // the engine's
    Refuse,       // nowhere
    HandOverNow,  // to the desktop's handler, at once
    Ask,          // the user is asked first; handed over only when they agree
};

// A click hands another program's address over at once; the page's own
// hand-over (a script as it loads, a redirect, a timer) is asked about, as
// browsers do: chat services' launcher pages send themselves on that way.
constexpr HandOverStep handOverStep(PageNavigation verdict, bool clicked) {
    switch (verdict) {
        case PageNavigation::Load: return HandOverStep::Load;
        case PageNavigation::Refuse: return HandOverStep::Refuse;
        case PageNavigation::HandOver: return clicked ? HandOverStep::HandOverNow : HandOverStep::Ask;
    }
    return HandOverStep::Refuse;
}

// The scheme of an address a page hands over, in lower case ("tencent").
inline std::string handOverScheme(std::string_view address) { return address_detail::schemeName(address); }

}  // namespace base
