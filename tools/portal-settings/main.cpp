// portal-settings: shows what the portal reads from a settings document.
//
//   portal-settings [--json] [SOURCE]
//   portal-settings --extract START END [--start N] [--case-sensitive] [SOURCE]
//
// SOURCE is an http/https address, a file, or "-" for standard input; without
// one the built-in settings address is downloaded. Like the portal, only the
// bytes before the first NUL count as the document. A source that gives
// nothing is reported with the reason ("connection refused", "HTTP 404") and
// exit code 1; a download that failed after some bytes, or whose body is an
// error page, is warned about and read as the portal would read it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "console.h"
#include "settings/document.h"
#include "settings/download.h"
#include "settings/extract.h"
#include "settings/remote_settings.h"

namespace {

constexpr int kExitRead = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: portal-settings [--json] [SOURCE] | portal-settings --extract START END [--start N] "
    "[--case-sensitive] [SOURCE]\n";

struct Options {
    bool json = false;
    bool extract = false;
    std::string startMarker;
    std::string endMarker;
    std::optional<long> startPosition;
    bool caseSensitive = false;
    bool help = false;
    std::optional<std::string> source;
};

using Apply = bool (*)(Options&, std::span<const std::string_view>);

struct OptionRow {
    std::string_view name;
    std::size_t arguments;
    Apply apply;  // false: the arguments are unusable
};

bool parseLong(std::string_view text, long& value) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtol(copy.c_str(), &end, 10);
    return !copy.empty() && errno == 0 && *end == '\0';
}

constexpr OptionRow kOptions[] = {
    // name               arguments  apply
    {"--json",            0, [](Options& o, std::span<const std::string_view>) { o.json = true; return true; }},
    {"--extract",         2,
     [](Options& o, std::span<const std::string_view> a) {
         o.extract = true;
         o.startMarker = a[0];
         o.endMarker = a[1];
         return true;
     }},
    {"--start",           1,
     [](Options& o, std::span<const std::string_view> a) {
         long value = 0;
         if (!parseLong(a[0], value)) return false;
         o.startPosition = value;
         return true;
     }},
    {"--case-sensitive",  0, [](Options& o, std::span<const std::string_view>) { o.caseSensitive = true; return true; }},
    {"--help",            0, [](Options& o, std::span<const std::string_view>) { o.help = true; return true; }},
    {"-h",                0, [](Options& o, std::span<const std::string_view>) { o.help = true; return true; }},
};

const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// Empty when the command line is not usable.
std::optional<Options> parseArguments(std::span<const std::string_view> arguments) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (looksLikeOption && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!looksLikeOption) {
            if (options.source) return std::nullopt;  // one source at most
            options.source = std::string(argument);
            continue;
        }
        const OptionRow* row = findOption(argument);
        if (row == nullptr || arguments.size() - i - 1 < row->arguments) return std::nullopt;
        if (!row->apply(options, arguments.subspan(i + 1, row->arguments))) return std::nullopt;
        i += row->arguments;
    }
    const bool extractOnly = options.startPosition || options.caseSensitive;
    if ((extractOnly && !options.extract) || (options.json && options.extract)) return std::nullopt;
    return options;
}

// The scheme's letters in any case, as the download takes them.
bool isWebAddress(std::string_view source) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::string_view scheme : {"http://", "https://"}) {
        if (source.size() < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size(); ++i) same = same && lower(source[i]) == scheme[i];
        if (same) return true;
    }
    return false;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::optional<settings::Bytes> readStream(std::FILE* stream) {
    settings::Bytes bytes;
    unsigned char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (std::ferror(stream)) return std::nullopt;
    return bytes;
}

struct Source {
    std::optional<settings::Bytes> bytes;  // empty when nothing could be read
    std::string problem;                   // why, or what went wrong with what was read
};

// A file, or standard input for "-".
Source readFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(path == "-" ? nullptr : console::openForReading(path));
    std::FILE* stream = path == "-" ? stdin : file.get();
    // Said alike on every platform (Windows would say "Permission denied").
    if (stream == nullptr && console::isFolder(path)) return Source{.bytes = std::nullopt, .problem = "Is a directory"};
    if (stream == nullptr) return Source{.bytes = std::nullopt, .problem = std::strerror(errno)};
    errno = 0;
    std::optional<settings::Bytes> bytes = readStream(stream);
    if (!bytes) return Source{.bytes = std::nullopt, .problem = std::strerror(errno)};
    return Source{.bytes = std::move(bytes), .problem = {}};
}

