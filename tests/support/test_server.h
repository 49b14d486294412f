// A loopback HTTP server for tests: answers by path, records every request.
//
//   lanque::test::TestServer server;            // listening when constructed
//   server.serve("/kelpwing/en.txt", {.body = document});
//   download(server.url("/kelpwing/en.txt"));
//   server.requests()[0].requestLine();          // "GET /kelpwing/en.txt HTTP/1.0"
//
// Routes may be set or replaced at any time from the test's thread; the server
// answers on its own threads. Unknown paths get a 404 page. The destructor
// wakes any stalled answer and stops the server.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lanque::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;   // "GET"
    std::string target;   // path and query exactly as sent
    std::string path;     // target without the query
    std::string version;  // "HTTP/1.0"
    HeaderList headers;   // sorted by name, names as sent
    // What came after the head (Linux's listener records it); a multipart
    // form as its parts, each as `name="n"; filename="f"`, a blank line, its bytes.
    std::string body = {};

    // "GET /path?query HTTP/1.0"
    std::string requestLine() const;
    // The first value of the header, its name compared without case; "" when absent.
    std::string header(std::string_view name) const;
    // How many times the header was sent.
    std::size_t headerCount(std::string_view name) const;
};

struct Reply {
    std::string body;  // bytes, NULs allowed
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    HeaderList headers = {};  // extra response headers
};

// Computes the answer from the request, for routes whose answer varies.
using Responder = std::function<Reply(const RecordedRequest&)>;

class TestServer {
public:
    TestServer();  // 127.0.0.1 on a free port
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" + target
    std::string url(std::string_view target) const;

    void serve(const std::string& path, Reply reply);
    void serve(const std::string& path, Responder responder);
    // Answers with `status` and a Location header (absolute or relative).
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Announces `announcedLength` bytes, sends `prefix`, then closes the connection.
    void closeMidBody(const std::string& path, std::string prefix, std::size_t announcedLength);
    // Sends `prefix`, then nothing until `hold` has passed, then `rest`. A client
    // that gives up on a stalled body ends up with `prefix` only. A server that
    // stops meanwhile closes the connection instead of sending `rest`.
    void stall(const std::string& path, std::string prefix, std::string rest, std::chrono::milliseconds hold);
    // Sends `body` a byte at a time, `every` apart, so that no stall limit
    // ever ends it; a server that stops meanwhile closes the connection.
    void trickle(const std::string& path, std::string body, std::chrono::milliseconds every);
    // Announces `announcedLength` bytes, sends `head` at once, then trickles
    // `body` as trickle() does, then closes the connection.
    void trickleAfter(const std::string& path, std::string head, std::string body, std::chrono::milliseconds every,
                      std::size_t announcedLength);
    // How many answers so far found their connection closed by the client
    // before they were all sent.
    std::size_t abandoned() const;

    // Every request so far, in order of arrival.
    std::vector<RecordedRequest> requests() const;
    // The requests for one path (query ignored).
    std::vector<RecordedRequest> requestsFor(std::string_view path) const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lanque::test
