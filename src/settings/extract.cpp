#include "settings/extract.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace settings {
namespace {

// "#引号" in CP936.
constexpr std::string_view kQuoteToken = "#\xD2\xFD\xBA\xC5";
constexpr std::size_t kNotFound = std::string_view::npos;

std::string replaceQuoteToken(std::string_view marker) {
    std::string prepared;
    prepared.reserve(marker.size());
    std::size_t from = 0;
    for (std::size_t hit; (hit = marker.find(kQuoteToken, from)) != kNotFound;
         from = hit + kQuoteToken.size()) {
        prepared.append(marker.substr(from, hit - from));
        prepared.push_back('"');
    }
    prepared.append(marker.substr(from));
    return prepared;
}

bool isHigh(unsigned char byte) { return byte >= 0x80; }
bool isUpper(unsigned char byte) { return byte >= 'A' && byte <= 'Z'; }
bool isLetter(unsigned char byte) { return isUpper(byte) || (byte >= 'a' && byte <= 'z'); }
unsigned char fold(unsigned char byte) { return isUpper(byte) ? byte + ('a' - 'A') : byte; }

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The position just after the last byte below 0x80 in [base, end), or base.
// Such a byte always ends a character (it is either a one-byte character or
// the second byte of a pair), so the walk is back in step right after it.
std::size_t lastResync(const unsigned char* text, std::size_t base, std::size_t end) {
    std::size_t at = end;
    while (at - base >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text + at - 8, sizeof word);
        const std::uint64_t low = ~word & 0x8080808080808080ULL;
        if (low != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return at - 8 + (63 - __builtin_clzll(low)) / 8 + 1;
            }
            break;
        }
        at -= 8;
    }
    while (at > base) {
        if (!isHigh(text[at - 1])) return at;
        --at;
    }
    return base;
}

// Walks the text character by character from a position known to start a
// character, without touching every byte: candidates come from memmem or
// memchr, and a candidate's alignment is settled by the parity of the run of
// high bytes in front of it.
class CharacterWalk {
public:
    CharacterWalk(std::string_view text, std::size_t start) : text_(bytesOf(text)), size_(text.size()), base_(start) {}

    // Whether `at` (>= the last position handed in) starts a character.
    // Remembers the result so later calls only look at newer bytes.
    bool startsCharacter(std::size_t at) {
        const std::size_t from = lastResync(text_, base_, at);
        if ((at - from) % 2 == 0) {
            base_ = at;
            return true;
        }
        base_ = at + 1;  // `at` is the second byte of a pair started at at-1
        return false;
    }

    // A lead byte as the text's last byte ends the search there.
    bool isDanglingLead(std::size_t at) const { return at + 1 == size_ && isHigh(text_[at]); }

private:
    const unsigned char* text_;
    std::size_t size_;
    std::size_t base_;
};

bool equalFolded(const unsigned char* a, const unsigned char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::size_t findExact(std::string_view text, std::string_view marker, std::size_t from) {
    CharacterWalk walk(text, from);
    for (std::size_t at = from; at + marker.size() <= text.size();) {
        const std::size_t candidate = text.find(marker, at);
        if (candidate == kNotFound) return kNotFound;
        if (walk.startsCharacter(candidate)) {
            return walk.isDanglingLead(candidate) ? kNotFound : candidate;
        }
        at = candidate + 1;
    }
    return kNotFound;
}

// Case-insensitive search for a marker holding letters: memchr for one
// byte of the marker that has no case, then compare the whole marker.
std::size_t findFolded(std::string_view text, std::string_view marker, std::size_t from) {
    const unsigned char* bytes = bytesOf(text);
    const unsigned char* pattern = bytesOf(marker);
    std::size_t anchor = 0;
    while (anchor < marker.size() && isLetter(pattern[anchor])) ++anchor;
    CharacterWalk walk(text, from);

    if (anchor == marker.size()) {  // letters only: scan byte by byte
        const unsigned char first = fold(pattern[0]);
        for (std::size_t at = from; at + marker.size() <= text.size(); ++at) {
            if (fold(bytes[at]) != first || !equalFolded(bytes + at, pattern, marker.size())) continue;
            if (walk.startsCharacter(at)) return at;
        }
        return kNotFound;
    }

    for (std::size_t at = from + anchor; at + (marker.size() - anchor) <= text.size();) {
        const void* hit = std::memchr(bytes + at, pattern[anchor], text.size() - at - (marker.size() - anchor) + 1);
        if (hit == nullptr) return kNotFound;
        const std::size_t candidate = static_cast<const unsigned char*>(hit) - bytes - anchor;
        at = candidate + anchor + 1;
        if (!equalFolded(bytes + candidate, pattern, marker.size())) continue;
        if (walk.startsCharacter(candidate)) {
            return walk.isDanglingLead(candidate) ? kNotFound : candidate;
        }
    }
    return kNotFound;
}

bool hasLetter(std::string_view text) {
    for (unsigned char byte : text) {
        if (isLetter(byte)) return true;
    }
    return false;
}

// First position >= from that starts a character and holds the marker. An
// empty marker is found at `from` itself, so an empty start marker takes the
// value from the start position and an empty end marker gives an empty value.
std::size_t findMarker(std::string_view text, std::string_view marker, std::size_t from, bool caseSensitive) {
    if (from > text.size()) return kNotFound;
    if (marker.empty()) return from;
    if (caseSensitive || !hasLetter(marker)) return findExact(text, marker, from);
    return findFolded(text, marker, from);
}

}  // namespace

std::string extractBetween(std::string_view source, std::string_view startMarker, std::string_view endMarker,
                           long startPosition, bool caseSensitive) {
    const std::size_t from = startPosition <= 1 ? 0 : static_cast<std::size_t>(startPosition - 1);
    if (from >= source.size()) return {};

    const std::string start = replaceQuoteToken(startMarker);
    const std::size_t found = findMarker(source, start, from, caseSensitive);
    if (found == kNotFound) return {};

    const std::size_t valueBegin = found + start.size();
    const std::size_t valueEnd = findMarker(source, replaceQuoteToken(endMarker), valueBegin, caseSensitive);
    if (valueEnd == kNotFound) return {};
    return std::string(source.substr(valueBegin, valueEnd - valueBegin));
}

}  // namespace settings
