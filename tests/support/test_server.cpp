#include "test_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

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

}  // namespace

using Handler = std::function<void(const RecordedRequest&, httplib::Response&)>;

struct TestServer::State {
    httplib::Server server;
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable wake;  // stalled answers wait on it
    bool stopping = false;
    std::map<std::string, Handler, std::less<>> routes;
    std::vector<RecordedRequest> requests;

    void route(const std::string& path, Handler handler) {
        const std::lock_guard lock(mutex);
        routes[path] = std::move(handler);
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        const RecordedRequest recorded = record(request);
        Handler handler;
        {
            const std::lock_guard lock(mutex);
            requests.push_back(recorded);
            if (auto found = routes.find(recorded.path); found != routes.end()) handler = found->second;
        }
        if (handler) {
            handler(recorded, response);
        } else {
            apply({.body = "not found: " + recorded.path, .status = 404}, response);
        }
    }

    // Waits until the server stops or `hold` passes; false when stopping.
    bool hold(std::chrono::milliseconds hold) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, hold, [this] { return stopping; });
    }
};

TestServer::TestServer() : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.server.Get(".*", [&state](const httplib::Request& request, httplib::Response& response) {
        state.answer(request, response);
    });
    state.port = state.server.bind_to_any_port("127.0.0.1");
    if (state.port <= 0) throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    state.thread = std::thread([&state] { state.server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so wait for it.
    while (!state.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

int TestServer::port() const { return state_->port; }

std::string TestServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(target);
}

void TestServer::serve(const std::string& path, Reply reply) {
    auto shared = std::make_shared<const Reply>(std::move(reply));
    state_->route(path, [shared](const RecordedRequest&, httplib::Response& response) { applyShared(shared, response); });
}

void TestServer::serve(const std::string& path, Responder responder) {
    state_->route(path, [responder = std::move(responder)](const RecordedRequest& request, httplib::Response& response) {
        apply(responder(request), response);
    });
}

void TestServer::redirect(const std::string& path, const std::string& location, int status) {
    serve(path, Reply{.body = "moved", .status = status, .contentType = "text/plain", .headers = {{"Location", location}}});
}

void TestServer::closeMidBody(const std::string& path, std::string prefix, std::size_t announcedLength) {
    state_->route(path, [prefix = std::move(prefix), announcedLength](const RecordedRequest&, httplib::Response& response) {
        response.set_content_provider(announcedLength, "application/octet-stream",
                                      [prefix](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // Returning false makes httplib drop the connection.
                                          return offset == 0 && !prefix.empty() && sink.write(prefix.data(), prefix.size());
                                      });
    });
}

void TestServer::stall(const std::string& path, std::string prefix, std::string rest, std::chrono::milliseconds hold) {
    State* state = state_.get();
    state_->route(path, [state, prefix = std::move(prefix), rest = std::move(rest), hold](const RecordedRequest&,
                                                                                        httplib::Response& response) {
        response.set_content_provider(
            prefix.size() + rest.size(), "application/octet-stream",
            [state, prefix, rest, hold](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0 && !prefix.empty()) return sink.write(prefix.data(), prefix.size());
                if (!state->hold(hold) || rest.empty()) return false;
                return sink.write(rest.data(), rest.size());
            });
    });
}

std::vector<RecordedRequest> TestServer::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<RecordedRequest> TestServer::requestsFor(std::string_view path) const {
    std::vector<RecordedRequest> matching;
    for (RecordedRequest& request : requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

void TestServer::clearRequests() {
    const std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

}  // namespace lanque::test
