// Serves the test thread's events (GLib's main context on Linux, the window
// messages on Windows) until `done` holds or `timeout` passes.
#pragma once

#include <chrono>
#include <functional>

namespace testing_kit {

bool serveEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace testing_kit
