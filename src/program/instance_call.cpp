#include <thread>

#include "program/instance_call.h"

namespace program {

bool waitUntilNoCopyListens(const std::string& lockPath, std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (runningCopyListens(lockPath)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace program
