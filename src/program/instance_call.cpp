#include <cstdint>
#include <cstdio>

#include "program/instance_call.h"

namespace program {

std::string instanceChannelName(const std::string& lockPath) {
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : lockPath) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("lanque-portal-") + hex;
}

}  // namespace program
