// What the servers of every platform share: the routes, the requests written
// down and read back; only the listening is the platform's.
#include <algorithm>
#include <cctype>

#include "test_server.h"
#include "test_server_routes.h"

namespace lanque::test {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string RecordedRequest::requestLine() const { return method + " " + target + " " + version; }

std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return {};
}

std::size_t RecordedRequest::headerCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& header) { return sameName(header.first, name); }));
}

void Book::route(const std::string& path, Route route) {
    const std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

Route Book::take(const RecordedRequest& request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (auto found = routes_.find(request.path); found != routes_.end()) return found->second;
    return std::make_shared<const Reply>(Reply{.body = "not found: " + request.path, .status = 404});
}

bool Book::hold(std::chrono::milliseconds hold) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, hold, [this] { return stopping_; });
}

void Book::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

std::vector<RecordedRequest> Book::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void Book::abandoned() {
    const std::lock_guard lock(mutex_);
    ++abandoned_;
}

std::size_t Book::abandonedCount() const {
    const std::lock_guard lock(mutex_);
    return abandoned_;
}

void Book::clearRequests() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

bool Answer::whole() const {
    return parts.size() == 1 && !parts.front().wait && parts.front().bytes->size() == length;
}

Answer answerFor(const Route& route, const RecordedRequest& request) {
    constexpr const char* kBytes = "application/octet-stream";
    auto reply = [](std::shared_ptr<const Reply> r) {
        // The body stays in the reply, however large: no copy per request.
        std::shared_ptr<const std::string> body(r, &r->body);
        return Answer{.status = r->status, .contentType = r->contentType, .headers = r->headers,
                      .length = body->size(), .parts = {{.bytes = std::move(body)}}};
    };
    auto bytes = [](const std::string& text) { return std::make_shared<const std::string>(text); };
    return std::visit(
        Overloaded{
            [&](const std::shared_ptr<const Reply>& r) { return reply(r); },
            [&](const Responder& responder) { return reply(std::make_shared<const Reply>(responder(request))); },
            [&](const CutShort& cut) {
                return Answer{.contentType = kBytes, .length = cut.announcedLength, .parts = {{.bytes = bytes(cut.prefix)}}};
            },
            [&](const Stalled& stalled) {
                return Answer{.contentType = kBytes,
                              .length = stalled.prefix.size() + stalled.rest.size(),
                              .parts = {{.bytes = bytes(stalled.prefix)}, {.bytes = bytes(stalled.rest), .wait = stalled.hold}}};
            },
            [&](const Trickled& trickled) {
                Answer answer{.contentType = kBytes,
                              .length = trickled.length ? trickled.length : trickled.head.size() + trickled.body.size()};
                if (!trickled.head.empty()) answer.parts.push_back({.bytes = bytes(trickled.head)});
                for (const char c : trickled.body) answer.parts.push_back({.bytes = bytes(std::string(1, c)), .wait = trickled.every});
                return answer;
            },
        },
        route);
}

bool sendParts(Book& book, const Answer& answer, const std::function<bool(std::string_view)>& send) {
    for (const Answer::Part& part : answer.parts) {
        if (part.wait && !book.hold(*part.wait)) return false;
        if (!part.bytes->empty() && !send(*part.bytes)) {
            book.abandoned();
            return false;
        }
    }
    return true;
}

struct TestServer::State {
    Book book;
    std::unique_ptr<Listener> listener;  // ends before the book its threads use
};

TestServer::TestServer() : state_(std::make_unique<State>()) { state_->listener = startListening(state_->book); }

TestServer::~TestServer() {
    state_->book.stop();
    state_->listener.reset();
}

int TestServer::port() const { return state_->listener->port(); }

std::string TestServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(target);
}

void TestServer::serve(const std::string& path, Reply reply) {
    state_->book.route(path, std::make_shared<const Reply>(std::move(reply)));
}

void TestServer::serve(const std::string& path, Responder responder) { state_->book.route(path, std::move(responder)); }

void TestServer::redirect(const std::string& path, const std::string& location, int status) {
    serve(path, Reply{.body = "moved", .status = status, .contentType = "text/plain", .headers = {{"Location", location}}});
}

void TestServer::closeMidBody(const std::string& path, std::string prefix, std::size_t announcedLength) {
    state_->book.route(path, CutShort{.prefix = std::move(prefix), .announcedLength = announcedLength});
}

void TestServer::stall(const std::string& path, std::string prefix, std::string rest, std::chrono::milliseconds hold) {
    state_->book.route(path, Stalled{.prefix = std::move(prefix), .rest = std::move(rest), .hold = hold});
}

void TestServer::trickle(const std::string& path, std::string body, std::chrono::milliseconds every) {
    state_->book.route(path, Trickled{.body = std::move(body), .every = every});
}

void TestServer::trickleAfter(const std::string& path, std::string head, std::string body,
                              std::chrono::milliseconds every, std::size_t announcedLength) {
    state_->book.route(path, Trickled{.body = std::move(body), .every = every, .head = std::move(head),
                                      .length = announcedLength});
}

std::size_t TestServer::abandoned() const { return state_->book.abandonedCount(); }

std::vector<RecordedRequest> TestServer::requests() const { return state_->book.requests(); }

std::vector<RecordedRequest> TestServer::requestsFor(std::string_view path) const {
    std::vector<RecordedRequest> matching;
    for (RecordedRequest& request : requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

void TestServer::clearRequests() { state_->book.clearRequests(); }

}  // namespace lanque::test
