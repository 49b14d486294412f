// Conversions between kit::Text (CP936 bytes) and UTF-8, for the kits and
// tools that meet UTF-8 at their edges.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Invalid or truncated byte sequences become U+FFFD; never fails.
std::string cp936ToUtf8(std::string_view cp936);
// Characters CP936 cannot hold become '?'; never fails.
std::string utf8ToCp936(std::string_view utf8);

}  // namespace base
