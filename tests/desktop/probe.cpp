#include "probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "desktop.h"
#include "process_tree.h"

namespace probe {

// ---- /proc -------------------------------------------------------------

namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

long rollupKiB(const std::string& rollup, std::string_view field) {
    std::string key = "\n";
    key.append(field).append(":");
    const auto at = rollup.find(key);
    if (at == std::string::npos) return 0;
    return std::strtol(rollup.c_str() + at + key.size(), nullptr, 10);
}

int countEntries(const std::filesystem::path& folder) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

}  // namespace

std::vector<int> processTree(int root) {
    std::multimap<int, int> children;
    for (const desktop::ProcessEntry& e : desktop::allProcesses()) children.emplace(e.parent, e.pid);
    std::vector<int> tree;
    if (!std::filesystem::exists("/proc/" + std::to_string(root))) return tree;
    tree.push_back(root);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it) tree.push_back(it->second);
    }
    return tree;
}

namespace {

// Pages of `pid` between `start` and `end` that other mappings share
// (pagemap: present, not exclusively mapped), by frame number. Needs root.
// pagemap takes only reads of whole 8-byte entries at aligned offsets, which
// a buffered stream does not keep to: plain pread.
// Returns false when the frame numbers are hidden (not root).
bool addSharedFrames(int pid, unsigned long start, unsigned long end, std::set<std::uint64_t>& frames) {
    constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
    constexpr std::uint64_t kExclusive = std::uint64_t{1} << 56;
    constexpr std::uint64_t kFrameMask = (std::uint64_t{1} << 55) - 1;
    const unsigned long page = static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
    const desktop::Fd pagemap(::open(("/proc/" + std::to_string(pid) + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC));
    if (pagemap.get() < 0) return true;  // the process is gone
    std::vector<std::uint64_t> entries(4096);
    for (unsigned long at = start; at < end;) {
        const std::size_t count = std::min<std::size_t>(entries.size(), (end - at) / page);
        const ssize_t bytes = ::pread(pagemap.get(), entries.data(), count * sizeof(entries[0]),
                                      static_cast<off_t>(at / page * sizeof(entries[0])));
        if (bytes <= 0) return true;
        const std::size_t got = static_cast<std::size_t>(bytes) / sizeof(entries[0]);
        for (std::size_t i = 0; i < got; ++i) {
            const std::uint64_t e = entries[i];
            if (!(e & kPresent) || (e & kExclusive)) continue;
            if (!(e & kFrameMask)) return false;
            frames.insert(e & kFrameMask);
        }
        at += got * page;
    }
    return true;
}

}  // namespace

double distinctMiB(const std::vector<int>& pids) {
    // Pages mapped once are counted from smaps' Private fields; shared ones
    // by frame, so that a page the tree's processes share counts once.
    long privateKiB = 0;
    std::set<std::uint64_t> sharedFrames;
    for (int pid : pids) {
        std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
        unsigned long start = 0, end = 0;
        for (std::string line; std::getline(smaps, line);) {
            unsigned long a = 0, b = 0;
            char dash = 0;
            std::istringstream head(line);
            if (std::isxdigit(static_cast<unsigned char>(line[0])) && (head >> std::hex >> a >> dash >> b) &&
                dash == '-') {
                start = a;
                end = b;
            } else if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
                privateKiB += std::strtol(line.c_str() + 14, nullptr, 10);
            } else if ((line.rfind("Shared_Clean:", 0) == 0 || line.rfind("Shared_Dirty:", 0) == 0) &&
                       std::strtol(line.c_str() + 13, nullptr, 10) > 0) {
                if (!addSharedFrames(pid, start, end, sharedFrames)) return -1;
                start = end;  // once per mapping
            }
        }
    }
    const double pageKiB = static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
    return (static_cast<double>(privateKiB) + static_cast<double>(sharedFrames.size()) * pageKiB) / 1024.0;
}

TreeTotals measureTree(int root) {
    const auto figures = treeFigures(root);
    TreeTotals t = totals(figures);
    std::vector<int> pids;
    for (const ProcessFigures& f : figures) pids.push_back(f.pid);
    t.distinctMiB = distinctMiB(pids);
    // Where the memory is: the interface, web, network and sandbox helpers.
    std::vector<ProcessFigures> largest = figures;
    std::sort(largest.begin(), largest.end(), [](const auto& a, const auto& b) { return a.pssKiB > b.pssKiB; });
    for (const ProcessFigures& f : largest) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f", t.pssByProcess.empty() ? "" : ", ", f.name.c_str(),
                      static_cast<double>(f.pssKiB) / 1024.0);
        t.pssByProcess += part;
    }
    return t;
}

