/*
 * Talks to the driver program in lines of text over pipes and asks the X server about windows
 * through command-line tools. A command goes out through send; readMore cuts the output into
 * lines_, and waitFor searches those by prefix. request joins the two, and sync, xid and openShown
 * are built on it. Lines are only appended, so an index taken earlier stays valid and marks where
 * a search begins.
 */
#include "session.h"

#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace guitest {

// GLib splits the command line with shell-like quoting but starts no shell, so pipes and wildcards
// do not work. A tool that cannot start, one that exits with an error and one that prints nothing
// all give an empty string.
std::string runTool(const std::string& commandLine) {
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_command_line_sync(commandLine.c_str(), &out, nullptr, &status, nullptr)) return {};
    std::string result = out ? out : "";
    g_free(out);
    return g_spawn_check_wait_status(status, nullptr) ? result : std::string();
}

std::optional<Rect> windowGeometry(unsigned long xid) {
    const std::string info = runTool("xwininfo -id " + std::to_string(xid));
    if (info.empty()) return std::nullopt;
    Rect r;
    std::istringstream lines(info);
    std::string line;
    // Works on the current line through the reference. std::stoi skips the blanks after the label
    // and stops at the first non-digit. Matching is case-sensitive, which keeps the "Border
    // width:" line from overwriting the width.
    auto value = [&line](std::string_view label, int& into) {
        const auto at = line.find(label);
        if (at != std::string::npos) into = std::stoi(line.substr(at + label.size()));
    };
    while (std::getline(lines, line)) {
        value("Absolute upper-left X:", r.x);
        value("Absolute upper-left Y:", r.y);
        value("Width:", r.width);
        value("Height:", r.height);
        if (line.find("Map State: IsViewable") != std::string::npos) r.viewable = true;
    }
    return r;
}

std::string describe(const Rgb& c) {
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

Driver::Driver(const std::map<std::string, std::string>& environment)
    : process_({desktop::program(GUI_KIT_DRIVER)}, environment, desktop::ProcessOptions{.output = {}, .pipes = true}) {
    if (started() && !waitFor("ready")) {
        std::fprintf(stderr, "gui-kit driver did not start\n");
    }
}

Driver::~Driver() {
    process_.closeInput();  // the driver ends when its input closes
    // A sanitized driver runs its leak check on the way out; else process_
    // kills it as it goes.
    process_.waitExit(20s);
    // Read only after the wait, since the leak check writes its findings while the driver exits. A
    // report fails the test that owns this driver.
    const std::string report = desktop::sanitizerReport(process_.pid());
    EXPECT_TRUE(report.empty()) << report;
}

void Driver::send(const std::string& command) {
    const std::string line = command + "\n";
    const int in = process_.input();
    if (in >= 0 && write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::fprintf(stderr, "gui-kit driver: could not send %s\n", command.c_str());
    }
}

// Does one poll and one read, and may return true without a complete line. After "ready\nsyn" the
// line "ready" is stored and "syn" waits in partial_ until "ced\n" arrives. False means time-out,
// error or end of output.
bool Driver::readMore(std::chrono::milliseconds timeout) {
    const int out = process_.output();
    pollfd p{out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(out, buffer, sizeof buffer);
    if (n <= 0) return false;
    partial_.append(buffer, static_cast<std::size_t>(n));
    for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
    return true;
}

// The deadline is fixed once, so unrelated lines do not extend it. Lines already received are
// searched before any reading, and `i` carries on so none is searched twice.
std::optional<Found> Driver::waitFor(std::string_view prefix, std::size_t from, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (std::size_t i = from;;) {
        for (; i < lines_.size(); ++i) {
            if (std::string_view(lines_[i]).starts_with(prefix)) return Found{i, lines_[i]};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || process_.output() < 0) return std::nullopt;
        readMore(left);
    }
}

std::string Driver::request(const std::string& command, std::string_view answerPrefix) {
    // Taken before sending, so an equal answer to an earlier command is not mistaken for this
    // one's.
    const std::size_t from = lines_.size();
    send(command);
    const auto found = waitFor(answerPrefix, from);
    return found ? found->line : std::string();
}

// Looks only at lines already received and reads nothing from the pipe; call sync first when
// recent events matter.
std::vector<std::string> Driver::linesFrom(std::size_t from, std::string_view prefix) const {
    std::vector<std::string> result;
    for (std::size_t i = from; i < lines_.size(); ++i) {
        if (std::string_view(lines_[i]).starts_with(prefix)) result.push_back(lines_[i]);
    }
    return result;
}

void Driver::sync() { request("sync", "synced"); }

unsigned long Driver::xid(const std::string& window) {
    // The trailing space keeps one window name from matching a longer one that starts the same. 0
    // stands for no answer.
    const std::string answer = request("xid " + window, "xid " + window + " ");
    return answer.empty() ? 0 : std::stoul(answer.substr(answer.rfind(' ') + 1));
}

std::optional<Rect> Driver::waitShown(const std::string& window) {
    std::optional<Rect> shown;
    eventually([&] {
        // The id is asked for again on every round, since the window may not have one yet at the
        // first.
        const unsigned long id = xid(window);
        shown = id ? windowGeometry(id) : std::nullopt;
        return shown && shown->viewable;
    });
    if (shown && shown->viewable) return shown;
    return std::nullopt;
}

std::optional<Rect> Driver::openShown(const std::string& window) {
    if (request("open " + window, "opened " + window).empty()) return std::nullopt;
    return waitShown(window);
}

// For example, a drag from (100, 100) to (300, 50) first steps to (112, 88). An axis without
// movement still steps by -12 before it returns.
void drag(int fromX, int fromY, int toX, int toY) {
    // First a step past the drag threshold, then a pause so the move can
    // start, then the rest of the way.
    const int stepX = fromX + (toX > fromX ? 12 : -12), stepY = fromY + (toY > fromY ? 12 : -12);
    runTool("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1 mousemove " +
            std::to_string(stepX) + " " + std::to_string(stepY) + " sleep 0.3 mousemove " + std::to_string(toX) +
            " " + std::to_string(toY) + " sleep 0.3 mouseup 1");
}

}  // namespace guitest
