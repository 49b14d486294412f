// The running copy's door for a second start: the copy that holds the
// instance lock listens on a channel named after the lock's path, and a copy
// refused the lock calls it, so that the portal the user is looking for
// comes forward. Copies in other folders have other locks and other
// channels, and stay independent.
//
// Linux: an abstract Unix socket of the user's (no file to leave behind),
// answered inside the GLib main loop. Windows: a message-only window of the
// program, whose message the window loop serves.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace program {

class InstanceCalls {
public:
    InstanceCalls();
    ~InstanceCalls();
    InstanceCalls(const InstanceCalls&) = delete;
    InstanceCalls& operator=(const InstanceCalls&) = delete;

    // Listens for the copies refused the lock at `lockPath`; `onCall` runs
    // inside the program's event loop, once per call. False when the channel
    // cannot be opened (the program runs on, unreachable).
    bool listen(const std::string& lockPath, std::function<void()> onCall);
    // No more calls are taken; also on destruction.
    void close();

private:
    struct Channel;
    std::unique_ptr<Channel> channel_;
};

// Asks the copy holding the lock at `lockPath` to come forward, and lets it
// take the foreground. False when no copy answers.
bool callRunningCopy(const std::string& lockPath);

}  // namespace program
