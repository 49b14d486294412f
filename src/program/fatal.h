// The one place where the program gives up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Kit;
}

namespace program {

// "运行时出错!" box text (UTF-8): blank line, optional code, then the message.
std::string fatalErrorText(std::optional<long> code, std::string_view messageUtf8);
// Shows the box when a kit is there, then exits with status −1 without the
// exit routine.
[[noreturn]] void fatalError(kit::Kit* kit, std::optional<long> code, std::string_view messageUtf8);

}  // namespace program
