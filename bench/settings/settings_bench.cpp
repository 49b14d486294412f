// Measures the settings path against plain baselines in the same run:
//   1. reading all fifteen keys from a 1 MiB document whose keys stand near
//      its end, against memmem looking for the same markers in the same bytes;
//   2. downloadBytes of a 64 MiB body from a loopback server, against the curl
//      command-line tool fetching the same body.
// Each side runs several rounds, interleaved; the median round counts. The
// curl command also pays for starting a process (about 10 ms here); the
// download keeps the body in memory, which costs a copy and fresh pages.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "settings/download.h"
#include "settings/remote_settings.h"
#include "goals.h"
#include "test_server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;


constexpr std::size_t kDocumentBytes = std::size_t{1} << 20;
constexpr std::size_t kBodyBytes = std::size_t{64} << 20;
constexpr int kExtractionRounds = 15;
constexpr int kDownloadRounds = 7;

double medianSeconds(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

double secondsOf(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Notice-board prose and links, the kind of text a settings page carries,
// with the keys' own characters (公告, 网址, 任务) all through it.
std::string settingsDocument() {
    const std::string filler = base::utf8ToCp936(
        "公告：今日任务大厅已更新，发布任务请先购买碎银。网址 http://example.test/page?id=12345&from=notice\r\n"
        "<a href=\"http://example.test/hall\">任务大厅</a> 标题 说明 [链接] 接手任务后请在三十分钟内完成。\r\n");
    std::string document;
    while (document.size() + filler.size() < kDocumentBytes - 4096) document += filler;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        document += std::string(key.startMarker) + "http://127.0.0.1:18936/kelpwing/page.html" +
                    std::string(key.endMarker) + "\r\n";
    }
    while (document.size() < kDocumentBytes) document += ' ';
    return document;
}

std::size_t extractAll(const std::string& document) {
    std::size_t total = 0;
    for (const settings::SettingKey& key : settings::settingKeys()) total += settings::readSetting(document, key).size();
    return total;
}

std::size_t memmemAll(const std::string& document) {
    std::size_t total = 0;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        const auto* start = static_cast<const char*>(
            memmem(document.data(), document.size(), key.startMarker.data(), key.startMarker.size()));
        if (start == nullptr) continue;
        start += key.startMarker.size();
        const auto* end = static_cast<const char*>(
            memmem(start, document.data() + document.size() - start, key.endMarker.data(), key.endMarker.size()));
        if (end != nullptr) total += end - start;
    }
    return total;
}

// curl -s -o OUTPUT URL; false when it could not run or failed.
bool runCurl(const std::string& url, const std::string& output) {
    std::vector<std::string> words = {"curl", "-s", "-o", output, "--noproxy", "*", url};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void printRow(const char* name, double seconds, double bytes) {
    std::printf("  %-26s %9.3f ms   %9.1f MB/s\n", name, seconds * 1e3, bytes / seconds / 1e6);
}

// A ratio for the reader, then as a figure line.
void printRatio(const char* name, const char* figure, double ratio, const bench::Goal& goal) {
    std::printf("  RATIO %-34s %5.2f   (goal %s %.2f: %s)\n", name, ratio, std::string(bench::senseSign(goal.sense)).c_str(),
                goal.value, bench::met(goal, ratio) ? "met" : "NOT MET");
    bench::printFigure(figure, ratio);
}

bool benchExtraction() {
    const std::string document = settingsDocument();
    const std::size_t expected = memmemAll(document);
    if (extractAll(document) != expected || expected == 0) {
        std::printf("extraction: results differ from memmem\n");
        return false;
    }
    std::vector<double> ours;
    std::vector<double> baseline;
    std::size_t sink = 0;
    for (int round = 0; round < kExtractionRounds; ++round) {
        ours.push_back(secondsOf([&] { sink += extractAll(document); }));
        baseline.push_back(secondsOf([&] { sink += memmemAll(document); }));
    }
    const double scanned = 15.0 * static_cast<double>(document.size());
    std::printf("Reading 15 keys from a %.1f MiB document (keys near the end; %.0f MB scanned per pass)\n",
                document.size() / 1048576.0, scanned / 1e6);
    printRow("extractBetween", medianSeconds(ours), scanned);
    printRow("memmem", medianSeconds(baseline), scanned);
    printRatio("extractBetween / memmem speed", "extraction_memmem_ratio", medianSeconds(baseline) / medianSeconds(ours),
               bench::kExtraction);
    return sink != 1;  // keeps the passes from being optimised away
}

bool benchDownload() {
    lanque::test::TestServer server;
    std::string body(kBodyBytes, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    server.serve("/big.bin", lanque::test::Reply{.body = std::move(body), .contentType = "application/octet-stream"});
    const std::string url = server.url("/big.bin");

    // curl into a file in memory keeps the body as downloadBytes does;
    // into /dev/null it only receives it.
    const std::string kept = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                             std::string("/lanque-settings-bench-") + std::to_string(getpid());
    if (!runCurl(url, "/dev/null")) {
        std::printf("download: the curl command is not available\n");
        return false;
    }
    std::vector<double> ours;
    std::vector<double> discarding;
    std::vector<double> keeping;
    bool complete = true;
    for (int round = 0; round < kDownloadRounds; ++round) {
        ours.push_back(secondsOf([&] { complete = complete && settings::downloadBytes(url).size() == kBodyBytes; }));
        discarding.push_back(secondsOf([&] { complete = complete && runCurl(url, "/dev/null"); }));
        keeping.push_back(secondsOf([&] { complete = complete && runCurl(url, kept); }));
        std::filesystem::remove(kept);
    }
    settings::releaseDownloads();
    if (!complete) {
        std::printf("download: a transfer was incomplete\n");
        return false;
    }
    std::printf("Downloading a %zu MiB body from a loopback server\n", kBodyBytes >> 20);
    printRow("downloadBytes (in memory)", medianSeconds(ours), kBodyBytes);
    printRow("curl -o /dev/null", medianSeconds(discarding), kBodyBytes);
    printRow(("curl -o " + kept.substr(0, kept.rfind('/')) + "/file").c_str(), medianSeconds(keeping), kBodyBytes);
    printRatio("downloadBytes / curl to /dev/null", "download_discarding_ratio",
               medianSeconds(discarding) / medianSeconds(ours), bench::kDownload);
    printRatio("downloadBytes / curl to a file", "download_keeping_ratio", medianSeconds(keeping) / medianSeconds(ours),
               bench::kDownload);
    return true;
}

}  // namespace

int main() {
    // A proxy of the caller's shell would stand between us and the loopback server.
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(variable);
    const bool extraction = benchExtraction();
    std::printf("\n");
    const bool download = benchDownload();
    bench::printGoal(bench::kExtraction);
    bench::printGoal(bench::kDownload);
    return extraction && download ? 0 : 1;
}
