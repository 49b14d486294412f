// Which addresses may leave the program. Shared by every kit so that they
// agree on it.
#pragma once

#include <string_view>

namespace kit {

// True when the text starts with "http:" or "https:", letters in any case.
inline bool isWebAddress(std::string_view text) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (text.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return startsWithNoCase("http:") || startsWithNoCase("https:");
}

}  // namespace kit
