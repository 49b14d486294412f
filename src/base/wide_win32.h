// UTF-8 texts to and from the UTF-16 of the wide Windows APIs.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Invalid sequences become U+FFFD; never fails.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace base
