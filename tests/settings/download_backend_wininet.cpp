/*
 * Supplies the WinINet answers to the shared download tests; the cookie store belongs to the
 * system, so cookies are expired one by one instead of deleting a file.
 */
#include <windows.h>
#include <wininet.h>

#include "base/wide_win32.h"
#include "download_fixture.h"

namespace download_test {

std::vector<std::pair<std::string, std::string>> backendHeaders() { return {{"Pragma", "no-cache"}}; }

std::string backendWording(const std::string& wording) {
    return wording == "connection refused" ? "cannot connect" : wording;
}

std::string proxiedTarget(const std::string& address) {
    const std::size_t hostEnd = address.find('/', address.find("//") + 2);
    return address.substr(0, hostEnd) + ":80" + address.substr(hostEnd);
}

void forgetCookies(const lanque::test::TestServer& server) {
    const std::wstring address = base::widen(server.url("/"));
    DWORD size = 0;
    // The null buffer makes this call report only the size needed, which stays 0 when there are no
    // cookies.
    InternetGetCookieW(address.c_str(), nullptr, nullptr, &size);
    if (size == 0) return;
    std::wstring cookies(size / sizeof(wchar_t) + 1, L'\0');
    if (!InternetGetCookieW(address.c_str(), nullptr, cookies.data(), &size)) return;
    cookies.resize(wcslen(cookies.c_str()));
    // "a=1; b=2": each name set again as expired.
    for (std::size_t at = 0; at < cookies.size();) {
        const std::size_t end = std::min(cookies.find(L"; ", at), cookies.size());
        const std::wstring pair = cookies.substr(at, end - at);
        const std::wstring name = pair.substr(0, pair.find(L'='));
        InternetSetCookieW(address.c_str(), name.c_str(), L"; expires=Thu, 01-Jan-1970 00:00:01 GMT");
        at = end + 2;
    }
}

}  // namespace download_test
