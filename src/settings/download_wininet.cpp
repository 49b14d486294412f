// The download through WinINet: the system's proxy settings and cookie
// store (the one the web browser control shares), no cache, redirects
// followed here so that their number and kinds can be limited. There is no
// cookie file, so settings::cookieFilePath is not defined on Windows.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "base/debug_log.h"
#include "base/wide_win32.h"
#include "settings/download_backend.h"

namespace settings::backend {
namespace {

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
    if (!handle) {
        const std::wstring agent(kUserAgent, kUserAgent + std::char_traits<char>::length(kUserAgent));
        handle.reset(InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    }
    return handle.get();
}

std::wstring withoutFragment(std::wstring address) {
    address.resize(std::min(address.size(), address.find(L'#')));
    return address;
}

// An address taken apart: its scheme when it is one at all, the rest only
// when that scheme is http or https.
struct Target {
    std::wstring scheme;
    bool secure = false;
    std::wstring host;  // empty: nothing to fetch
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

Target parse(const std::wstring& address) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    // Non-zero lengths ask for pointers into the address.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts)) return {};
    Target target;
    target.scheme.assign(parts.lpszScheme, parts.dwSchemeLength);
    if ((parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || parts.dwHostNameLength == 0)
        return target;
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.pathAndQuery = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                          std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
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

// The announced body length; 0 when none or not a number. Read as text: the
// 32-bit number query gives nothing for a length past 4 GiB, and a body cut
// short of such a length would then pass for whole.
std::uint64_t announcedLength(HINTERNET request) {
    const std::wstring text = queryText(request, HTTP_QUERY_CONTENT_LENGTH);
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9' || value > (UINT64_MAX - 9) / 10) return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value;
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

void setMilliseconds(HINTERNET handle, DWORD option, ULONGLONG ms) {
    DWORD value = static_cast<DWORD>(std::clamp<ULONGLONG>(ms, 1, 86400000));
    InternetSetOptionW(handle, option, &value, sizeof value);
}

// WinINet's time-outs are per call, so a server that trickles a byte now and
// then never meets one: the whole-time limit is this deadline of our own,
// and each blocking call may wait at most until it.
struct Deadline {
    ULONGLONG at;
    ULONGLONG left() const {
        const ULONGLONG now = GetTickCount64();
        return now < at ? at - now : 0;
    }
    bool passed() const { return left() == 0; }
};

// A call that waits at most `limitSeconds`, and not past the deadline.
ULONGLONG callLimit(long limitSeconds, const Deadline& deadline) {
    return std::min<ULONGLONG>(ULONGLONG(std::clamp(limitSeconds, 1L, 86400L)) * 1000, deadline.left());
}

struct ErrorFailure {
    DWORD error;
    Failure failure;
};

// WinINet's errors by what they mean to someone setting up a server. It
// tells neither a refused connection from an unreachable host nor a connect
// time-out from a silent server; transfer() says which step failed.
constexpr ErrorFailure kErrorFailures[] = {
    // WinINet error                          failure
    {ERROR_INTERNET_INVALID_URL,              Failure::badAddress},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME,      Failure::notWeb},
    {ERROR_INTERNET_NAME_NOT_RESOLVED,        Failure::hostNotFound},
    {ERROR_INTERNET_CANNOT_CONNECT,           Failure::cannotConnect},
    {ERROR_INTERNET_INVALID_CA,               Failure::untrustedCertificate},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID,      Failure::untrustedCertificate},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID,    Failure::untrustedCertificate},
    {ERROR_INTERNET_SEC_CERT_ERRORS,          Failure::untrustedCertificate},
    {ERROR_INTERNET_SEC_CERT_REVOKED,         Failure::untrustedCertificate},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR,   Failure::secureChannel},
    {ERROR_INTERNET_TIMEOUT,                  Failure::connectTimedOut},
    {ERROR_INTERNET_CONNECTION_ABORTED,       Failure::connectionLost},
    {ERROR_INTERNET_CONNECTION_RESET,         Failure::connectionLost},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE,      Failure::connectionLost},
};

Transfer failed(DWORD error, long status = 0) {
    Transfer transfer{.body = {}, .status = status, .failure = Failure::other, .detail = {}};
    for (const ErrorFailure& row : kErrorFailures) {
        if (row.error == error) transfer.failure = row.failure;
    }
    if (transfer.failure == Failure::other) transfer.detail = "WinINet error " + std::to_string(error);
    return transfer;
}

// One request, sent: the connection and request handles, or the error.
struct Exchange {
    Handle connection;
    Handle request;
    DWORD error = 0;
    ULONGLONG waitedMs = 0;  // in sending it and waiting for the answer's headers
};

Exchange send(HINTERNET internet, const Target& target, const Limits& limits, const Deadline& deadline) {
    Exchange exchange;
    exchange.connection.reset(InternetConnectW(internet, target.host.c_str(), target.port, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!exchange.connection) {
        exchange.error = GetLastError();
        return exchange;
    }
    const std::wstring accept(kAccept, kAccept + std::char_traits<char>::length(kAccept));
    const wchar_t* acceptTypes[] = {accept.c_str(), nullptr};
    exchange.request.reset(HttpOpenRequestW(exchange.connection.get(), L"GET", target.pathAndQuery.c_str(),
                                            L"HTTP/1.0", nullptr, acceptTypes,
                                            kRequestFlags | (target.secure ? INTERNET_FLAG_SECURE : 0), 0));
    if (!exchange.request) {
        exchange.error = GetLastError();
        return exchange;
    }
    HINTERNET request = exchange.request.get();
    setMilliseconds(request, INTERNET_OPTION_CONNECT_TIMEOUT, callLimit(limits.connectSeconds, deadline));
    // A receive that waits this long for a byte gives up: the stall limit.
    setMilliseconds(request, INTERNET_OPTION_RECEIVE_TIMEOUT, callLimit(limits.stallSeconds, deadline));
    setMilliseconds(request, INTERNET_OPTION_SEND_TIMEOUT, callLimit(limits.stallSeconds, deadline));
    const ULONGLONG started = GetTickCount64();
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) exchange.error = GetLastError();
    exchange.waitedMs = GetTickCount64() - started;
    return exchange;
}

