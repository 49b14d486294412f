// The download on libcurl, with GIO's proxy settings and the web views'
// cookie file.
#define G_LOG_DOMAIN "lanque-settings"

#include <gio/gio.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "settings/download_backend.h"
#include "settings/libcurl.h"

namespace settings {
namespace backend {
namespace {

constexpr const char* kWebProtocols = "http,https";
constexpr long kReceiveBufferBytes = 256 * 1024;
// libcurl ends a transfer at its whole-time limit to within its clock's step.
constexpr curl_off_t kLimitSlackMicroseconds = 100000;

// Only made once libcurl has loaded.
struct EasyCloser {
    void operator()(CURL* handle) const { libcurl()->easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCloser>;

struct ListFreer {
    void operator()(curl_slist* list) const { libcurl()->slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListFreer>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct StrvFreer {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
struct ErrorFreer {
    void operator()(GError* error) const { g_error_free(error); }
};

// The one handle of the run: kept so connections and cookies carry over.
EasyHandle& sharedHandle() {
    static EasyHandle handle;
    return handle;
}

CURL* openHandle() {
    const Libcurl* curl = libcurl();
    if (curl == nullptr) return nullptr;
    EasyHandle& handle = sharedHandle();
    if (!handle) {
        handle.reset(curl->easy_init());
        // Cookie engine on, no file of its own. Set once: libcurl keeps a list
        // of these that curl_easy_reset forgets without freeing, which is why
        // every download sets all its options over instead of resetting.
        if (handle) curl->easy_setopt(handle.get(), CURLOPT_COOKIEFILE, "");
    }
    return handle.get();
}

// The desktop's proxy for the address, as GIO sees it (its resolver reads the
// desktop settings and the usual *_proxy variables). Empty means direct; an
// unanswered lookup leaves libcurl's own defaults in place.
void applyProxy(CURL* handle, const std::string& address) {
    const Libcurl& curl = *libcurl();  // loaded: there is a handle
    GError* rawError = nullptr;
    std::unique_ptr<gchar*, StrvFreer> answers(
        g_proxy_resolver_lookup(g_proxy_resolver_get_default(), address.c_str(), nullptr, &rawError));
    std::unique_ptr<GError, ErrorFreer> error(rawError);
    if (!answers) {
        curl.easy_setopt(handle, CURLOPT_PROXY, nullptr);
        return;
    }
    for (gchar** answer = answers.get(); *answer != nullptr; ++answer) {
        if (std::string_view(*answer) != "direct://") {
            curl.easy_setopt(handle, CURLOPT_PROXY, *answer);
            return;
        }
    }
    curl.easy_setopt(handle, CURLOPT_PROXY, "");
}

std::string readWholeFile(const std::string& path) {
    std::string text;
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) return text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, got);
    return text;
}

// The first seven tab-separated fields of a cookie line; empty when fewer.
std::string_view cookieFields(std::string_view line) {
    std::size_t end = std::string_view::npos;
    for (int field = 0; field < 7; ++field) {
        if (field > 0 && end == std::string_view::npos) return {};
        end = line.find('\t', field == 0 ? 0 : end + 1);
    }
    return line.substr(0, end);
}

// The web views' cookie file has an eighth (SameSite) column that libcurl
// rejects, so hand it the first seven fields of each line ourselves.
void loadCookies(CURL* handle) {
    const Libcurl& curl = *libcurl();  // loaded: there is a handle
    const std::string text = readWholeFile(cookieFilePath());
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with('#') && !line.starts_with("#HttpOnly_")) continue;
        const std::string cookie(cookieFields(line));
        if (!cookie.empty()) curl.easy_setopt(handle, CURLOPT_COOKIELIST, cookie.c_str());
    }
}

// Room for an announced body in one piece. A large one is backed by huge
// pages where the system allows it: filling 64 MiB of ordinary pages costs
// about as much page faulting as receiving it over loopback.
void reserveBody(Bytes& bytes, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    bytes.reserve(size);
    if (size < 4 * kHugePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

struct BodySink {
    CURL* handle;
    std::size_t cap;
    Bytes bytes;
    bool sized = false;
    bool capped = false;  // more was offered than the cap leaves room for
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    const Libcurl& curl = *libcurl();  // loaded: there is a handle
    auto& sink = *static_cast<BodySink*>(user);
    if (!sink.sized) {
        sink.sized = true;
        curl_off_t announced = -1;
        if (curl.easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0) {
            reserveBody(sink.bytes, std::min(static_cast<std::size_t>(announced), sink.cap));
        }
    }
    const std::size_t offered = size * count;
    const std::size_t taken = std::min(offered, sink.cap - sink.bytes.size());
    sink.bytes.insert(sink.bytes.end(), data, data + taken);
    sink.capped = taken < offered;
    return taken;  // short of `offered` once the cap is reached: libcurl stops
}

struct CodeFailure {
    CURLcode code;
    Failure failure;
};

// libcurl's results by what they mean to someone setting up a server. A
// refused connection and the two time-outs are told apart in failureOf.
constexpr CodeFailure kCodeFailures[] = {
    // libcurl result                    failure
    {CURLE_URL_MALFORMAT,                Failure::badAddress},
    {CURLE_UNSUPPORTED_PROTOCOL,         Failure::notWeb},
    {CURLE_COULDNT_RESOLVE_HOST,         Failure::hostNotFound},
    {CURLE_COULDNT_RESOLVE_PROXY,        Failure::hostNotFound},
    {CURLE_COULDNT_CONNECT,              Failure::cannotConnect},
    {CURLE_PEER_FAILED_VERIFICATION,     Failure::untrustedCertificate},
    {CURLE_SSL_CONNECT_ERROR,            Failure::secureChannel},
    {CURLE_OPERATION_TIMEDOUT,           Failure::stalled},
    {CURLE_TOO_MANY_REDIRECTS,           Failure::tooManyRedirects},
    {CURLE_PARTIAL_FILE,                 Failure::connectionLost},
    {CURLE_RECV_ERROR,                   Failure::connectionLost},
    {CURLE_SEND_ERROR,                   Failure::connectionLost},
    {CURLE_GOT_NOTHING,                  Failure::connectionLost},
};

Failure failureOf(CURLcode code, CURL* handle, const BodySink& sink, long status, long totalSeconds) {
    const Libcurl& curl = *libcurl();  // loaded: there is a handle
    if (code == CURLE_OK) return Failure::none;
    if (code == CURLE_WRITE_ERROR && sink.capped) return Failure::bodyCap;
    Failure failure = Failure::other;
    for (const CodeFailure& row : kCodeFailures) {
        if (row.code == code) failure = row.failure;
    }
    if (failure == Failure::cannotConnect) {
        long osError = 0;
        curl.easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
        if (osError == ECONNREFUSED) return Failure::refused;
    }
    if (failure == Failure::stalled) {
        // The three limits end a transfer with the same result; the time it took tells.
        curl_off_t total = 0, connected = 0;
        curl.easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &total);
        if (total + kLimitSlackMicroseconds >= curl_off_t{totalSeconds} * 1000000) return Failure::tookTooLong;
        curl.easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0) return Failure::connectTimedOut;
    }
    // With a 3xx answer in hand, the other scheme was the redirect's target.
    if (failure == Failure::notWeb && status / 100 == 3) return Failure::redirectNotWeb;
    return failure;
}

}  // namespace

Transfer transfer(const std::string& target, const Limits& limits) {
    CURL* handle = openHandle();
    if (handle == nullptr) {
        return Transfer{.body = {}, .status = 0, .failure = Failure::other, .detail = "cannot start libcurl"};
    }
    const Libcurl& curl = *libcurl();

    BodySink sink{.handle = handle, .cap = limits.bodyCap, .bytes = {}};
    const std::string acceptHeader = std::string("Accept: ") + kAccept;
    HeaderList headers(curl.slist_append(nullptr, acceptHeader.c_str()));
    char errorText[CURL_ERROR_SIZE] = "";

    curl.easy_setopt(handle, CURLOPT_URL, target.c_str());
    curl.easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl.easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl.easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    // The whole transfer, however the server trickles.
    curl.easy_setopt(handle, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // One request per connection, as HTTP/1.0 has it. Servers that answer a
    // 1.0 request with keep-alive anyway may close a reused connection just
    // as the next request goes out, which fails that request.
    curl.easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl.easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl.easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    applyProxy(handle, target);
    loadCookies(handle);

    // Whatever arrived is the answer, whether or not the transfer ended well.
    const CURLcode code = curl.easy_perform(handle);
    long status = 0;
    curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    const Failure failure = failureOf(code, handle, sink, status, limits.totalSeconds);
    curl.easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl.easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
    curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    return Transfer{
        .body = std::move(sink.bytes),
        .status = status,
        .failure = failure,
        .detail = failure == Failure::other ? std::string(*errorText != '\0' ? errorText : curl.easy_strerror(code))
                                            : std::string(),
    };
}

void release() { sharedHandle().reset(); }

void prepare() {
    // The library, its TLS set-up and the proxy lookup's modules; no
    // connection is made.
    if (openHandle() != nullptr) g_proxy_resolver_get_default();
}

void debugLog(const std::string& line) { g_debug("%s", line.c_str()); }

}  // namespace backend

std::string cookieFilePath() {
    return std::string(g_get_user_data_dir()) + "/lanque-portal/cookies.txt";
}

}  // namespace settings