std::vector<ProcessFigures> treeFigures(int root) {
    std::vector<ProcessFigures> figures;
    for (int pid : processTree(root)) {
        const std::filesystem::path folder = "/proc/" + std::to_string(pid);
        // After its first line (the address range), one field per line.
        const std::string rollup = readText(folder / "smaps_rollup");
        std::string name = readText(folder / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        figures.push_back({.pid = pid,
                           .name = name,
                           .pssKiB = rollupKiB(rollup, "Pss"),
                           .rssKiB = rollupKiB(rollup, "Rss"),
                           .descriptors = countEntries(folder / "fd")});
    }
    return figures;
}

std::map<std::string, int> descriptorKinds(int pid) {
    std::map<std::string, int> kinds;
    std::error_code error;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string target = std::filesystem::read_symlink(it->path(), error).string();
        if (error) continue;
        // "socket:[4711]" and "pipe:[4712]" are kinds; paths stay whole.
        if (const auto bracket = target.find(":["); bracket != std::string::npos && target.back() == ']' &&
                                                    target.find_first_not_of("0123456789", bracket + 2) ==
                                                        target.size() - 1) {
            target.erase(bracket);
        }
        ++kinds[target];
    }
    return kinds;
}

TreeTotals totals(const std::vector<ProcessFigures>& figures) {
    TreeTotals t;
    for (const ProcessFigures& f : figures) {
        t.pssMiB += f.pssKiB / 1024.0;
        t.rssMiB += f.rssKiB / 1024.0;
        t.descriptors += f.descriptors;
        ++t.processes;
    }
    return t;
}

std::map<std::string, int> descriptorsByName(const std::vector<ProcessFigures>& figures) {
    std::map<std::string, int> byName;
    for (const ProcessFigures& f : figures) byName[f.name] += f.descriptors;
    return byName;
}

// ---- X display ---------------------------------------------------------

bool Rgb::near(Rgb other, int tolerance) const {
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
           std::abs(b - other.b) <= tolerance;
}

struct Display::Connection {
    struct Closer {
        void operator()(::Display* display) const { XCloseDisplay(display); }
    };
    std::unique_ptr<::Display, Closer> display;
    Atom pidAtom = None;
    Atom roleAtom = None;
    Atom clientListAtom = None;

    ::Display* get() const { return display.get(); }

    // One property as raw bytes; nullopt when the window has none (or is gone).
    std::optional<std::string> property(Window window, Atom name, Atom type, int& format) const {
        Atom actualType = None;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(get(), window, name, 0, 1024, False, type, &actualType, &format, &items, &remaining,
                               &data) != Success) {
            return std::nullopt;
        }
        std::unique_ptr<unsigned char, int (*)(void*)> owner(data, XFree);
        if (actualType == None || data == nullptr) return std::nullopt;
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        return std::string(reinterpret_cast<const char*>(data), items * unit);
    }

    std::optional<long> pidOf(Window window) const {
        int format = 0;
        const auto bytes = property(window, pidAtom, XA_CARDINAL, format);
        if (!bytes || format != 32 || bytes->size() < sizeof(long)) return std::nullopt;
        long value = 0;
        std::copy_n(bytes->data(), sizeof(long), reinterpret_cast<char*>(&value));
        return value;
    }

    std::optional<std::string> roleOf(Window window) const {
        int format = 0;
        auto bytes = property(window, roleAtom, XA_STRING, format);
        if (bytes && !bytes->empty() && bytes->back() == '\0') bytes->pop_back();
        return bytes;
    }

    struct Identity {
        long pid = 0;
        std::string role;
    };
    std::map<Window, Identity> known;  // managed windows seen so far

    // The window manager's list of the windows it manages (EWMH): one
    // request, where walking the window tree takes dozens. A window withdrawn
    // by its program leaves the list.
    std::vector<Window> managed() const {
        int format = 0;
        const auto bytes = property(DefaultRootWindow(get()), clientListAtom, XA_WINDOW, format);
        if (!bytes || format != 32) return {};
        std::vector<Window> list(bytes->size() / sizeof(long));
        for (std::size_t i = 0; i < list.size(); ++i) {
            long id = 0;
            std::copy_n(bytes->data() + i * sizeof(long), sizeof(long), reinterpret_cast<char*>(&id));
            list[i] = static_cast<Window>(id);
        }
        return list;
    }

    // A managed window's pid and role are set before it was mapped, so they
    // are read once per window.
    // Windows of `pid` with that role; any role when it is empty.
    std::vector<Window> find(int pid, const std::optional<std::string>& role) {
        const std::vector<Window> list = managed();
        std::erase_if(known, [&](const auto& entry) {
            return std::find(list.begin(), list.end(), entry.first) == list.end();
        });
        std::vector<Window> found;
        for (Window w : list) {
            auto it = known.find(w);
            if (it == known.end()) {
                it = known.emplace(w, Identity{pidOf(w).value_or(0), roleOf(w).value_or("")}).first;
            }
            if (it->second.pid == pid && (!role || it->second.role == *role)) found.push_back(w);
        }
        return found;
    }

    bool viewable(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(get(), window, &attributes) && attributes.map_state == IsViewable;
    }
};

