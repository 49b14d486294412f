// Owners of Win32 handles, each released once by its owner; with them the
// owners of COM references and OLE values (com_owners.h).
#pragma once

#include <windows.h>

#include <utility>

#include "kit/win32/com_owners.h"

namespace kit::win32 {

// A handle released by `Release` when the owner goes or is given another.
template <typename Handle, auto Release>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~Owned() { reset(); }

    void reset(Handle handle = nullptr) {
        if (handle_) Release(handle_);
        handle_ = handle;
    }
    // Hands the handle over to someone who releases it (a window that took a
    // region, say).
    Handle release() { return std::exchange(handle_, nullptr); }
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_ = nullptr;
};

namespace owners_detail {
inline void destroyWindow(HWND h) { DestroyWindow(h); }
inline void deleteObject(HGDIOBJ h) { DeleteObject(h); }
inline void destroyIcon(HICON h) { DestroyIcon(h); }
inline void destroyMenu(HMENU h) { DestroyMenu(h); }
inline void deleteDc(HDC h) { DeleteDC(h); }
inline void closeHandle(HANDLE h) { CloseHandle(h); }
}  // namespace owners_detail

// A top-level window; child windows go with the window they belong to.
using WindowHandle = Owned<HWND, owners_detail::destroyWindow>;
using FontHandle = Owned<HFONT, owners_detail::deleteObject>;
using RegionHandle = Owned<HRGN, owners_detail::deleteObject>;
using BitmapHandle = Owned<HBITMAP, owners_detail::deleteObject>;
using BrushHandle = Owned<HBRUSH, owners_detail::deleteObject>;
using IconHandle = Owned<HICON, owners_detail::destroyIcon>;
// A menu not attached to a window (a window destroys the menu bar it has).
using MenuHandle = Owned<HMENU, owners_detail::destroyMenu>;
using MemoryDcHandle = Owned<HDC, owners_detail::deleteDc>;
// A kernel object: an event, a thread. Not for INVALID_HANDLE_VALUE results.
using KernelHandle = Owned<HANDLE, owners_detail::closeHandle>;

}  // namespace kit::win32
