// The running copy's door for a second start: the copy that holds the
// instance lock listens on a channel named after the lock's path, and a copy
// refused the lock calls it, so that the portal the user is looking for
// comes forward. The installer calls it too, to have the copy end before its
// files are replaced. Copies in other folders have other locks and other
// channels, and stay independent.
//
// Linux: an abstract Unix socket of the user's (no file to leave behind),
// answered inside the GLib main loop. Windows: a message-only window of the
// program, whose message the window loop serves.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace program {

enum class InstanceCall {
    ComeForward,  // a second start: show the portal
    End,          // an installer or uninstaller: end in order
};

class InstanceCalls {
public:
    InstanceCalls();
    ~InstanceCalls();
    InstanceCalls(const InstanceCalls&) = delete;
    InstanceCalls& operator=(const InstanceCalls&) = delete;

    // Listens for the copies refused the lock at `lockPath`; `onCall` runs
    // inside the program's event loop, once per call. False when the channel
    // cannot be opened (the program runs on, unreachable).
    bool listen(const std::string& lockPath, std::function<void(InstanceCall)> onCall);
    // No more calls are taken; also on destruction.
    void close();

private:
    struct Channel;
    std::unique_ptr<Channel> channel_;
};

// Asks the copy holding the lock at `lockPath` to come forward (and lets it
// take the foreground) or to end. False when no copy answers.
bool callRunningCopy(const std::string& lockPath, InstanceCall call = InstanceCall::ComeForward);
// True when a copy holding the lock at `lockPath` listens; asks it nothing.
bool runningCopyListens(const std::string& lockPath);
// Asks the copy holding the lock at `lockPath` to end and waits, up to
// `patience`, until it has (Windows: until its process is gone, so its files
// can be replaced). True when no copy listens there any more, also when none
// did.
bool endRunningCopy(const std::string& lockPath, std::chrono::milliseconds patience);
// Waits, up to `patience`, until no copy listens at `lockPath`; true once none
// does. endRunningCopy's wait, where it has no process to wait on.
bool waitUntilNoCopyListens(const std::string& lockPath, std::chrono::milliseconds patience);

}  // namespace program
