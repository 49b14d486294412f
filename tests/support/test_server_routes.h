// Inside the test server: what each path answers and the requests written
// down, kept alike on every platform (test_server.cpp), and the listener that
// answers from them, one per platform (test_server_<platform>.cpp).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "test_server.h"

namespace lanque::test {

// Announces `announcedLength` bytes, sends `prefix`, then closes.
struct CutShort {
    std::string prefix;
    std::size_t announcedLength = 0;
};

// Sends `prefix`, then `rest` once `hold` has passed, unless the server stops first.
struct Stalled {
    std::string prefix, rest;
    std::chrono::milliseconds hold{};
};

// Sends `head` at once, then `body` one byte at a time, `every` apart:
// never silent for long, never done soon. Announces `length` bytes (0: all
// it sends), and closes after them when they are fewer.
struct Trickled {
    std::string body;
    std::chrono::milliseconds every{};
    std::string head = {};
    std::size_t length = 0;
};

using Route = std::variant<std::shared_ptr<const Reply>, Responder, CutShort, Stalled, Trickled>;

// For std::visit over a Route: one lambda per kind.
template <typename... Kinds>
struct Overloaded : Kinds... {
    using Kinds::operator()...;
};

// The routes and the requests, safe to use from the test's thread and the
// server's threads at once.
class Book {
public:
    void route(const std::string& path, Route route);
    // Writes the request down; returns its path's route, or a 404 page.
    Route take(const RecordedRequest& request);
    // Waits until the server stops or `hold` passes; false when stopping.
    bool hold(std::chrono::milliseconds hold);
    // Wakes every held answer.
    void stop();

    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    // Answers whose client closed the connection before they were sent.
    void abandoned();
    std::size_t abandonedCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Route, std::less<>> routes_;
    std::vector<RecordedRequest> requests_;
    std::size_t abandoned_ = 0;
};

// What goes back for one request, alike on every platform: a head that
// announces `length` bytes, then the parts in order, each after its wait.
// When the parts fall short of `length` the connection is closed after them.
struct Answer {
    struct Part {
        std::shared_ptr<const std::string> bytes = {};
        std::optional<std::chrono::milliseconds> wait = {};  // before sending; cut short when the server stops
    };
    int status = 200;
    std::string contentType = {};
    HeaderList headers = {};
    std::size_t length = 0;
    std::vector<Part> parts = {};

    // One part that is the whole body, sent at once.
    bool whole() const;
};

// The answer the route gives the request (a responder is asked once).
Answer answerFor(const Route& route, const RecordedRequest& request);

// Hands the parts to `send` in order, waiting on the book before each that
// asks it; false when the server stopped meanwhile or `send` failed. Empty
// parts are not handed over.
bool sendParts(Book& book, const Answer& answer, const std::function<bool(std::string_view)>& send);

// Accepts connections on 127.0.0.1 and answers them from the book on its own
// threads until destroyed.
class Listener {
public:
    virtual ~Listener() = default;
    virtual int port() const = 0;
};

// On a free port; throws std::runtime_error when it cannot listen.
std::unique_ptr<Listener> startListening(Book& book);

}  // namespace lanque::test
