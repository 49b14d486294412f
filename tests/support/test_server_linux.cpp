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
    return recorded;
}

// Bodies above this are streamed from the route's own copy instead of being
// copied into every response (benchmarks serve tens of megabytes).
constexpr std::size_t kStreamedBody = 64 * 1024;
constexpr std::size_t kStreamChunk = 256 * 1024;

void apply(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    response.set_content(reply.body, reply.contentType);
}

void applyShared(const std::shared_ptr<const Reply>& reply, httplib::Response& response) {
    if (reply->body.size() <= kStreamedBody) {
        apply(*reply, response);
        return;
    }
    response.status = reply->status;
    for (const auto& [name, value] : reply->headers) response.set_header(name, value);
    response.set_content_provider(reply->body.size(), reply->contentType,
                                  [reply](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      return sink.write(reply->body.data() + offset, std::min(length, kStreamChunk));
                                  });
}

void answer(Book& book, const Route& route, const RecordedRequest& request, httplib::Response& response) {
    std::visit(
        Overloaded{
            [&](const std::shared_ptr<const Reply>& reply) { applyShared(reply, response); },
            [&](const Responder& responder) { apply(responder(request), response); },
            [&](const CutShort& cut) {
                response.set_content_provider(cut.announcedLength, "application/octet-stream",
                                              [prefix = cut.prefix](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                                  // Returning false makes httplib drop the connection.
                                                  return offset == 0 && !prefix.empty() &&
                                                         sink.write(prefix.data(), prefix.size());
                                              });
            },
            [&](const Stalled& stalled) {
                response.set_content_provider(
                    stalled.prefix.size() + stalled.rest.size(), "application/octet-stream",
                    [&book, stalled](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        if (offset == 0 && !stalled.prefix.empty()) return sink.write(stalled.prefix.data(), stalled.prefix.size());
                        if (!book.hold(stalled.hold) || stalled.rest.empty()) return false;
                        return sink.write(stalled.rest.data(), stalled.rest.size());
                    });
            },
        },
        route);
}

class HttplibListener final : public Listener {
public:
    explicit HttplibListener(Book& book) {
        server_.Get(".*", [&book](const httplib::Request& request, httplib::Response& response) {
            const RecordedRequest recorded = record(request);
            answer(book, book.take(recorded), recorded, response);
        });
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
