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
// Polls `condition` every 100 ms until it holds or `timeout` passes.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s);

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

class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    ~Process();  // SIGKILL if still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int pid() const { return pid_; }
    bool running();
    // Exit status once ended within `timeout`; nullopt otherwise.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 15s);
    void signal(int sig);
    // Ends the program as a session does (SIGTERM), so that a sanitized
    // build runs its exit path and leak check; SIGKILL if it does not end.
    void end(std::chrono::milliseconds timeout = 30s);

private:
    int pid_ = -1;
    std::optional<int> status_;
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

}  // namespace desktop
