// The box a failed allocation ends the program with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kit {
class Kit;
}

namespace program {

// "分配 N 字节内存失败!" (UTF-8); without the number when the size is unknown.
std::string allocationFailureText(std::optional<std::size_t> bytes);

// From here on a failed allocation shows the fatal box with that text
// through `kit` (null: standard error only) and exits with status −1.
void watchAllocations(kit::Kit* kit);

// What a failed allocation does; also the test seam.
[[noreturn]] void allocationFailed(std::optional<std::size_t> bytes);

}  // namespace program
