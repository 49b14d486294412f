// COM for one call of the program's, and an owner for its references.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <memory>

namespace program {

// COM for this call, unless the thread already has its apartment.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // Another apartment kind on this thread still allows in-process objects.
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

template <class T>
struct Released {
    void operator()(T* object) const { object->Release(); }
};
// One reference, adopted from an out parameter.
template <class T>
using ComPtr = std::unique_ptr<T, Released<T>>;

}  // namespace program
