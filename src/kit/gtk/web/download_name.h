// The name a download is saved under: the name the server or page offers,
// made safe to use as a file name, and numbered so that no file the user
// already has is overwritten. Pure rules, shared with the kit's tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kit::gtk {

// No folders, no hidden or empty names, no control characters: what is left
// of the offered name, or "download" when nothing is.
inline std::string safeDownloadName(std::string_view offered) {
    const std::size_t slash = offered.find_last_of("/\\");
    if (slash != std::string_view::npos) offered.remove_prefix(slash + 1);
    std::string name;
    for (const char c : offered) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        name.push_back(c);
    }
    const std::size_t start = name.find_first_not_of(". ");
    name = start == std::string::npos ? std::string() : name.substr(start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return name.empty() ? std::string("download") : name;
}

// "report.zip", n = 2: "report (2).zip"; a double extension such as
// ".tar.gz" stays whole. n = 0 leaves the name as it is.
inline std::string numberedName(const std::string& name, int n) {
    if (n == 0) return name;
    std::size_t dot = name.rfind('.');
    const std::size_t tar = name.rfind(".tar.");
    if (tar != std::string::npos && tar > 0) dot = tar;
    if (dot == std::string::npos || dot == 0) dot = name.size();
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

// The first numbered name that `taken` does not report as in use.
inline std::string freeDownloadName(std::string_view offered, const std::function<bool(const std::string&)>& taken) {
    const std::string name = safeDownloadName(offered);
    for (int n = 0;; ++n) {
        std::string candidate = numberedName(name, n);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace kit::gtk
