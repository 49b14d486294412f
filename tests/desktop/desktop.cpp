#include "desktop.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "process_tree.h"

extern char** environ;

namespace desktop {

std::string capture(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
    return out;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds every) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(every);
    }
    return condition();
}

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;  // mode 0700
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

Launch::Launch(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
    : argStrings_(argv) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
        if (v.empty()) {
            all.erase(k);
        } else {
            all[k] = v;
        }
    }
    for (const auto& [k, v] : all) envStrings_.push_back(k + "=" + v);
    for (auto& a : argStrings_) args_.push_back(a.data());
    args_.push_back(nullptr);
    for (auto& e : envStrings_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

std::string program(const std::string& builtHere) {
    const char* other = std::getenv("LANQUE_TEST_PROGRAMS");
    const std::filesystem::path root(LANQUE_TEST_BUILD_ROOT);
    if (!other || !*other) return builtHere;
    const auto relative = std::filesystem::path(builtHere).lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return builtHere;
    return (std::filesystem::path(other) / relative).string();
}

std::string sanitizerReport(int pid) {
    std::set<std::string> files;
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* options = std::getenv(variable);
        if (!options) continue;
        std::stringstream list(options);
        for (std::string option; std::getline(list, option, ':');) {
            if (option.rfind("log_path=", 0) == 0) files.insert(option.substr(9) + "." + std::to_string(pid));
        }
    }
    std::string report;
    for (const std::string& file : files) {
        std::ifstream in(file);
        report += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return report;
}

std::map<std::string, std::string> privateHome(const std::filesystem::path& home,
                                               const std::filesystem::path& runtime) {
    std::filesystem::create_directories(home / "Desktop");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    return {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
    };
}

namespace {

// Both ends close on exec; the child gets its own end as 0 or 1 by dup2,
// which clears that flag.
bool closingPipe(Fd& reading, Fd& writing) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    reading.reset(ends[0]);
    writing.reset(ends[1]);
    return true;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const ProcessOptions& options)
    : endTreeOnClose_(options.endTreeOnClose) {
    const Launch launch(argv, env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Fd childInput, childOutput;
    if (options.pipes && closingPipe(childInput, input_) && closingPipe(output_, childOutput)) {
        posix_spawn_file_actions_adddup2(&actions, childInput.get(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childOutput.get(), STDOUT_FILENO);
    } else if (!options.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    started_ = std::chrono::steady_clock::now();
    if (::posix_spawn(&pid, launch.argv()[0], &actions, nullptr, launch.argv(), launch.envp()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
    if (endTreeOnClose_) {
        endTree();
    } else if (running()) {
        ::kill(pid_, SIGKILL);
        waitExit(5s);
    }
}

bool Process::running() {
    if (status_ || pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::optional<int> Process::waitExit(std::chrono::milliseconds timeout) {
    waitFor([&] { return !running(); }, timeout);
    return status_;
}

void Process::signal(int sig) {
    if (running()) ::kill(pid_, sig);
}

void Process::endTree(std::chrono::milliseconds grace) {
    if (!running()) return;
    const std::map<int, std::string> helpers = descendants(pid_);
    ::kill(pid_, SIGTERM);
    waitFor([&] { return !running(); }, grace, 10ms);
    if (running()) ::kill(pid_, SIGKILL);
    for (const auto& [pid, name] : helpers) ::kill(pid, SIGKILL);
    waitFor(
        [&] {
            bool gone = !running();
            for (const auto& [pid, name] : helpers) {
                ::waitpid(pid, nullptr, WNOHANG);  // ours when this process is their subreaper
                if (alive(pid)) gone = false;
            }
            return gone;
        },
        5s, 10ms);
}

void Process::end(std::chrono::milliseconds timeout) {
    signal(SIGTERM);
    if (!waitExit(timeout)) signal(SIGKILL);
    waitExit(5s);
}

namespace {

std::optional<Geometry> geometryOf(long id) {
    const std::string out = capture("xdotool getwindowgeometry --shell " + std::to_string(id) + " 2>/dev/null");
    std::smatch m;
    Geometry g{.id = id};
    auto field = [&](const char* name, int& into) {
        std::regex re(std::string(name) + "=(-?[0-9]+)");
        if (!std::regex_search(out, m, re)) return false;
        into = std::stoi(m[1]);
        return true;
    };
    if (!field("X", g.x) || !field("Y", g.y) || !field("WIDTH", g.width) || !field("HEIGHT", g.height)) {
        return std::nullopt;
    }
    return g;
}

// The X tools walk the window tree and end at the first window that is
// destroyed mid-walk, printing nothing they had found: a program that makes
// and drops windows (a web view joining its window, a tray icon docking)
// makes a search come back empty now and then. Such a walk is made again.
std::string walkWindows(const std::string& command) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string out = capture(command + " 2>&1");
        if (out.find("X Error of failed request") == std::string::npos) return out;
    }
    return {};
}

// The window ids a search printed, one per line.
std::vector<long> searchWindows(const std::string& searchCommand) {
    std::vector<long> ids;
    std::istringstream lines(walkWindows(searchCommand));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) ids.push_back(std::stol(line));
    }
    return ids;
}

std::vector<Geometry> geometries(const std::string& searchCommand) {
    std::vector<Geometry> out;
    for (long id : searchWindows(searchCommand)) {
        if (auto g = geometryOf(id)) out.push_back(*g);
    }
    return out;
}

}  // namespace

std::vector<Geometry> windows(int pid) {
    return geometries("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --classname lanque-portal");
}

std::vector<Geometry> windows(int pid, const std::string& role) {
    // This xdotool has no --role: take the process's visible windows and read
    // each one's WM_WINDOW_ROLE.
    std::vector<Geometry> out;
    for (const Geometry& g : windows(pid)) {
        const std::string property = capture("xprop -id " + std::to_string(g.id) + " WM_WINDOW_ROLE 2>/dev/null");
        if (property.find("\"" + role + "\"") != std::string::npos) out.push_back(g);
    }
    return out;
}

std::optional<Geometry> window(int pid, const std::string& role) {
    auto all = windows(pid, role);
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<Geometry> waitWindow(int pid, const std::string& role, std::chrono::milliseconds timeout) {
    std::optional<Geometry> found;
    waitFor([&] { return (found = window(pid, role)).has_value(); }, timeout);
    return found;
}

std::vector<Geometry> windowsOfClass(const std::string& wmClass) {
    return geometries("xdotool search --all --onlyvisible --class '^" + wmClass + "$'");
}

std::vector<Geometry> windowsNamed(const std::string& title) {
    return geometries("xdotool search --onlyvisible --name '^" + title + "$'");
}

int screenWidth() { return std::stoi(capture("xdotool getdisplaygeometry | cut -d' ' -f1")); }
int screenHeight() { return std::stoi(capture("xdotool getdisplaygeometry | cut -d' ' -f2")); }

namespace {
void xdotool(const std::string& args) {
    capture("xdotool " + args + " >/dev/null 2>&1");
    std::this_thread::sleep_for(150ms);
}
// No --sync: it waits for a motion event that never comes when the pointer
// already stands at the target.
std::string at(int x, int y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y); }
}  // namespace

void click(int x, int y, int button) { xdotool(at(x, y) + " click " + std::to_string(button)); }
void press(int x, int y) { xdotool(at(x, y) + " mousedown 1"); }
void release(int x, int y) { xdotool(at(x, y) + " mouseup 1"); }
void key(const std::string& keysym) { xdotool("key " + keysym); }

void type(const std::string& utf8) {
    std::string quoted = "'";
    for (const char c : utf8) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    xdotool("type --delay 40 -- " + quoted + "'");
}

void drag(int fromX, int fromY, int toX, int toY) {
    xdotool(at(fromX, fromY) + " mousedown 1");
    for (int step = 1; step <= 10; ++step) {
        xdotool(at(fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10));
    }
    xdotool("mouseup 1");
}

Screenshot::Screenshot() : Screenshot(0) {}

Screenshot::Screenshot(long window) {
    const std::string id = window == 0 ? "root" : std::to_string(window);
    png_ = capture("import -window " + id + " png:- 2>/dev/null");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png_.data()), png_.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
        width_ = gdk_pixbuf_get_width(pixbuf);
        height_ = gdk_pixbuf_get_height(pixbuf);
        stride_ = gdk_pixbuf_get_rowstride(pixbuf);
        channels_ = gdk_pixbuf_get_n_channels(pixbuf);
        const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
        pixels_.assign(data, data + static_cast<std::size_t>(stride_) * height_);
    }
    g_object_unref(loader);
}

Rgb Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    const unsigned char* p = pixels_.data() + static_cast<std::size_t>(y) * stride_ + x * channels_;
    return {p[0], p[1], p[2]};
}

void Screenshot::save(const std::filesystem::path& file) const {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << png_;
}

namespace {
// The window tree under each tray host (trayer), whole and then line by line.
void walkTray(const std::function<void(const std::string& tree)>& onTree,
              const std::function<void(const std::string& line)>& onLine) {
    for (long trayer : searchWindows("xdotool search --class '^trayer$'")) {
        const std::string tree = walkWindows("xwininfo -tree -id " + std::to_string(trayer));
        onTree(tree);
        std::istringstream lines(tree);
        for (std::string line; std::getline(lines, line);) onLine(line);
    }
}
}  // namespace

std::vector<Geometry> trayIcons() {
    std::vector<Geometry> icons;
    // Docked icons are the trayer's descendants; their lines end in absolute +X+Y.
    static const std::regex line(R"(^\s+(0x[0-9a-f]+) .*\s([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+\s+\+(-?[0-9]+)\+(-?[0-9]+)\s*$)");
    walkTray([](const std::string&) {}, [&](const std::string& text) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) return;
        const int w = std::stoi(m[2]), h = std::stoi(m[3]);
        if (w < 8 || h < 8 || w > 64 || h > 64) return;
        Geometry g{.id = std::stol(m[1], nullptr, 16), .x = std::stoi(m[4]), .y = std::stoi(m[5]), .width = w,
                   .height = h};
        // The host's socket and our plug inside it cover the same rectangle.
        const bool seen = std::any_of(icons.begin(), icons.end(), [&](const Geometry& o) {
            return o.x == g.x && o.y == g.y && o.width == g.width && o.height == g.height;
        });
        if (!seen) icons.push_back(g);
    });
    return icons;
}

std::vector<Geometry> trayIconsOf(int pid) {
    const std::vector<Geometry> own = windows(pid);
    std::vector<Geometry> icons;
    for (const Geometry& icon : trayIcons()) {
        const bool ours = std::any_of(own.begin(), own.end(), [&](const Geometry& w) {
            return w.x == icon.x && w.y == icon.y && w.width == icon.width && w.height == icon.height;
        });
        if (ours) icons.push_back(icon);
    }
    return icons;
}

std::string trayReport() {
    std::string report;
    static const std::regex id(R"(^\s+(0x[0-9a-f]+) )");
    walkTray([&](const std::string& tree) { report += tree; }, [&](const std::string& line) {
        std::smatch m;
        if (!std::regex_search(line, m, id)) return;
        report += m[1].str() + ": " +
                  capture("xprop -id " + m[1].str() + " _XEMBED_INFO _NET_WM_PID WM_CLASS 2>&1 | tr '\\n' ' '") +
                  capture("xwininfo -id " + m[1].str() + " 2>&1 | grep 'Map State'");
    });
    return report;
}

}  // namespace desktop