// The body up to the cap. Reads only what has arrived, so that a stalled
// server leaves the bytes so far rather than a read that fails with them.
void readBody(HINTERNET request, const Limits& limits, const Deadline& deadline, Transfer& transfer) {
    Bytes& body = transfer.body;
    const std::uint64_t announced = announcedLength(request);
    if (announced > 0) body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(announced, limits.bodyCap)));
    for (;;) {
        if (deadline.passed()) {
            transfer.failure = Failure::tookTooLong;
            return;
        }
        DWORD available = 0;
        const ULONGLONG wait = callLimit(limits.stallSeconds, deadline);
        setMilliseconds(request, INTERNET_OPTION_RECEIVE_TIMEOUT, wait);
        const ULONGLONG waitStarted = GetTickCount64();
        if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
            // Wine reports a receive time-out as a lost connection: the wait tells.
            const bool timedOut =
                GetLastError() == ERROR_INTERNET_TIMEOUT || GetTickCount64() - waitStarted + 100 >= wait;
            transfer.failure = !timedOut ? Failure::connectionLost
                               : deadline.left() < 100 ? Failure::tookTooLong
                                                       : Failure::stalled;
            return;
        }
        if (available == 0) break;
        if (body.size() >= limits.bodyCap) {
            transfer.failure = Failure::bodyCap;
            return;
        }
        const std::size_t before = body.size();
        const std::size_t room = std::min({std::size_t{available}, kReadChunk, limits.bodyCap - before});
        body.resize(before + room);
        DWORD got = 0;
        const bool ok = InternetReadFile(request, body.data() + before, static_cast<DWORD>(room), &got);
        body.resize(before + (ok ? got : 0));
        if (!ok) {
            transfer.failure = GetLastError() != ERROR_INTERNET_TIMEOUT ? Failure::connectionLost
                               : deadline.left() < 100                  ? Failure::tookTooLong
                                                                        : Failure::stalled;
            return;
        }
        if (got == 0) break;
    }
    // WinINet ends a body cut short without complaint; its announced length tells.
    if (announced > 0 && body.size() < announced) transfer.failure = Failure::connectionLost;
}

}  // namespace

Transfer transfer(const std::string& target, const Limits& limits) {
    HINTERNET internet = openInternet();
    if (internet == nullptr) return failed(GetLastError());
    std::wstring current = withoutFragment(base::widenFromCodePage(target, kCodePage));
    const Deadline deadline{GetTickCount64() + ULONGLONG(std::max(limits.totalSeconds, 1L)) * 1000};
    for (long redirects = 0;; ++redirects) {
        if (deadline.passed()) return Transfer{.body = {}, .status = 0, .failure = Failure::tookTooLong, .detail = {}};
        const Target parts = parse(current);
        if (parts.host.empty()) {
            const bool address = !parts.scheme.empty();
            if (redirects > 0) return Transfer{.body = {}, .status = 302, .failure = Failure::redirectNotWeb, .detail = {}};
            return Transfer{.body = {}, .status = 0, .failure = address ? Failure::notWeb : Failure::badAddress, .detail = {}};
        }
        const Exchange exchange = send(internet, parts, limits, deadline);
        if (exchange.error != 0) {
            Transfer failure = failed(exchange.error);
            // A server silent before its headers: Wine reports the receive
            // time-out as a lost connection, as in readBody; the wait tells.
            if (failure.failure == Failure::connectionLost &&
                exchange.waitedMs + 100 >= ULONGLONG(limits.stallSeconds) * 1000) {
                failure.failure = Failure::stalled;
            }
            // Whichever time-out it was, the deadline came first.
            if ((failure.failure == Failure::stalled || failure.failure == Failure::connectionLost ||
                 failure.failure == Failure::connectTimedOut) &&
                deadline.left() < 100) {
                failure.failure = Failure::tookTooLong;
            }
            return failure;
        }
        HINTERNET request = exchange.request.get();
        const long status = static_cast<long>(queryNumber(request, HTTP_QUERY_STATUS_CODE));
        const std::wstring location = isRedirect(status) ? queryText(request, HTTP_QUERY_LOCATION) : L"";
        if (location.empty()) {
            Transfer transfer{.body = {}, .status = status, .failure = Failure::none, .detail = {}};
            readBody(request, limits, deadline, transfer);
            return transfer;
        }
        if (redirects == kMaxRedirects) {
            return Transfer{.body = {}, .status = status, .failure = Failure::tooManyRedirects, .detail = {}};
        }
        const std::wstring next = withoutFragment(resolve(current, location));
        if (parse(next).host.empty()) {
            return Transfer{.body = {}, .status = status, .failure = Failure::redirectNotWeb, .detail = {}};
        }
        current = next;
    }
}

void release() { sharedHandle().reset(); }

void prepare() {}

void debugLog(const std::string& line) { base::debugLog(G_LOG_DOMAIN, line); }

}  // namespace settings::backend
