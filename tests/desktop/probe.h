// Cheap looks at a running program from outside: its process tree's memory
// and descriptors from /proc, its X windows and screen pixels through Xlib,
// and synthetic clicks through XTest. Cheap enough to poll every few
// milliseconds, so that it barely disturbs what it measures.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace probe {

// ---- /proc -------------------------------------------------------------

// `root` first, then every live descendant, parents before children.
std::vector<int> processTree(int root);

struct ProcessFigures {
    int pid = 0;
    std::string name;  // the kernel's short name (comm)
    long pssKiB = 0;
    long rssKiB = 0;
    int descriptors = 0;
};

std::vector<ProcessFigures> treeFigures(int root);

struct TreeTotals {
    double pssMiB = 0;
    double rssMiB = 0;
    double distinctMiB = 0;  // measureTree only; -1 when unknown
    int processes = 0;
    int descriptors = 0;
    std::string pssByProcess;  // measureTree only: "name MiB" per process, largest first
};

TreeTotals totals(const std::vector<ProcessFigures>& figures);

// The resident memory of these processes with every physical page counted
// once: what they hold between them, whoever else maps the same library
// pages (unlike PSS, which depends on every other process of the machine).
// Reads frame numbers from /proc/<pid>/pagemap, so it needs root; -1
// without.
double distinctMiB(const std::vector<int>& pids);

// treeFigures, totals and distinctMiB of the tree of `root`.
TreeTotals measureTree(int root);

// Descriptors summed by process name, so that snapshots taken before and
// after can be compared even when a helper process was replaced.
std::map<std::string, int> descriptorsByName(const std::vector<ProcessFigures>& figures);

// Open descriptors of one process by what they point at: a path, or a kind
// such as "socket", "pipe" or "anon_inode:[eventfd]".
std::map<std::string, int> descriptorKinds(int pid);

// ---- X display ---------------------------------------------------------

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(Rgb other, int tolerance) const;
};

struct Point {
    int x = 0, y = 0;
};

// X window ids.
using WindowId = unsigned long;

class Display {
public:
    Display();  // $DISPLAY; check ok()
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ok() const;

    // A viewable top-level window of process `pid` whose WM_WINDOW_ROLE is
    // `role`; 0 when there is none. Needs an EWMH window manager.
    WindowId findViewable(int pid, const std::string& role);
    // The same whatever its role.
    WindowId findViewable(int pid);
    bool viewable(WindowId window);
    // The window's top-left corner on the screen.
    std::optional<Point> origin(WindowId window);
    Rgb pixel(int x, int y);  // {-1, -1, -1} off the screen
    std::vector<Rgb> row(int x, int y, int width);  // empty off the screen

    // A left (or other) click at a screen position, sent now; returns once
    // the server has the events.
    void click(int x, int y, int button = 1);
    // Asks the window's program whether its event loop runs, as a window
    // manager does (_NET_WM_PING); true when the echo came within `patience`.
    bool answersPing(WindowId window, std::chrono::milliseconds patience);

private:
    // Xlib stays out of this header: its macros (None, Bool, Status) clash
    // with other headers.
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace probe
