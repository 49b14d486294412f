#include "program/instance_lock.h"

#include <windows.h>


#include "base/wide_win32.h"

namespace program {

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
    if (held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNoHandle;
    path_.clear();
}

InstanceLock::Result InstanceLock::acquire(const std::string& path) {
    // Writing without sharing: no other opener may read, write or delete the
    // file while it is open. Nothing is ever written to it.
    const HANDLE file = CreateFileW(base::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION ? Result::Busy : Result::Unavailable;
    }
    release();
    handle_ = reinterpret_cast<std::intptr_t>(file);
    path_ = path;
    return Result::Held;
}

std::string fallbackLockPath(const std::string& runtimeFolder, const std::string& executablePath) {
    return runtimeFolder + "\\" + pathTag(executablePath) + ".lock";
}

}  // namespace program
