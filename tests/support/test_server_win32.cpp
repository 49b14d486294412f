// The loopback test server on Winsock: one thread per connection, one
// request per connection, answered and closed as an HTTP/1.0 server does.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "test_server.h"

namespace lanque::test {
namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024;

std::string reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The request line and headers, or nothing when the head is malformed.
std::optional<RecordedRequest> parseHead(const std::string& head) {
    RecordedRequest request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t first = line.find(' '), last = line.rfind(' ');
    if (first == std::string::npos || last == first) return std::nullopt;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, last - first - 1);
    request.version = line.substr(last + 1);
    request.path = request.target.substr(0, request.target.find('?'));
    while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string header = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = header.find(':');
        if (colon == std::string::npos) continue;
        const std::size_t value = header.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(header.substr(0, colon),
                                     value == std::string::npos ? std::string() : header.substr(value));
    }
    std::stable_sort(request.headers.begin(), request.headers.end(),
                     [](const auto& a, const auto& b) { return lowered(a.first) < lowered(b.first); });
    return request;
}

class Connection {
public:
    explicit Connection(SOCKET socket) : socket_(socket) {}

    std::string readHead() {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
            const int got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) return {};
            head.append(buffer, static_cast<std::size_t>(got));
        }
        return head;
    }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const int sent = ::send(socket_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // The head of an answer of `length` bytes, which may never all come.
    bool sendHead(int status, const std::string& contentType, const HeaderList& headers, std::size_t length) {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
        for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
        head += "Content-Type: " + contentType + "\r\n";
        head += "Content-Length: " + std::to_string(length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        return send(head);
    }

    void answer(const Reply& reply) {
        if (sendHead(reply.status, reply.contentType, reply.headers, reply.body.size())) send(reply.body);
    }

private:
    SOCKET socket_;
};

}  // namespace

using Handler = std::function<void(const RecordedRequest&, Connection&)>;

struct TestServer::State {
    SOCKET listener = INVALID_SOCKET;
    std::thread acceptor;
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable wake;  // stalled answers wait on it
    bool stopping = false;
    std::map<std::string, Handler, std::less<>> routes;
    std::vector<RecordedRequest> requests;
    std::set<SOCKET> open;  // connections being answered
    std::vector<std::thread> workers;

    void route(const std::string& path, Handler handler) {
        const std::lock_guard lock(mutex);
        routes[path] = std::move(handler);
    }

    void serveConnection(SOCKET socket) {
        Connection connection(socket);
        if (const auto request = parseHead(connection.readHead())) {
            Handler handler;
            {
                const std::lock_guard lock(mutex);
                requests.push_back(*request);
                if (auto found = routes.find(request->path); found != routes.end()) handler = found->second;
            }
            if (handler) {
                handler(*request, connection);
            } else {
                connection.answer({.body = "not found: " + request->path, .status = 404});
            }
        }
        {
            const std::lock_guard lock(mutex);
            open.erase(socket);
        }
        // Everything sent is delivered before the close.
        shutdown(socket, SD_SEND);
        closesocket(socket);
    }

    void acceptLoop() {
        for (;;) {
            const SOCKET socket = accept(listener, nullptr, nullptr);
            if (socket == INVALID_SOCKET) return;  // the listener was closed
            const std::lock_guard lock(mutex);
            if (stopping) {
                closesocket(socket);
                return;
            }
            open.insert(socket);
            workers.emplace_back([this, socket] { serveConnection(socket); });
        }
    }

    // Waits until the server stops or `hold` passes; false when stopping.
    bool hold(std::chrono::milliseconds hold) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, hold, [this] { return stopping; });
    }
};

TestServer::TestServer() : state_(std::make_unique<State>()) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("test server: no Winsock");
    State& state = *state_;
    state.listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (state.listener == INVALID_SOCKET ||
        bind(state.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(state.listener, SOMAXCONN) != 0 ||
        getsockname(state.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    state.port = ntohs(address.sin_port);
    state.acceptor = std::thread([&state] { state.acceptLoop(); });
}

TestServer::~TestServer() {
    State& state = *state_;
    {
        const std::lock_guard lock(state.mutex);
        state.stopping = true;
        for (const SOCKET socket : state.open) shutdown(socket, SD_BOTH);
    }
    state.wake.notify_all();
    closesocket(state.listener);
    if (state.acceptor.joinable()) state.acceptor.join();
    for (std::thread& worker : state.workers) worker.join();
    WSACleanup();
}

int TestServer::port() const { return state_->port; }

std::string TestServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(target);
}

void TestServer::serve(const std::string& path, Reply reply) {
    auto shared = std::make_shared<const Reply>(std::move(reply));
    state_->route(path, [shared](const RecordedRequest&, Connection& connection) { connection.answer(*shared); });
}

void TestServer::serve(const std::string& path, Responder responder) {
    state_->route(path, [responder = std::move(responder)](const RecordedRequest& request, Connection& connection) {
        connection.answer(responder(request));
    });
}

void TestServer::redirect(const std::string& path, const std::string& location, int status) {
    serve(path, Reply{.body = "moved", .status = status, .contentType = "text/plain", .headers = {{"Location", location}}});
}

void TestServer::closeMidBody(const std::string& path, std::string prefix, std::size_t announcedLength) {
    state_->route(path, [prefix = std::move(prefix), announcedLength](const RecordedRequest&, Connection& connection) {
        if (connection.sendHead(200, "application/octet-stream", {}, announcedLength)) connection.send(prefix);
    });
}

void TestServer::stall(const std::string& path, std::string prefix, std::string rest, std::chrono::milliseconds hold) {
    State* state = state_.get();
    state_->route(path, [state, prefix = std::move(prefix), rest = std::move(rest), hold](const RecordedRequest&,
                                                                                        Connection& connection) {
        if (!connection.sendHead(200, "application/octet-stream", {}, prefix.size() + rest.size()) ||
            !connection.send(prefix))
            return;
        if (state->hold(hold) && !rest.empty()) connection.send(rest);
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
