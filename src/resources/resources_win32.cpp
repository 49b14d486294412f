/*
 * Looks a name up in the table that resources_data.inc supplies, by exact and case-sensitive
 * comparison, and returns a view of that entry's bytes without copying them.
 */
#include "resources/resources.h"

#include <algorithm>
#include <iterator>

namespace resources {
namespace {

struct Entry {
    std::string_view name;
    std::span<const std::uint8_t> bytes;
};

#include "resources_data.inc"

}  // namespace

std::span<const std::uint8_t> builtin(std::string_view name) {
    const auto found = std::find_if(std::begin(kEntries), std::end(kEntries),
                                    [name](const Entry& entry) { return entry.name == name; });
    return found == std::end(kEntries) ? std::span<const std::uint8_t>() : found->bytes;
}

}  // namespace resources
