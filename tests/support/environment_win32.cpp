#include <windows.h>

#include <cstdlib>

#include "environment.h"

namespace lanque::test {

// The C runtime's copy and the process's both change; an empty value removes
// the variable, which the program reads as unset too.
void setVariable(const std::string& name, const std::optional<std::string>& value) {
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

int processId() { return static_cast<int>(GetCurrentProcessId()); }

}  // namespace lanque::test
