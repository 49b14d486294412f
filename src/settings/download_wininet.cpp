// The download through WinINet: the system's proxy settings and cookie
// store (the one the web browser control shares), no cache, redirects
// followed here so that their number and kinds can be limited.
#include "settings/download.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace settings {
namespace {

struct Limits {
    DWORD connectSeconds;
    DWORD stallSeconds;
    std::size_t bodyCap;
};

// Each limit can be lowered for tests by the environment variable beside it.
constexpr Limits kDefaultLimits = {
    .connectSeconds = 60,               // LANQUE_CONNECT_TIMEOUT
    .stallSeconds = 60,                 // LANQUE_STALL_TIMEOUT
    .bodyCap = std::size_t{256} << 20,  // LANQUE_BODY_CAP, in bytes
};

constexpr const wchar_t* kUserAgent = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr int kMaxRedirects = 20;
constexpr std::size_t kReadChunk = 64 * 1024;
// Every call goes to the server: the cache is neither read nor written.
constexpr DWORD kRequestFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI;
// The code page of the program's texts, addresses included.
constexpr UINT kCodePage = 936;

struct HandleCloser {
    void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The one internet handle of the run: opened at the first download.
Handle& sharedHandle() {
    static Handle handle;
    return handle;
}

HINTERNET openInternet() {
    Handle& handle = sharedHandle();
    if (!handle) handle.reset(InternetOpenW(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    return handle.get();
}

unsigned long long positiveFromEnvironment(const char* variable, unsigned long long fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value > 0 ? value : fallback;
}

Limits currentLimits() {
    const auto seconds = [](const char* variable, DWORD fallback) {
        return static_cast<DWORD>(std::min<unsigned long long>(positiveFromEnvironment(variable, fallback), 86400));
    };
    return Limits{
        .connectSeconds = seconds("LANQUE_CONNECT_TIMEOUT", kDefaultLimits.connectSeconds),
        .stallSeconds = seconds("LANQUE_STALL_TIMEOUT", kDefaultLimits.stallSeconds),
        .bodyCap = static_cast<std::size_t>(positiveFromEnvironment("LANQUE_BODY_CAP", kDefaultLimits.bodyCap)),
    };
}

std::wstring fromCodePage(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(kCodePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(kCodePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::wstring withoutFragment(std::wstring address) {
    address.resize(std::min(address.size(), address.find(L'#')));
    return address;
}

// An http or https address taken apart; empty host for anything else.
struct Target {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

Target parse(const std::wstring& address) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;  // point into the address
    if (!InternetCrackUrlW(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts)) return {};
    if ((parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || parts.dwHostNameLength == 0)
        return {};
    Target target{.secure = parts.nScheme == INTERNET_SCHEME_HTTPS,
                  .host = std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                  .port = parts.nPort,
                  .pathAndQuery = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                                  std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
    if (target.pathAndQuery.empty()) target.pathAndQuery = L"/";
    return target;
}

std::wstring queryText(HINTERNET request, DWORD what) {
    DWORD bytes = 0;
    HttpQueryInfoW(request, what, nullptr, &bytes, nullptr);
    if (bytes == 0) return {};
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(request, what, text.data(), &bytes, nullptr)) return {};
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

DWORD queryNumber(HINTERNET request, DWORD what) {
    DWORD value = 0, bytes = sizeof value;
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &bytes, nullptr) ? value : 0;
}

bool isRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The redirect's target, made absolute against the address it came from.
std::wstring resolve(const std::wstring& base, const std::wstring& location) {
    DWORD length = 0;
    InternetCombineUrlW(base.c_str(), location.c_str(), nullptr, &length, ICU_NO_ENCODE);
    if (length == 0) return {};
    std::wstring combined(length + 1, L'\0');
    if (!InternetCombineUrlW(base.c_str(), location.c_str(), combined.data(), &length, ICU_NO_ENCODE)) return {};
    combined.resize(length);
    return combined;
}

void setSeconds(HINTERNET handle, DWORD option, DWORD seconds) {
    DWORD ms = seconds * 1000;
    InternetSetOptionW(handle, option, &ms, sizeof ms);
}

// One request, sent; null when it could not be.
struct Exchange {
    Handle connection;
    Handle request;
};

Exchange send(HINTERNET internet, const Target& target, const Limits& limits) {
    Exchange exchange;
    exchange.connection.reset(InternetConnectW(internet, target.host.c_str(), target.port, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!exchange.connection) return {};
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    exchange.request.reset(HttpOpenRequestW(exchange.connection.get(), L"GET", target.pathAndQuery.c_str(),
                                            L"HTTP/1.0", nullptr, acceptTypes,
                                            kRequestFlags | (target.secure ? INTERNET_FLAG_SECURE : 0), 0));
    if (!exchange.request) return {};
    HINTERNET request = exchange.request.get();
    setSeconds(request, INTERNET_OPTION_CONNECT_TIMEOUT, limits.connectSeconds);
    // A receive that waits this long for a byte gives up: the stall limit.
    setSeconds(request, INTERNET_OPTION_RECEIVE_TIMEOUT, limits.stallSeconds);
    setSeconds(request, INTERNET_OPTION_SEND_TIMEOUT, limits.stallSeconds);
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) return {};
    return exchange;
}

Bytes readBody(HINTERNET request, std::size_t cap) {
    Bytes body;
    if (const DWORD announced = queryNumber(request, HTTP_QUERY_CONTENT_LENGTH); announced > 0)
        body.reserve(std::min<std::size_t>(announced, cap));
    while (body.size() < cap) {
        const std::size_t before = body.size();
        const std::size_t room = std::min(kReadChunk, cap - before);
        body.resize(before + room);
        DWORD got = 0;
        const bool ok = InternetReadFile(request, body.data() + before, static_cast<DWORD>(room), &got);
        body.resize(before + (ok ? got : 0));
        if (!ok || got == 0) break;  // whatever arrived is the answer
    }
    return body;
}

}  // namespace

Bytes downloadBytes(const std::string& address) {
    std::wstring current = withoutFragment(fromCodePage(address));
    if (current.empty()) return {};
    HINTERNET internet = openInternet();
    if (internet == nullptr) return {};
    const Limits limits = currentLimits();
    for (int redirects = 0;; ++redirects) {
        const Target target = parse(current);
        if (target.host.empty()) return {};
        const Exchange exchange = send(internet, target, limits);
        if (!exchange.request) return {};
        HINTERNET request = exchange.request.get();
        const DWORD status = queryNumber(request, HTTP_QUERY_STATUS_CODE);
        const std::wstring location = isRedirect(status) ? queryText(request, HTTP_QUERY_LOCATION) : L"";
        if (location.empty()) return readBody(request, limits.bodyCap);
        if (redirects == kMaxRedirects) return {};
        current = withoutFragment(resolve(current, location));
    }
}

void releaseDownloads() { sharedHandle().reset(); }

}  // namespace settings