namespace {

// A window that vanishes between two requests is normal here; Xlib's
// default handler would end the process.
int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

Display::Display() : connection_(std::make_unique<Connection>()) {
    XSetErrorHandler(ignoreErrors);
    connection_->display.reset(XOpenDisplay(nullptr));
    if (!ok()) return;
    connection_->pidAtom = XInternAtom(connection_->get(), "_NET_WM_PID", False);
    connection_->roleAtom = XInternAtom(connection_->get(), "WM_WINDOW_ROLE", False);
    connection_->clientListAtom = XInternAtom(connection_->get(), "_NET_CLIENT_LIST", False);
}

Display::~Display() = default;

bool Display::ok() const { return connection_->display != nullptr; }

WindowId Display::findViewable(int pid, const std::string& role) {
    for (Window w : connection_->find(pid, role)) {
        if (connection_->viewable(w)) return w;
    }
    return 0;
}

WindowId Display::findViewable(int pid) {
    for (Window w : connection_->find(pid, std::nullopt)) {
        if (connection_->viewable(w)) return w;
    }
    return 0;
}

bool Display::viewable(WindowId window) { return connection_->viewable(window); }

std::optional<Point> Display::origin(WindowId window) {
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(connection_->get(), window, DefaultRootWindow(connection_->get()), 0, 0, &x, &y,
                               &child)) {
        return std::nullopt;
    }
    return Point{x, y};
}

std::vector<Rgb> Display::row(int x, int y, int width) {
    ::Display* d = connection_->get();
    XImage* raw = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned int>(width), 1, AllPlanes, ZPixmap);
    if (raw == nullptr) return {};
    std::unique_ptr<XImage, int (*)(XImage*)> image(raw, [](XImage* i) { return XDestroyImage(i); });
    std::vector<Rgb> pixels;
    for (int i = 0; i < width; ++i) {
        const unsigned long value = XGetPixel(image.get(), i, 0);
        // A 24-bit TrueColor screen, as the virtual display is.
        pixels.push_back({static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
                          static_cast<int>(value & 0xff)});
    }
    return pixels;
}

Rgb Display::pixel(int x, int y) {
    const auto pixels = row(x, y, 1);
    return pixels.empty() ? Rgb{-1, -1, -1} : pixels.front();
}

void Display::click(int x, int y, int button) {
    ::Display* d = connection_->get();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned int>(button), True, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned int>(button), False, CurrentTime);
    XSync(d, False);
}

bool Display::answersPing(WindowId window, std::chrono::milliseconds patience) {
    ::Display* display = connection_->get();
    if (display == nullptr) return false;
    const Window root = DefaultRootWindow(display);
    // The echo goes to the root window, to those who watch its children.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // Told apart from the echoes of earlier pings by the time it went.
    const long stamp = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool echoed = false;
    while (!echoed) {
        while (!echoed && XPending(display) > 0) {
            XEvent got;
            XNextEvent(display, &got);
            echoed = got.type == ClientMessage && got.xclient.message_type == protocols &&
                     got.xclient.data.l[0] == static_cast<long>(ping) && got.xclient.data.l[1] == stamp;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (echoed || left.count() <= 0) break;
        pollfd wake{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
        ::poll(&wake, 1, static_cast<int>(left.count()));
    }
    XSelectInput(display, root, NoEventMask);
    return echoed;
}

}  // namespace probe
