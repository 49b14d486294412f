/*
 * Writes start-up phases to standard error, each with its time since the first call. The
 * tracePhase() forms meet in print(), which takes the switch and the start time from trace().
 * Whichever function runs first fixes both, tracingStartup() included.
 */
#include "base/startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace base {

namespace {

using Clock = std::chrono::steady_clock;

struct Trace {
    bool on = false;
    Clock::time_point start;
};

// Fixed by the first call, then only read.
const Trace& trace() {
    static const Trace t = [] {
        const char* value = std::getenv("LANQUE_TRACE_STARTUP");
        return Trace{.on = value && std::strcmp(value, "1") == 0, .start = Clock::now()};
    }();
    return t;
}

void print(std::string_view phase, std::string_view detail) {
    // Comes before the clock is read below: on the first call this sets the start, so the elapsed
    // time cannot be negative.
    const Trace& t = trace();
    if (!t.on) return;
    const Clock::time_point now = Clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const double sinceStart = std::chrono::duration<double, std::milli>(now - t.start).count();
    const std::string line = std::string(phase) + (detail.empty() ? "" : " ") + std::string(detail);
    std::fprintf(stderr, "lanque-trace %lld %8.1f %s\n", static_cast<long long>(micros), sinceStart, line.c_str());
}

}  // namespace

bool tracingStartup() { return trace().on; }

void tracePhase(std::string_view phase) { print(phase, {}); }

void tracePhase(std::string_view phase, std::string_view detail) { print(phase, detail); }

void tracePhase(std::string_view phase, int number) {
    if (!tracingStartup()) return;
    // Room for the longest 32-bit int, -2147483648: 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    print(phase, text);
}

}  // namespace base
