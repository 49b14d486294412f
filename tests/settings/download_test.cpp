#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "download_fixture.h"
#include "scoped_env.h"
#include "settings/document.h"

namespace {

using lanque::test::Reply;
using lanque::test::TestServer;
using settings::downloadBytes;
using namespace download_test;

TEST_F(Download, RequestLineIsHttp10WithoutTheFragment) {
    server.serve("/kelpwing/en.txt", Reply{.body = "document"});
    EXPECT_EQ(get("/kelpwing/en.txt?v=1&w=%20#part"), "document");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine(), "GET /kelpwing/en.txt?v=1&w=%20 HTTP/1.0");
}

TEST_F(Download, SendsOnlyHostUserAgentAndAccept) {
    server.serve("/a", Reply{.body = "a"});
    get("/a");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.header("User-Agent"), kUserAgent);
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers) names.insert(name);
    std::set<std::string> expected = {"Accept", "Host", "User-Agent"};
    for (const auto& [name, value] : backendHeaders()) {
        expected.insert(name);
        EXPECT_EQ(request.header(name), value) << name;
    }
    EXPECT_EQ(names, expected);
}

TEST_F(Download, AnyAnswersBodyIsTheResult) {
    const struct {
        const char* name;
        int status;
        std::string body;
    } answers[] = {
        {"ok", 200, "K[v]K"},
        {"not found page", 404, "<html>missing</html>"},
        {"server error page", 500, "oops"},
        {"unavailable", 503, "later"},
        {"no content type of interest", 200, std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        server.serve("/page", Reply{.body = answer.body, .status = answer.status});
        EXPECT_EQ(get("/page"), answer.body);
    }
    EXPECT_EQ(get("/no-such-route"), "not found: /no-such-route");
}

TEST_F(Download, FollowsARedirectChain) {
    server.redirect("/first", "/second");
    server.redirect("/second", server.url("/third?x=1"), 301);
    server.redirect("/third", "/last#ignored", 307);
    server.serve("/last", Reply{.body = "arrived"});
    EXPECT_EQ(get("/first"), "arrived");
    std::vector<std::string> lines;
    for (const auto& request : server.requests()) {
        lines.push_back(request.requestLine());
        EXPECT_EQ(request.header("User-Agent"), kUserAgent);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /first HTTP/1.0", "GET /second HTTP/1.0",
                                                "GET /third?x=1 HTTP/1.0", "GET /last HTTP/1.0"}));
}

TEST_F(Download, RedirectLoopStopsAfterTwentyRedirects) {
    server.redirect("/loop", "/loop");
    EXPECT_EQ(get("/loop"), "");
    EXPECT_EQ(server.requestsFor("/loop").size(), 21u);
}

TEST_F(Download, RedirectToAFileIsNotFollowed) {
    const std::filesystem::path secret = std::filesystem::temp_directory_path() / "lanque-download-secret.txt";
    std::ofstream(secret) << "local secret";
    server.redirect("/to-file", "file://" + secret.generic_string());
    const std::string result = get("/to-file");
    EXPECT_EQ(result.find("local secret"), std::string::npos) << result;
    EXPECT_EQ(server.requests().size(), 1u);
    std::filesystem::remove(secret);
}

TEST_F(Download, ConnectionClosedMidBodyGivesTheBytesSoFar) {
    server.closeMidBody("/cut", "partial body", 100000);
    server.closeMidBody("/cut-at-once", "", 100000);
    EXPECT_EQ(get("/cut"), "partial body");
    EXPECT_EQ(get("/cut-at-once"), "");
}

