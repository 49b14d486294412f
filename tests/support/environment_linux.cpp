/*
 * Changes the environment through the POSIX calls, where an empty string leaves the variable set
 * and only nullopt removes it.
 */
#include <unistd.h>

#include <cstdlib>

#include "environment.h"

namespace lanque::test {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

int processId() { return static_cast<int>(::getpid()); }

}  // namespace lanque::test
