/*
 * Answers questions about processes from the text files in /proc, keeping no state between calls.
 * readStat parses one process and underlies the listing, the liveness check and the report;
 * descendants builds the tree from a full listing. A process may end at any moment, so an
 * unreadable entry is skipped or reported as absent.
 */
#include "process_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace desktop {

namespace {

// "pid (comm) state ppid ...": the name may itself hold spaces and
// brackets, so the fields are counted from the last ')'.
std::optional<ProcessEntry> readStat(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), {});
    // From "42 (a) b) S 7", the first '(' and the last ')' give the name "a) b", then state S and
    // parent 7. A vanished process leaves the text empty, and neither bracket is found.
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessEntry entry{.pid = pid, .name = stat.substr(open + 1, close - open - 1)};
    std::istringstream rest(stat.substr(close + 1));
    if (!(rest >> entry.state >> entry.parent)) return std::nullopt;
    return entry;
}

}  // namespace

std::vector<ProcessEntry> allProcesses() {
    std::vector<ProcessEntry> all;
    std::error_code error;
    for (const auto& dir : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = dir.path().filename().string();
        // /proc also holds entries such as "meminfo"; only all-digit names are processes, and only
        // those may reach stoi.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (auto entry = readStat(std::stoi(name))) all.push_back(std::move(*entry));
    }
    return all;
}

std::map<int, std::string> descendants(int pid) {
    std::vector<ProcessEntry> live;
    for (ProcessEntry& e : allProcesses()) {
        if (e.state != 'Z') live.push_back(std::move(e));
    }
    std::map<int, std::string> found;
    // A child can be listed before its parent, for instance pid 300 below pid 500, so passes
    // repeat until one adds nothing. Each pid is added once, which guarantees an end.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessEntry& e : live) {
            if ((e.parent == pid || found.contains(e.parent)) && !found.contains(e.pid)) {
                found[e.pid] = e.name;
                grew = true;
            }
        }
    }
    return found;
}

std::string processReport(int pid) {
    std::string report;
    const auto line = [&report](int id) {
        const auto entry = readStat(id);
        // A process that ended since the listing gets no line.
        if (!entry) return;
        std::ifstream wchan("/proc/" + std::to_string(id) + "/wchan");
        std::string waiting;
        std::getline(wchan, waiting);
        std::ostringstream out;
        out << "  " << id << ' ' << entry->state << ' ' << entry->name << ' ' << waiting << '\n';
        report += out.str();
    };
    line(pid);
    // Zombies below `pid` are left out by descendants, but `pid` itself is reported even as one.
    for (const auto& [id, name] : descendants(pid)) line(id);
    return report;
}

bool alive(int pid) {
    const auto entry = readStat(pid);
    return entry && entry->state != 'Z';
}

long statusKiB(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The colon and the match at the line start demand the full field name. "VmHWM:   2048 kB"
        // gives 2048, as strtol skips the blanks and stops at the unit.
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

}  // namespace desktop
