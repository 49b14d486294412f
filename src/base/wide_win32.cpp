/*
 * Converts between byte strings and UTF-16 with two system calls each way: the first measures the
 * result, the second fills a string of that size.
 */
#include "base/wide_win32.h"

#include <windows.h>

namespace base {

std::wstring widenFromCodePage(std::string_view bytes, unsigned codePage) {
    // The system call fails on a length of 0, so empty input is answered here.
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::wstring widen(std::string_view utf8) { return widenFromCodePage(utf8, CP_UTF8); }

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    // With an explicit size the count includes no terminator.
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace base
