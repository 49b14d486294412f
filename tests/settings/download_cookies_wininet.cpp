// Windows: downloads share WinINet's cookie store with the web browser
// control; there is no cookie file of the program's own.
#include <windows.h>
#include <wininet.h>

#include "base/wide_win32.h"
#include "download_fixture.h"

namespace {

using lanque::test::Reply;
using namespace download_test;

// Both cookies belong to the same host, but the second is stored under /elsewhere/, so a request
// for /page must carry only the first.
TEST_F(Download, SendsCookiesFromTheSystemStore) {
    const std::wstring address = base::widen(server.url("/"));
    ASSERT_TRUE(InternetSetCookieW(address.c_str(), L"plain", L"one"));
    ASSERT_TRUE(InternetSetCookieW(base::widen(server.url("/elsewhere/")).c_str(), L"other", L"path"));
    server.serve("/page", Reply{.body = "x"});
    get("/page");
    const std::string cookies = server.requests().at(0).header("Cookie");
    EXPECT_NE(cookies.find("plain=one"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("other="), std::string::npos) << cookies;
}

// The first /page request goes out before the login and must have no cookie, which shows that the
// store began empty. The cookie set by /login then has to appear on the second one, so the order
// of the three downloads matters.
TEST_F(Download, KeepsCookiesTheServerSetsForTheNextDownload) {
    server.serve("/login", Reply{.body = "in", .headers = {{"Set-Cookie", "session=two; Path=/"}}});
    server.serve("/page", Reply{.body = "x"});
    EXPECT_EQ(get("/page"), "x");
    EXPECT_EQ(get("/login"), "in");
    EXPECT_EQ(get("/page"), "x");
    const auto requests = server.requestsFor("/page");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headerCount("Cookie"), 0u);
    EXPECT_EQ(requests[1].header("Cookie"), "session=two");
}

// The cookie arrives with the 302 answer itself, so it must be stored before the redirect is
// followed. A single get() makes both requests, and the second must already carry it.
TEST_F(Download, CookiesSetOnARedirectAreSentToItsTarget) {
    server.serve("/step", Reply{.body = "moved", .status = 302,
                                .headers = {{"Location", "/target"}, {"Set-Cookie", "hop=three; Path=/"}}});
    server.serve("/target", Reply{.body = "arrived"});
    EXPECT_EQ(get("/step"), "arrived");
    ASSERT_EQ(server.requestsFor("/target").size(), 1u);
    EXPECT_EQ(server.requestsFor("/target")[0].header("Cookie"), "hop=three");
}

}  // namespace
