// What each platform's download file (download_curl.cpp here) provides to
// download.cpp, which keeps the limits, the wording of failures and logging
// decisions in one place for every platform.
#pragma once

#include <cstddef>
#include <string>

#include "settings/download.h"

namespace settings::backend {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr const char* kAccept = "*/*";
constexpr long kMaxRedirects = 20;

struct Limits {
    long connectSeconds;
    long stallSeconds;     // no byte for this long ends the transfer
    long totalSeconds;     // the whole transfer, name lookup to last byte
    std::size_t bodyCap;   // bytes kept at most; more ends the transfer
};

// Why a transfer stopped early. download.cpp words each one.
enum class Failure {
    none,
    badAddress,            // not an address at all
    notWeb,                // a scheme other than http and https
    redirectNotWeb,        // a redirect to such an address
    hostNotFound,          // the host (or the proxy) has no address
    refused,               // nothing listens on the port
    cannotConnect,         // unreachable, or reset while connecting
    untrustedCertificate,  // the server's certificate does not verify
    secureChannel,         // the TLS handshake failed otherwise
    connectTimedOut,       // no connection within connectSeconds
    stalled,               // no byte within stallSeconds
    tookTooLong,           // not over within totalSeconds
    tooManyRedirects,      // more than kMaxRedirects
    bodyCap,               // the body would pass bodyCap
    connectionLost,        // closed before the answer was complete
    other,                 // Transfer::detail has the platform's own words
};

struct Transfer {
    Bytes body;
    long status = 0;  // of the last answer; 0 when none came
    Failure failure = Failure::none;
    std::string detail;  // for Failure::other
};

// The reason download() gives, in the same words on every platform, with
// the value of the limit that ended the transfer; "" for none.
std::string failureText(const Transfer& transfer, const Limits& limits);
// One GET of `target` (no fragment, not empty) as downloadBytes describes it.
Transfer transfer(const std::string& target, const Limits& limits);
// Closes the shared handle, if any.
void release();
// Loads what the first transfer would otherwise load; asks no server anything.
void prepare();
// A line for whoever debugs the program; not shown to the user.
void debugLog(const std::string& line);
// The same file also defines settings::cookieFilePath where a web engine
// keeps its cookies in a file of its own.

}  // namespace settings::backend
