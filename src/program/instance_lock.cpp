#include "program/instance_lock.h"

#include <cstdint>
#include <cstdio>

namespace program {

std::string pathTag(const std::string& path) {
    // FNV-1a: stable across builds, unlike std::hash; it only tells paths
    // apart, it resists no one.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : path) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("lanque-portal-") + hex;
}

std::string lockFilePath(const std::string& folder, const std::string& fileName) {
    return folder + fileName;
}

}  // namespace program
