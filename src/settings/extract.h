// The one parser of the system: the bytes between a start and an end marker.
#pragma once

#include <string>
#include <string_view>

namespace settings {

// All texts are CP936 byte strings. startPosition is 1-based; 0, 1 and
// negative values mean the first byte. Case is ignored (ASCII letters only)
// unless caseSensitive is set. "#引号" in a marker stands for a double quote.
// Never fails: a missing marker gives the empty text.
std::string extractBetween(std::string_view source, std::string_view startMarker,
                           std::string_view endMarker, long startPosition = 0,
                           bool caseSensitive = false);

}  // namespace settings
