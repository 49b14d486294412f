// The loopback test server's listener on Winsock: one thread per connection,
// one request per connection, answered and closed as an HTTP/1.0 server does.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "test_server_routes.h"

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

    void answer(Book& book, const Answer& answer) {
        if (sendHead(answer.status, answer.contentType, answer.headers, answer.length)) {
            sendParts(book, answer, [this](std::string_view bytes) { return send(bytes); });
        }
    }

private:
    SOCKET socket_;
};

class WinsockListener final : public Listener {
public:
    explicit WinsockListener(Book& book) : book_(book) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("test server: no Winsock");
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int length = sizeof address;
        if (listener_ == INVALID_SOCKET ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, SOMAXCONN) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (listener_ != INVALID_SOCKET) closesocket(listener_);
            WSACleanup();
            throw std::runtime_error("test server: cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~WinsockListener() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            for (const SOCKET socket : open_) shutdown(socket, SD_BOTH);
        }
        closesocket(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& worker : workers_) worker.join();
        WSACleanup();
    }

    int port() const override { return port_; }

private:
    void serveConnection(SOCKET socket) {
        Connection connection(socket);
        if (const auto request = parseHead(connection.readHead())) connection.answer(book_, answerFor(book_.take(*request), *request));
        {
            const std::lock_guard lock(mutex_);
            open_.erase(socket);
        }
        // Everything sent is delivered before the close.
        shutdown(socket, SD_SEND);
        closesocket(socket);
    }

    void acceptLoop() {
        for (;;) {
            const SOCKET socket = accept(listener_, nullptr, nullptr);
            if (socket == INVALID_SOCKET) return;  // the listener was closed
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                closesocket(socket);
                return;
            }
            open_.insert(socket);
            workers_.emplace_back([this, socket] { serveConnection(socket); });
        }
    }

    Book& book_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::set<SOCKET> open_;  // connections being answered
    std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<Listener> startListening(Book& book) { return std::make_unique<WinsockListener>(book); }

}  // namespace lanque::test
