// What every download test shares, and the few things in which the two
// download backends (libcurl on Linux, WinINet on Windows) differ on purpose.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/download.h"
#include "test_server.h"

namespace download_test {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

inline std::string text(const settings::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Headers the backend sends besides Host, User-Agent and Accept, with their
// values: none from libcurl; WinINet asks proxies and caches not to answer
// from their copies.
std::vector<std::pair<std::string, std::string>> backendHeaders();
// The backend's wording of a failure where it cannot tell as much as libcurl:
// WinINet reports a refused connection as one it could not make.
std::string backendWording(const std::string& wording);
// The request target a proxy receives for an absolute address: as written
// from libcurl, with the default port spelled out from WinINet. (The
// desktop's proxy comes from http_proxy on Linux and, under Wine, on
// Windows too; Windows itself takes it from the Internet Options.)
std::string proxiedTarget(const std::string& address);
// Empties the cookie store downloads use: the web views' cookie file on
// Linux, WinINet's store for the test server's address on Windows.
void forgetCookies(const lanque::test::TestServer& server);

class Download : public ::testing::Test {
protected:
    void TearDown() override {
        settings::releaseDownloads();
        forgetCookies(server);
    }

    std::string get(std::string_view target) { return text(settings::downloadBytes(server.url(target))); }

    lanque::test::TestServer server;
};

}  // namespace download_test
