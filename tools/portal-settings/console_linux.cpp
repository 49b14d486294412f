#include "console.h"

namespace console {

void prepareStreams() {}

std::FILE* openForReading(const std::string& utf8Path) { return std::fopen(utf8Path.c_str(), "rb"); }

}  // namespace console
