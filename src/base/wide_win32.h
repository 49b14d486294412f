// UTF-8 texts to and from the UTF-16 of the wide Windows APIs.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Invalid sequences become U+FFFD; never fails.
std::wstring widen(std::string_view utf8);
// Bytes of a Windows code page (936, say) as UTF-16, through the system's
// table for it; what the table refuses becomes its default character.
std::wstring widenFromCodePage(std::string_view bytes, unsigned codePage);
std::string narrow(std::wstring_view utf16);

}  // namespace base
