// Pictures and the program icon built into the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace resources {

// Names: "banner.jpg", "logo.jpg", "minimise.gif", "program.ico".
// Empty when the name is unknown.
std::span<const std::uint8_t> builtin(std::string_view name);
inline std::vector<std::uint8_t> builtinBytes(std::string_view name) {
    auto s = builtin(name);
    return {s.begin(), s.end()};
}

}  // namespace resources
