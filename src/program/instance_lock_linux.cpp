/*
 * Keeps the single-instance lock as an flock on an open descriptor, so the kernel drops it when
 * the process ends, even by a crash.
 */
#include "program/instance_lock.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace program {

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
    if (held()) ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
    path_.clear();
}

InstanceLock::Result InstanceLock::acquire(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close(), which may overwrite errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Unavailable;
    }
    // The old lock goes only once the new one is held, so a failed acquire keeps it. Acquiring the
    // held path again gives Busy, because flock treats each open separately.
    release();
    handle_ = fd;
    path_ = path;
    return Result::Held;
}

std::string fallbackLockPath(const std::string& runtimeFolder, const std::string& executablePath) {
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, executablePath.c_str(),
                                                  static_cast<gssize>(executablePath.size()));
    std::string name = std::string("lanque-portal-") + std::string(digest, 16) + ".lock";
    g_free(digest);
    return runtimeFolder + "/" + name;
}

}  // namespace program
