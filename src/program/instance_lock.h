// One running copy per program file: a lock file held open (flock()ed on
// Linux, opened without sharing on Windows).
#pragma once

#include <cstdint>
#include <string>

namespace program {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    enum class Result { Held, Busy, Unavailable };
    // Opens (creating when missing, never writing) and locks the file. A
    // stale file left by an ended run is simply locked again.
    Result acquire(const std::string& path);
    void release();
    bool held() const { return handle_ != kNoHandle; }
    const std::string& path() const { return path_; }

private:
    // A file descriptor on Linux, a HANDLE on Windows.
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    std::string path_;
};

// The folder immediately followed by the file name, with no separator: the
// lock of /opt/lanque/bin/lanque-portal is /opt/lanque/binlanque-portal.
std::string lockFilePath(const std::string& folder, const std::string& fileName);
// Used when the lock file beside the program's folder cannot be created:
// one file per executable path in the user's runtime folder (Windows: local
// application data).
std::string fallbackLockPath(const std::string& runtimeFolder, const std::string& executablePath);
// "lanque-portal-" and 16 hex digits, the same for the same path on every
// build and platform: names derived from a path (Windows' fallback lock, the
// running copy's channel), short enough for any naming limit.
std::string pathTag(const std::string& path);

}  // namespace program
