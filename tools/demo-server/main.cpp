// portal-demo-server: serves the demo site so the portal runs offline.
//
//   portal-demo-server [--port N] [--root DIR] [--bind ADDR] [--log FILE]
//
// Once listening it prints "portal-demo-server: serving ROOT on URL". Every
// request is then logged as "<request line> -> <status>", one flushed line
// each, to standard output and, with --log, to FILE as well. Port 0 picks a
// free port.
//
// Text files of the site name the server as {{host}}; each answer fills in the
// host and port the request was sent to, so the settings document's addresses
// lead back to this server on whatever port or root it serves.
#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: portal-demo-server [--port N] [--root DIR] [--bind ADDR] [--log FILE]\n";

struct Options {
    int port = 18936;
    std::string bind = "127.0.0.1";
    std::optional<std::filesystem::path> root;
    std::optional<std::string> logFile;
    bool help = false;
};

using Apply = bool (*)(Options&, std::string_view);

struct OptionRow {
    std::string_view name;
    bool takesValue;
    Apply apply;  // false: the value is unusable
};

constexpr OptionRow kOptions[] = {
    // name      value  apply
    {"--port",   true,
     [](Options& o, std::string_view value) {
         const std::string text(value);
         char* end = nullptr;
         errno = 0;
         const long port = std::strtol(text.c_str(), &end, 10);
         if (text.empty() || *end != '\0' || errno != 0 || port < 0 || port > 65535) return false;
         o.port = static_cast<int>(port);
         return true;
     }},
    {"--root",   true, [](Options& o, std::string_view value) { o.root = std::filesystem::path(value); return true; }},
    {"--bind",   true, [](Options& o, std::string_view value) { o.bind = std::string(value); return !value.empty(); }},
    {"--log",    true, [](Options& o, std::string_view value) { o.logFile = std::string(value); return !value.empty(); }},
    {"--help",   false, [](Options& o, std::string_view) { o.help = true; return true; }},
    {"-h",       false, [](Options& o, std::string_view) { o.help = true; return true; }},
};

std::optional<Options> parseArguments(std::span<const std::string_view> arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : kOptions) {
            if (candidate.name == arguments[i]) row = &candidate;
        }
        if (row == nullptr || (row->takesValue && i + 1 >= arguments.size())) return std::nullopt;
        if (!row->apply(options, row->takesValue ? arguments[++i] : std::string_view())) return std::nullopt;
    }
    return options;
}

// An installed copy beside the program wins over the source folder it was
// built from.
std::filesystem::path defaultRoot() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = self.parent_path() / ".." / "share" / "lanque-portal" / "site";
        if (std::filesystem::is_directory(installed, error)) return std::filesystem::weakly_canonical(installed, error);
    }
    return LANQUE_DEMO_SITE_DIR;
}

constexpr std::string_view kHostToken = "{{host}}";

// What a Host header may hold here: a name or address and a port. Anything
// else is not written into the pages.
bool isHostAndPort(std::string_view text) {
    return !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                   "0123456789.-:[]") == std::string_view::npos;
}

// The host the client used; without a Host header (HTTP/1.0 allows that), the
// address and port the request arrived at.
std::string hostOf(const httplib::Request& request) {
    const std::string named = request.get_header_value("Host");
    if (isHostAndPort(named)) return named;
    const bool ipv6 = request.local_addr.find(':') != std::string::npos;
    const std::string address = ipv6 ? "[" + request.local_addr + "]" : request.local_addr;
    return address + ":" + std::to_string(request.local_port);
}

void fillHost(std::string& text, const std::string& host) {
    for (std::size_t at = text.find(kHostToken); at != std::string::npos;
         at = text.find(kHostToken, at + host.size())) {
        text.replace(at, kHostToken.size(), host);
    }
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Request lines go to standard output and the optional log file; answers are
// written from several threads, so lines are serialised here.
class RequestLog {
public:
    explicit RequestLog(std::FILE* file) : file_(file) {}

    void write(const std::string& line) {
        const std::lock_guard lock(mutex_);
        // The file first: a script that sees a line on stdout finds it in the file.
        for (std::FILE* out : {file_.get(), stdout}) {
            if (out == nullptr) continue;
            std::fputs(line.c_str(), out);
            std::fflush(out);
        }
    }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::mutex mutex_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const std::optional<Options> options = parseArguments(arguments);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    const std::filesystem::path root = options->root.value_or(defaultRoot());
    std::FILE* logFile = nullptr;
    if (options->logFile) {
        logFile = std::fopen(options->logFile->c_str(), "a");
        if (logFile == nullptr) {
            std::fprintf(stderr, "portal-demo-server: cannot open log %s\n", options->logFile->c_str());
            return 1;
        }
    }
    RequestLog log(logFile);

    httplib::Server server;
    // httplib's default also sets SO_REUSEPORT, which lets a second server
    // share a busy port and silently split the requests; refuse instead.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.set_file_extension_and_mimetype_mapping("txt", "text/plain; charset=gbk");
    server.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
    if (!server.set_mount_point("/", root.string())) {
        std::fprintf(stderr, "portal-demo-server: no such folder %s\n", root.c_str());
        return 1;
    }
    server.set_file_request_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.get_header_value("Content-Type").starts_with("text/")) fillHost(response.body, hostOf(request));
    });
    // The support chat launch address: any query opens the same page.
    server.Get("/msgrd", [root](const httplib::Request& request, httplib::Response& response) {
        if (auto page = readFile(root / "msgrd.html")) {
            fillHost(*page, hostOf(request));
            response.set_content(*page, "text/html; charset=utf-8");
        } else {
            response.status = 404;
        }
    });
    server.set_logger([&log](const httplib::Request& request, const httplib::Response& response) {
        log.write(request.method + " " + request.target + " " + request.version + " -> " +
                  std::to_string(response.status) + "\n");
    });

    // Port 0 takes any free port; the line below tells which.
    const int port = options->port == 0 ? server.bind_to_any_port(options->bind)
                                        : (server.bind_to_port(options->bind, options->port) ? options->port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "portal-demo-server: cannot listen on %s:%d\n", options->bind.c_str(), options->port);
        return 1;
    }
    std::printf("portal-demo-server: serving %s on http://%s:%d/\n", root.c_str(), options->bind.c_str(), port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
