// Environment variables and the process id for tests, the same call on
// Linux and Windows.
#pragma once

#include <optional>
#include <string>

namespace lanque::test {

// Sets the variable, or removes it when there is no value.
void setVariable(const std::string& name, const std::optional<std::string>& value);
int processId();
// Removes the caller's proxy variables (http_proxy and the like), which would
// send loopback downloads elsewhere.
void clearProxyVariables();

}  // namespace lanque::test
