// The entry point on Windows: the wide command line, turned into UTF-8 so the
// tool reads markers and file names the same way as on Linux.
#include <string>
#include <vector>

#include "base/wide_win32.h"

int runTool(const std::vector<std::string>& arguments);

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(base::narrow(argv[i]));
    return runTool(arguments);
}
