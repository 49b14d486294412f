// What the GUI tests drive: the driver program on the GTK kit (over pipes)
// and the X display (through xdotool, xwininfo and xprop, and the
// desktop-test library's screenshots and input).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop.h"

namespace guitest {

using namespace std::chrono_literals;

// Output of a command line; empty when it failed.
std::string runTool(const std::string& commandLine);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};
// Absolute geometry and map state of an X window; nullopt when it is gone.
std::optional<Rect> windowGeometry(unsigned long xid);

using desktop::Rgb;
std::string describe(const Rgb& c);

// Where the first line starting with `prefix` was, and the line.
struct Found {
    std::size_t index = 0;
    std::string line;
};

class Driver {
public:
    // Starts the driver with these extra environment variables.
    explicit Driver(const std::map<std::string, std::string>& environment);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool started() const { return process_.pid() > 0; }
    pid_t pid() const { return process_.pid(); }
    void send(const std::string& command);
    // Waits for a line starting with `prefix` at or after line `from`.
    std::optional<Found> waitFor(std::string_view prefix, std::size_t from = 0,
                                 std::chrono::milliseconds timeout = 15s);
    // Sends a command and returns its answer (the first line after it that
    // starts with `answerPrefix`); empty on time-out.
    std::string request(const std::string& command, std::string_view answerPrefix);
    // Lines received so far.
    std::size_t lineCount() const { return lines_.size(); }
    const std::string& line(std::size_t index) const { return lines_.at(index); }
    // Lines from `from` on that start with `prefix`.
    std::vector<std::string> linesFrom(std::size_t from, std::string_view prefix) const;
    // Waits until the driver has seen everything the X server did so far.
    void sync();

    // Opens a non-modal window and waits until it is on screen.
    std::optional<Rect> openShown(const std::string& window);
    unsigned long xid(const std::string& window);
    std::optional<Rect> waitShown(const std::string& window);

private:
    bool readMore(std::chrono::milliseconds timeout);

    desktop::Process process_;
    std::string partial_;
    std::vector<std::string> lines_;
};

// Pointer and keyboard: clicks and keys are the desktop-test library's. The
// drag pauses past the threshold and before letting go, so that a window
// move has begun and ended.
using desktop::click;
using desktop::key;
void drag(int fromX, int fromY, int toX, int toY);

// Polls `condition` every 50 ms until it holds or `timeout` passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace guitest
