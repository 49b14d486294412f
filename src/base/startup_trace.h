// Start-up phases with their times, to judge what a change to the start-up
// saves. LANQUE_TRACE_STARTUP=1 prints one line per phase on standard error:
//   lanque-trace <monotonic clock, µs> <ms since the process start> <phase>
// Without it nothing is printed.
#pragma once

#include <string_view>

namespace base {

// The first call marks the process start.
void tracePhase(std::string_view phase);
// The phase followed by a detail or a number: "MainWindow built",
// "MainWindow step 3".
void tracePhase(std::string_view phase, std::string_view detail);
void tracePhase(std::string_view phase, int number);
// Whether phases are printed: for work done only to trace them.
bool tracingStartup();

}  // namespace base