TEST_F(Download, NothingFromAnAddressThatCannotBeFetched) {
    int closedPort = 0;
    {
        TestServer gone;
        closedPort = gone.port();
    }
    const std::string addresses[] = {
        "",
        "#only-a-fragment",
        "not an address",
        "http://127.0.0.1:" + std::to_string(closedPort) + "/refused",
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/other-protocol",
        "file:///etc/hostname",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(downloadBytes(address).empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Download, StalledBodyGivesUpWithTheBytesSoFar) {
    const ScopedEnv stall("LANQUE_STALL_TIMEOUT", "1");
    // The rest would arrive after ten seconds; a working stall limit never sees it.
    server.stall("/slow", "h", "ead and tail", std::chrono::seconds(10));
    EXPECT_EQ(get("/slow"), "h");
}

// A trickle is never a stall, a silence may be shorter than the stall limit
// and still too long: the whole-time limit ends each with what came.
TEST_F(Download, TheWholeTimeLimitEndsWhateverTheServerDoes) {
    const ScopedEnv total("LANQUE_TOTAL_TIMEOUT", "2");
    server.trickle("/trickle", std::string(1000, 't'), std::chrono::milliseconds(200));
    server.stall("/silent-body", "head", "tail", std::chrono::seconds(10));
    server.stall("/silent-answer", "", "late", std::chrono::seconds(10));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {{"trickle", "/trickle"}, {"silent after a first part", "/silent-body"}, {"silent after the headers", "/silent-answer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const settings::DownloadResult result = settings::download(server.url(c.path));
        EXPECT_EQ(result.failure, "took longer than the limit (2 s)");
        EXPECT_EQ(result.status, 200);
        const std::string body = text(result.body);
        if (c.path == "/trickle") {
            EXPECT_FALSE(body.empty()) << "the bytes that came are kept";
            EXPECT_LT(body.size(), 1000u);
            EXPECT_EQ(body, std::string(body.size(), 't'));
        } else {
            EXPECT_EQ(body, c.path == "/silent-body" ? "head" : "");
        }
    }
}

TEST_F(Download, BodyIsCutAtTheCap) {
    const ScopedEnv cap("LANQUE_BODY_CAP", "1000");
    std::string body;
    for (int i = 0; body.size() < 5000; ++i) body += std::to_string(i) + ",";
    const struct {
        const char* name;
        std::size_t size;
        std::size_t expected;
    } cases[] = {
        {"below the cap", 999, 999},
        {"at the cap", 1000, 1000},
        {"one over", 1001, 1000},
        {"far over", 5000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/big", Reply{.body = body.substr(0, c.size)});
        EXPECT_EQ(get("/big"), body.substr(0, c.expected));
    }
}

// What a person setting up a server is told, and what the portal logs: the
// body stays what downloadBytes gives.
TEST_F(Download, SaysWhyItFailed) {
    const ScopedEnv stall("LANQUE_STALL_TIMEOUT", "1");
    const ScopedEnv cap("LANQUE_BODY_CAP", "1000");
    int closedPort = 0;
    {
        TestServer gone;
        closedPort = gone.port();
    }
    const std::string big(1500, 'x');
    server.serve("/ok", Reply{.body = "K[v]K"});
    server.serve("/missing", Reply{.body = "<html>missing</html>", .status = 404});
    server.serve("/big", Reply{.body = big});
    server.serve("/big-error", Reply{.body = big, .status = 500});
    server.stall("/slow", "h", "ead and tail", std::chrono::seconds(10));
    server.redirect("/loop", "/loop");
    server.closeMidBody("/cut", "partial", 100000);
    server.redirect("/to-file", "file:///etc/hostname");
    // No status line before the stall limit.
    server.serve("/silent", [](const lanque::test::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return Reply{.body = "late"};
    });
    const struct {
        const char* name;
        std::string address;
        std::string body;
        long status;
        std::string failure;
        std::string problem;
    } cases[] = {
        {"whole answer", server.url("/ok"), "K[v]K", 200, "", ""},
        {"error page", server.url("/missing"), "<html>missing</html>", 404, "", "HTTP 404"},
        {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", "", 0,
         backendWording("connection refused"), backendWording("connection refused")},
        {"stalled body", server.url("/slow"), "h", 200, "timed out waiting for data (1 s)",
         "timed out waiting for data (1 s)"},
        {"silent server", server.url("/silent"), "", 0, "timed out waiting for data (1 s)",
         "timed out waiting for data (1 s)"},
        {"redirect loop", server.url("/loop"), "", 302, "too many redirects", "too many redirects"},
        {"body over the cap", server.url("/big"), big.substr(0, 1000), 200, "body larger than the cap (1000 bytes)",
         "body larger than the cap (1000 bytes)"},
        {"error page over the cap", server.url("/big-error"), big.substr(0, 1000), 500,
         "body larger than the cap (1000 bytes)", "body larger than the cap (1000 bytes); HTTP 500"},
        {"closed mid-body", server.url("/cut"), "partial", 200, "connection closed before the answer was complete",
         "connection closed before the answer was complete"},
        {"redirect to a file", server.url("/to-file"), "", 302, "redirected to an address that is not http or https",
         "redirected to an address that is not http or https"},
        {"other scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", "", 0,
         "not an http or https address", "not an http or https address"},
        {"host not found", "http://portal.invalid/x", "", 0, "host not found", "host not found"},
        {"empty address", "#only-a-fragment", "", 0, "not a usable address", "not a usable address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const settings::DownloadResult result = settings::download(c.address);
        EXPECT_EQ(text(result.body), c.body);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(settings::downloadProblem(result), c.problem);
    }
}

TEST_F(Download, SettingsDocumentStopsAtNul) {
    const ScopedEnv host("LANQUE_SETTINGS_HOST", "127.0.0.1:" + std::to_string(server.port()));
    server.serve("/kelpwing/en.txt", Reply{.body = std::string("K[v]K\0L[hidden]L", 16)});
    const std::string document = settings::fetchSettingsDocument(downloadBytes);
    EXPECT_EQ(document, "K[v]K");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].requestLine(), "GET /kelpwing/en.txt HTTP/1.0");
}

TEST_F(Download, GoesThroughTheDesktopProxy) {
    const ScopedEnv proxy("http_proxy", server.url(""));
    const std::string address = "http://portal.invalid/kelpwing/en.txt?v=2";
    const std::string asSent = proxiedTarget(address);
    server.serve(asSent.substr(0, asSent.find('?')), Reply{.body = "via proxy"});
    EXPECT_EQ(text(downloadBytes(address + "#fragment")), "via proxy");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].requestLine(), "GET " + asSent + " HTTP/1.0");
}

TEST_F(Download, WorksAgainAfterRelease) {
    server.serve("/page", Reply{.body = "x"});
    EXPECT_EQ(get("/page"), "x");
    EXPECT_EQ(get("/page"), "x");
    settings::releaseDownloads();
    settings::releaseDownloads();
    EXPECT_EQ(get("/page"), "x");
    EXPECT_EQ(server.requests().size(), 3u);
}

}  // namespace
