// The loopback test server's listener on cpp-httplib.
#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "test_server_routes.h"

namespace lanque::test {
namespace {

RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded{
        .method = request.method,
        .target = request.target,
        .path = request.target.substr(0, request.target.find('?')),
        .version = request.version,
        .headers = {},
    };
    for (const auto& [name, value] : request.headers) {
        // httplib adds these itself; they were not on the wire.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        recorded.headers.emplace_back(name, value);
    }
    recorded.body = request.body;
    // httplib takes a form's parts apart and leaves the body empty: they are
    // written down again, one part after another, each with its names.
    for (const auto& [name, part] : request.files) {
        recorded.body += "name=\"" + part.name + "\"; filename=\"" + part.filename + "\"\r\n\r\n" + part.content +
                         "\r\n";
    }
    return recorded;
}

// Bodies above this are streamed from the route's own copy instead of being
// copied into every response (benchmarks serve tens of megabytes).
constexpr std::size_t kStreamedBody = 64 * 1024;
constexpr std::size_t kStreamChunk = 256 * 1024;

void respond(Book& book, Answer answer, httplib::Response& response) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (answer.whole() && answer.length <= kStreamedBody) {
        response.set_content(*answer.parts.front().bytes, answer.contentType);
        return;
    }
    auto shared = std::make_shared<const Answer>(std::move(answer));
    response.set_content_provider(
        shared->length, shared->contentType, [&book, shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // All of it goes in the first call; returning false makes httplib
            // drop the connection, which ends an answer shorter than announced.
            if (offset != 0) return false;
            std::size_t sent = 0;
            const bool ok = sendParts(book, *shared, [&sink, &sent](std::string_view bytes) {
                for (std::size_t at = 0; at < bytes.size(); at += kStreamChunk) {
                    const std::size_t chunk = std::min(kStreamChunk, bytes.size() - at);
                    if (!sink.write(bytes.data() + at, chunk)) return false;
                    sent += chunk;
                }
                return true;
            });
            return ok && sent == shared->length;
        });
}

class HttplibListener final : public Listener {
public:
    explicit HttplibListener(Book& book) {
        const auto answer = [&book](const httplib::Request& request, httplib::Response& response) {
            const RecordedRequest recorded = record(request);
            respond(book, answerFor(book.take(recorded), recorded), response);
        };
        server_.Get(".*", answer);
        // Pages' forms and uploads.
        server_.Post(".*", answer);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("test server: cannot listen on 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~HttplibListener() override {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const override { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace

std::unique_ptr<Listener> startListening(Book& book) { return std::make_unique<HttplibListener>(book); }

}  // namespace lanque::test
