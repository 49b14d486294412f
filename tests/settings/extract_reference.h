// A literal, slow walk of the extraction rule, one character at a time, used
// to check the fast search on generated inputs (unit test and fuzz target).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reference {

// Replaces each complete five-byte token with one quote and resumes after it, so the replacement
// is not scanned again. A token cut short is copied byte by byte.
inline std::string prepareMarker(std::string_view marker) {
    constexpr std::string_view token = "#\xD2\xFD\xBA\xC5";  // "#引号"
    std::string prepared;
    for (std::size_t i = 0; i < marker.size();) {
        if (marker.substr(i, token.size()) == token) {
            prepared += '"';
            i += token.size();
        } else {
            prepared += marker[i++];
        }
    }
    return prepared;
}

inline bool isHigh(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

inline char fold(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte; }

inline std::optional<std::size_t> find(std::string_view text, std::string_view marker, std::size_t at,
                                       bool caseSensitive) {
    if (marker.empty()) return at;
    // The bound on at comes first because the sizes are unsigned and the subtraction would wrap if
    // at were past the end.
    while (at <= text.size() && text.size() - at >= marker.size()) {
        // A high byte with nothing after it ends the search before any comparison: "ab\xB0" does
        // not contain the marker "\xB0".
        if (at + 1 == text.size() && isHigh(text[at])) return std::nullopt;
        bool equal = true;
        for (std::size_t i = 0; i < marker.size() && equal; ++i) {
            equal = caseSensitive ? text[at + i] == marker[i] : fold(text[at + i]) == fold(marker[i]);
        }
        if (equal) return at;
        // A high byte and its successor count as one character. In "\x81[x][y]" the walk goes from
        // 0 to 2, so "[" first matches at 4.
        at += isHigh(text[at]) ? 2 : 1;
    }
    return std::nullopt;
}

inline std::string extractBetween(std::string_view source, std::string_view startMarker,
                                  std::string_view endMarker, long startPosition, bool caseSensitive) {
    // Positions count from 1: 2 becomes offset 1, while 1, 0 and negatives become 0.
    const std::size_t from = startPosition <= 1 ? 0 : static_cast<std::size_t>(startPosition - 1);
    if (from >= source.size()) return {};
    const std::string start = prepareMarker(startMarker);
    const auto found = find(source, start, from, caseSensitive);
    if (!found) return {};
    const std::size_t begin = *found + start.size();
    const auto end = find(source, prepareMarker(endMarker), begin, caseSensitive);
    if (!end) return {};
    return std::string(source.substr(begin, *end - begin));
}

}  // namespace reference
