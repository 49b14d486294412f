// A process and what it started, read from /proc: which of them still run
// (a zombie does not), their names and their figures.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace desktop {

struct ProcessEntry {
    int pid = 0;
    int parent = 0;
    char state = '?';  // 'Z' for a zombie
    std::string name;  // the kernel's short name (comm), spaces and brackets allowed
};

// Every process of the machine.
std::vector<ProcessEntry> allProcesses();

// Live processes below `pid` (children, theirs and so on), with their names:
// a sandboxed web process hangs below a bubblewrap process.
std::map<int, std::string> descendants(int pid);

// `pid` and the processes below it, one line each: pid, state, name and
// where in the kernel it waits, for a failure's report of what hung.
std::string processReport(int pid);

// Whether `pid` exists and has not ended: a zombie has.
bool alive(int pid);

// Kibibytes of a /proc/<pid>/status field such as "VmHWM"; -1 when unknown.
long statusKiB(int pid, const std::string& field);

}  // namespace desktop
