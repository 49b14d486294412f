// Driving the real program on the test's virtual display: processes and
// their private homes, X windows, clicks and screenshots.
#pragma once

#include <chrono>
#include <functional>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

using namespace std::chrono_literals;

// Runs a shell command; returns its standard output.
std::string capture(const std::string& command);
// Polls `condition` every `every` until it holds or `timeout` passes.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s,
             std::chrono::milliseconds every = 100ms);

// Owns a file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1);

private:
    int fd_;
};

// A new folder named `prefix` and six random characters in the system's
// temporary folder, only its owner may enter (fit for a runtime folder),
// removed with everything in it when it goes; the path is empty when it
// could not be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The arguments and environment of a program about to start: this process's
// environment with `env` laid over it, where an empty value removes one.
class Launch {
public:
    Launch(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;
    char* const* argv() const { return args_.data(); }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> argStrings_, envStrings_;
    std::vector<char*> args_, envp_;
};

// A program of this build, given by its path here; when LANQUE_TEST_PROGRAMS
// names another build folder of the same sources (the sanitizer build), the
// program at the same place in that folder.
std::string program(const std::string& builtHere);
// What AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer wrote
// about process `pid` into the log_path of ASAN_OPTIONS / UBSAN_OPTIONS;
// empty when nothing (or when no log_path is set).
std::string sanitizerReport(int pid);

// A private home for a program (with its Desktop folder) and a runtime
// folder only its owner may enter: the variables that point it there.
std::map<std::string, std::string> privateHome(const std::filesystem::path& home,
                                               const std::filesystem::path& runtime);

// How a program starts and ends. By default it shares this process's
// standard streams and is killed alone when its owner goes.
struct ProcessOptions {
    std::filesystem::path output;  // its output and errors appended to this file
    bool pipes = false;            // its input and output are pipes: Process::input() and output()
    bool endTreeOnClose = false;   // its owner ends it with endTree() instead of SIGKILL
};

// A started program, ended (and reaped) when its owner goes.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const ProcessOptions& options = {});
    ~Process();  // SIGKILL if still running, or endTree() when asked for
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int pid() const { return pid_; }
    // Just before it was started.
    std::chrono::steady_clock::time_point started() const { return started_; }
    bool running();
    // Exit status once ended within `timeout`; nullopt otherwise.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 15s);
    // Exit status (128 + the signal's number when one ended it) once it was
    // seen to end; nullopt before.
    std::optional<int> status() const { return status_; }
    void signal(int sig);
    // SIGTERM, then after `grace` SIGKILL for whatever is left of the tree it
    // started (see process_tree.h), and waits for all of it to go. Helpers
    // orphaned to this process (a PR_SET_CHILD_SUBREAPER) are reaped here.
    void endTree(std::chrono::milliseconds grace = 3s);

    // With ProcessOptions::pipes: where its input is written (closing it
    // closes its input) and its output read; -1 otherwise.
    int input() const { return input_.get(); }
    int output() const { return output_.get(); }
    void closeInput() { input_.reset(); }
    // Ends the program as a session does (SIGTERM), so that a sanitized
    // build runs its exit path and leak check; SIGKILL if it does not end.
    void end(std::chrono::milliseconds timeout = 30s);

private:
    int pid_ = -1;
    bool endTreeOnClose_ = false;
    std::chrono::steady_clock::time_point started_;
    std::optional<int> status_;
    Fd input_, output_;
};

struct Geometry {
    long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// Viewable windows of the process, popups included.
std::vector<Geometry> windows(int pid);
// Viewable top-level windows of the process with the given role.
std::vector<Geometry> windows(int pid, const std::string& role);
std::optional<Geometry> window(int pid, const std::string& role);
std::optional<Geometry> waitWindow(int pid, const std::string& role, std::chrono::milliseconds timeout = 30s);
// Viewable windows, popups included, of another program's window class.
std::vector<Geometry> windowsOfClass(const std::string& wmClass);
// Windows titled exactly `title`.
std::vector<Geometry> windowsNamed(const std::string& title);
int screenWidth();
int screenHeight();

void click(int x, int y, int button = 1);
void press(int x, int y);
void release(int x, int y);
void key(const std::string& keysym);
// Types the text as key presses, characters of any script included.
void type(const std::string& utf8);
void drag(int fromX, int fromY, int toX, int toY);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Screenshot {
public:
    Screenshot();  // the whole screen, now
    explicit Screenshot(long window);  // one window's contents, in its own coordinates
    Rgb pixel(int x, int y) const;
    void save(const std::filesystem::path& file) const;

private:
    std::string png_;
    int width_ = 0, height_ = 0, stride_ = 0, channels_ = 0;
    std::vector<unsigned char> pixels_;
};

// The XEmbed tray icons docked in the tray host, as absolute rectangles.
std::vector<Geometry> trayIcons();
// Those of trayIcons() that show a window of the process: its own icons, not
// those of a killed program that the host has yet to drop.
std::vector<Geometry> trayIconsOf(int pid);
// What the tray host holds, window by window with its embedding state and
// owner, for a failure message.
std::string trayReport();

}  // namespace desktop
