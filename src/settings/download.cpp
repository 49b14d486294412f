#include "settings/download.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "settings/download_backend.h"

namespace settings {
namespace {

using backend::Failure;
using backend::Limits;

// Each limit can be lowered for tests by the environment variable beside it.
constexpr Limits kDefaultLimits = {
    .connectSeconds = 60,               // LANQUE_CONNECT_TIMEOUT
    .stallSeconds = 60,                 // LANQUE_STALL_TIMEOUT
    .totalSeconds = 30,                 // LANQUE_TOTAL_TIMEOUT: a trickle is never a stall
    .bodyCap = std::size_t{256} << 20,  // LANQUE_BODY_CAP, in bytes
};

struct FailureText {
    Failure failure;
    std::string_view text;
};

// The same words on every platform; a limit's value follows in brackets.
constexpr FailureText kFailureTexts[] = {
    // failure                         reason as printed and logged
    {Failure::badAddress,              "not a usable address"},
    {Failure::notWeb,                  "not an http or https address"},
    {Failure::redirectNotWeb,          "redirected to an address that is not http or https"},
    {Failure::hostNotFound,            "host not found"},
    {Failure::refused,                 "connection refused"},
    {Failure::cannotConnect,           "cannot connect"},
    {Failure::untrustedCertificate,    "certificate not trusted"},
    {Failure::secureChannel,           "secure connection failed"},
    {Failure::connectTimedOut,         "timed out connecting"},
    {Failure::stalled,                 "timed out waiting for data"},
    {Failure::tookTooLong,             "took longer than the limit"},
    {Failure::tooManyRedirects,        "too many redirects"},
    {Failure::bodyCap,                 "body larger than the cap"},
    {Failure::connectionLost,          "connection closed before the answer was complete"},
    {Failure::other,                   "download failed"},
};

// Falls back when the variable is unset, empty, zero, out of range or followed by other text: "90"
// gives 90, "90s" gives the fallback.
unsigned long long positiveFromEnvironment(const char* variable, unsigned long long fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    // strtoull leaves errno alone on success, so an old error would otherwise look like an
    // overflow here.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value > 0 ? value : fallback;
}

Limits currentLimits() {
    return Limits{
        .connectSeconds = static_cast<long>(positiveFromEnvironment("LANQUE_CONNECT_TIMEOUT", kDefaultLimits.connectSeconds)),
        .stallSeconds = static_cast<long>(positiveFromEnvironment("LANQUE_STALL_TIMEOUT", kDefaultLimits.stallSeconds)),
        .totalSeconds = static_cast<long>(positiveFromEnvironment("LANQUE_TOTAL_TIMEOUT", kDefaultLimits.totalSeconds)),
        .bodyCap = static_cast<std::size_t>(positiveFromEnvironment("LANQUE_BODY_CAP", kDefaultLimits.bodyCap)),
    };
}

// One transfer at a time: the backends share one handle.
std::mutex& transferTurn() {
    static std::mutex turn;
    return turn;
}

std::atomic<int>& transfersUnderway() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

std::string backend::failureText(const Transfer& transfer, const Limits& limits) {
    if (transfer.failure == Failure::none) return {};
    if (transfer.failure == Failure::other && !transfer.detail.empty()) return transfer.detail;
    std::string text;
    for (const FailureText& row : kFailureTexts) {
        if (row.failure == transfer.failure) text = row.text;
    }
    switch (transfer.failure) {
        case Failure::connectTimedOut: return text + " (" + std::to_string(limits.connectSeconds) + " s)";
        case Failure::stalled: return text + " (" + std::to_string(limits.stallSeconds) + " s)";
        case Failure::tookTooLong: return text + " (" + std::to_string(limits.totalSeconds) + " s)";
        case Failure::bodyCap: return text + " (" + std::to_string(limits.bodyCap) + " bytes)";
        default: return text;
    }
}

DownloadResult download(const std::string& address) {
    const std::string target = address.substr(0, address.find('#'));
    const Limits limits = currentLimits();
    backend::Transfer transfer;
    if (target.empty()) {
        transfer.failure = Failure::badAddress;
    } else {
        const UnderwayMark underway;
        const std::lock_guard turn(transferTurn());
        transfer = backend::transfer(target, limits);
    }
    std::string failure = backend::failureText(transfer, limits);
    return DownloadResult{.body = std::move(transfer.body), .status = transfer.status, .failure = std::move(failure)};
}

std::string downloadProblem(const DownloadResult& result) {
    std::string problem = result.failure;
    // Both can apply: a 404 page that stalls under a 60 second limit gives "timed out waiting for
    // data (60 s); HTTP 404".
    if (result.status >= 400) problem += (problem.empty() ? "HTTP " : "; HTTP ") + std::to_string(result.status);
    return problem;
}

Bytes downloadBytes(const std::string& address) {
    DownloadResult result = download(address);
    if (const std::string problem = downloadProblem(result); !problem.empty()) {
        backend::debugLog("download of " + address + ": " + problem);
    }
    // A member of a local is not moved implicitly on return; without std::move the whole body
    // would be copied.
    return std::move(result.body);
}

void releaseDownloads() {
    // A download abandoned at the end keeps the handle: it dies with the process.
    if (const std::unique_lock turn(transferTurn(), std::try_to_lock); turn.owns_lock()) backend::release();
}

void prepareDownloads() {
    // A download under way has readied everything already.
    if (const std::unique_lock turn(transferTurn(), std::try_to_lock); turn.owns_lock()) backend::prepare();
}

bool downloadUnderway() { return transfersUnderway() > 0; }

UnderwayMark::UnderwayMark() { ++transfersUnderway(); }

UnderwayMark::~UnderwayMark() { --transfersUnderway(); }

}  // namespace settings