// A download that brought nothing but a failure or an error status is
// unreadable; with a body, the body is the document, as in the program.
Source download(const std::string& address) {
    settings::DownloadResult result = settings::download(address);
    settings::releaseDownloads();
    std::string problem = settings::downloadProblem(result);
    if (result.body.empty() && !problem.empty()) return Source{.bytes = std::nullopt, .problem = std::move(problem)};
    return Source{.bytes = std::move(result.body), .problem = std::move(problem)};
}

Source readSource(const std::string& source) {
    return isWebAddress(source) ? download(source) : readFile(source);
}

std::string escapeLine(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\\': escaped += "\\\\"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string escapeJson(std::string_view text) {
    std::string escaped = "\"";
    for (char c : text) {
        switch (c) {
            case '"': escaped += "\\\""; break;
            case '\\': escaped += "\\\\"; break;
            case '\b': escaped += "\\b"; break;
            case '\f': escaped += "\\f"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
                    escaped += code;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped + "\"";
}

// A key is missing when its value is empty and KEY[]KEY is not where the
// portal would look. The leading byte keeps a pair at the very start visible.
bool keyPresent(std::string_view document, const settings::SettingKey& key, std::string_view value) {
    if (!value.empty()) return true;
    std::string pair(key.startMarker);
    pair.append(key.endMarker);
    std::string padded(" ");
    padded.append(document);
    return !settings::extractBetween(padded, "", pair).empty();
}

void warnAbout(std::string_view document, const settings::SettingKey& key, std::string_view value) {
    if (!keyPresent(document, key, value)) {
        std::fprintf(stderr, "portal-settings: warning: key %.*s is missing\n", static_cast<int>(key.key.size()),
                     key.key.data());
        return;
    }
    if (key.field != nullptr && !isWebAddress(value)) {
        const std::string shown = escapeLine(base::cp936ToUtf8(value));
        std::fprintf(stderr, "portal-settings: warning: %.*s is not an http or https address: \"%s\"\n",
                     static_cast<int>(key.key.size()), key.key.data(), shown.c_str());
    }
}

void printSettings(std::string_view document, bool json) {
    std::string out = json ? "{\n" : "";
    const auto& keys = settings::settingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string value = settings::readSetting(document, keys[i]);
        warnAbout(document, keys[i], value);
        const std::string shown = base::cp936ToUtf8(value);
        if (json) {
            out += "  " + escapeJson(keys[i].key) + ": " + escapeJson(shown) + (i + 1 < keys.size() ? ",\n" : "\n");
        } else {
            out += std::string(keys[i].key) + "\t" + escapeLine(shown) + "\n";
        }
    }
    if (json) out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

// Called by the platform's entry point with the arguments in UTF-8.
int runTool(const std::vector<std::string>& utf8Arguments) {
    console::prepareStreams();
    const std::vector<std::string_view> arguments(utf8Arguments.begin(), utf8Arguments.end());
    const std::optional<Options> options = parseArguments(arguments);
    if (!options) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return kExitRead;
    }

    const std::string source = options->source.value_or(settings::settingsAddress());
    const Source read = readSource(source);
    if (!read.bytes) {
        std::fprintf(stderr, "portal-settings: cannot read %s%s%s\n", source.c_str(), read.problem.empty() ? "" : ": ",
                     read.problem.c_str());
        return kExitUnreadable;
    }
    if (!read.problem.empty()) {
        std::fprintf(stderr, "portal-settings: warning: %s: %s; reading the %zu bytes that arrived\n", source.c_str(),
                     read.problem.c_str(), read.bytes->size());
    }
    const std::string document = settings::documentText(*read.bytes);

    if (options->extract) {
        const std::string value =
            settings::extractBetween(document, base::utf8ToCp936(options->startMarker),
                                     base::utf8ToCp936(options->endMarker), options->startPosition.value_or(0),
                                     options->caseSensitive);
        std::fwrite(value.data(), 1, value.size(), stdout);
    } else {
        printSettings(document, options->json);
    }
    return std::fflush(stdout) == 0 ? kExitRead : kExitUnreadable;
}
