// The program's one HTTP download.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace settings {

using Bytes = std::vector<std::uint8_t>;

// HTTP/1.0 GET of the address (fragment cut off). Any answer's body is the
// result, error pages included; a failure before the first byte gives an empty
// array, a failure mid-body the bytes so far. Blocks the caller.
Bytes downloadBytes(const std::string& address);
// Closes the shared handle; the next download opens a new one.
void releaseDownloads();

// The Netscape-format cookie file the web views persist to and downloads send.
std::string cookieFilePath();

}  // namespace settings
