// What the tool needs of its platform's command line and files: arguments
// and file names in UTF-8, and standard streams that pass bytes unchanged.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace console {

// Sets the standard streams up for bytes (Windows would turn "\n" into
// "\r\n" and stop at a ^Z) and UTF-8 (a Windows console shows its own code
// page otherwise).
void prepareStreams();
// Opens a file named in UTF-8 for reading bytes; null with errno set.
std::FILE* openForReading(const std::string& utf8Path);
bool isFolder(const std::string& utf8Path);

}  // namespace console
