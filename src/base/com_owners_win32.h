// Owners for COM references and OLE automation values: each releases what
// it holds exactly once, whatever path leaves the scope.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <string>
#include <utility>

namespace base {

// One reference to a COM object. Construction from a raw pointer adopts a
// reference the caller already owns; retain() takes a new one.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* adopted) : object_(adopted) {}
    static ComPtr retain(T* object) {
        if (object) object->AddRef();
        return ComPtr(object);
    }
    ComPtr(const ComPtr& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }
    // For an out parameter: drops what was held and receives a new reference.
    T** put() {
        reset();
        return &object_;
    }
    // Hands the reference to the caller (an out parameter of our own).
    T* detach() { return std::exchange(object_, nullptr); }

    // Another interface of the same object; empty when it has none.
    template <class U>
    ComPtr<U> query(HRESULT* result = nullptr) const {
        ComPtr<U> other;
        const HRESULT hr = object_ ? object_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other.put()))
                                   : E_POINTER;
        if (result) *result = hr;
        if (FAILED(hr)) other.reset();
        return other;
    }

private:
    T* object_ = nullptr;
};

// A BSTR of our own.
class Bstr {
public:
    explicit Bstr(const std::wstring& text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }

private:
    BSTR text_;
};

// A VARIANT cleared when it goes (VT_EMPTY until set).
class Variant {
public:
    Variant() { VariantInit(&value_); }
    explicit Variant(LONG number) : Variant() {
        V_VT(&value_) = VT_I4;
        V_I4(&value_) = number;
    }
    explicit Variant(const std::wstring& text) : Variant() {
        V_BSTR(&value_) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (V_BSTR(&value_)) V_VT(&value_) = VT_BSTR;
    }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &value_; }
    const VARIANT& value() const { return value_; }

private:
    VARIANT value_;
};

}  // namespace base
