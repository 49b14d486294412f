#include "program/allocation_failure.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "program/fatal.h"

namespace program {
namespace {

// The fatal path's view of the program: which kit shows the box, and
// whether the box itself ran out of memory (then only standard error is left).
struct Watch {
    kit::Kit* kit = nullptr;
    bool failing = false;
};

Watch& watch() {
    static Watch w;
    return w;
}

void onUnsizedFailure() { allocationFailed(std::nullopt); }

}  // namespace

std::string allocationFailureText(std::optional<std::size_t> bytes) {
    if (!bytes) return "分配内存失败!";
    return "分配 " + std::to_string(*bytes) + " 字节内存失败!";
}

void watchAllocations(kit::Kit* kit) {
    watch().kit = kit;
    // Allocations whose size we do not see (aligned and array forms of the
    // library's own) still end in the box rather than an uncaught exception.
    std::set_new_handler(onUnsizedFailure);
}

void allocationFailed(std::optional<std::size_t> bytes) {
    Watch& w = watch();
    if (w.failing) {
        std::fputs("运行时出错!\n\n错误信息：分配内存失败!\n", stderr);
        std::_Exit(255);
    }
    w.failing = true;
    fatalError(w.kit, std::nullopt, allocationFailureText(bytes));
}

}  // namespace program

// Every plain allocation of the program goes through here, so a failure can
// name its size. The deletes are ours too, so that every checker sees
// malloc paired with free.

// The one that allocates: even a request for no bytes gets a pointer of its own.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* operator new(std::size_t size) {
    if (void* p = ::operator new(size, std::nothrow)) return p;
    program::allocationFailed(size);
}

// The array forms are the plain ones under another name.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size, std::nothrow); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
