#include "console.h"

#include <sys/stat.h>

namespace console {

void prepareStreams() {}

std::FILE* openForReading(const std::string& utf8Path) { return std::fopen(utf8Path.c_str(), "rb"); }

bool isFolder(const std::string& utf8Path) {
    struct stat info {};
    return ::stat(utf8Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace console
