// The program's one HTTP download.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace settings {

using Bytes = std::vector<std::uint8_t>;

// How one download went.
struct DownloadResult {
    Bytes body;           // exactly what downloadBytes gives
    long status = 0;      // HTTP status of the last answer; 0 when none came
    std::string failure;  // why the transfer stopped, in English ("connection refused"); "" when it did not
};

// HTTP/1.0 GET of the address (fragment cut off). Any answer's body is the
// result, error pages included; a failure before the first byte gives an empty
// body, a failure mid-body the bytes so far. Blocks the caller, which may be
// any thread.
DownloadResult download(const std::string& address);
// What went wrong, for a person: the failure and an error status ("HTTP 404"),
// joined by "; "; "" when neither.
std::string downloadProblem(const DownloadResult& result);
// The body of download(address); what went wrong is logged at debug level only.
Bytes downloadBytes(const std::string& address);
// Closes the shared handle; the next download opens a new one.
void releaseDownloads();
// Readies downloads ahead of the first (their library, the proxy lookup), so
// that it waits only on the server. Asks no server for anything.
void prepareDownloads();
// True while a download runs, on whichever thread, or a mark below lives.
// Downloads take turns; release and readying leave a running one alone.
bool downloadUnderway();
// Counts as a download under way for as long as it lives: for a caller that
// hands a download to a thread that has yet to start it.
class UnderwayMark {
public:
    UnderwayMark();
    ~UnderwayMark();
    UnderwayMark(const UnderwayMark&) = delete;
    UnderwayMark& operator=(const UnderwayMark&) = delete;
};

// The Netscape-format cookie file the web views persist to and downloads send.
std::string cookieFilePath();

}  // namespace settings
