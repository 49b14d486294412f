// Any path, quoted for an Exec line, must read back as exactly that path by
// the desktop entry's rules, and must stay on one line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "program/desktop_shortcut.h"

namespace {

// The string escapes of a desktop entry value.
std::string unescapeValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: std::abort();  // an escape the format does not have
        }
    }
    return out;
}

// One double-quoted Exec argument, with %% for a literal percent sign.
std::string unquoteArgument(const std::string& exec) {
    if (exec.size() < 2 || exec.front() != '"' || exec.back() != '"') std::abort();
    std::string out;
    for (std::size_t i = 1; i + 1 < exec.size(); ++i) {
        char c = exec[i];
        if (c == '\\') {
            c = exec[++i];
            if (c != '"' && c != '`' && c != '$' && c != '\\') std::abort();
        } else if (c == '%') {
            if (exec[++i] != '%') std::abort();
        } else if (c == '"' || c == '`' || c == '$') {
            std::abort();  // must have been escaped
        }
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos) return 0;  // no file name holds one
    const std::string value = program::quoteExecArgument(path);
    if (value.find('\n') != std::string::npos || value.find('\r') != std::string::npos) std::abort();
    if (unquoteArgument(unescapeValue(value)) != path) std::abort();
    return 0;
}
