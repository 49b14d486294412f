// What a running download's row says: how much has arrived and, when the
// server said, of how much. Pure rules, shared with the kit's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kit::gtk {

// 512 B, 12.3 KB, 1.2 MB, 3.4 GB: binary units, one decimal above bytes,
// rounded down so a file never shows as more than has arrived.
inline std::string byteSize(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t size;
        const char* name;
    };
    static constexpr Unit kUnits[] = {{1ull << 30, "GB"}, {1ull << 20, "MB"}, {1ull << 10, "KB"}};
    for (const Unit& unit : kUnits) {
        if (bytes < unit.size) continue;
        const std::uint64_t tenths = bytes * 10 / unit.size;
        char text[48];
        std::snprintf(text, sizeof text, "%llu.%llu %s", static_cast<unsigned long long>(tenths / 10),
                      static_cast<unsigned long long>(tenths % 10), unit.name);
        return text;
    }
    return std::to_string(bytes) + " B";
}

// "已下载 1.2 MB / 5.0 MB"; without a total (0: the server did not say, or
// sent more than it said) only what has arrived.
inline std::string progressText(std::uint64_t received, std::uint64_t total) {
    std::string text = "已下载 " + byteSize(received);
    if (total > 0 && total >= received) text += " / " + byteSize(total);
    return text;
}

}  // namespace kit::gtk
