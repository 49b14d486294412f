// The entry point on Linux: arguments are bytes, taken as UTF-8.
#include <string>
#include <vector>

int runTool(const std::vector<std::string>& arguments);

int main(int argc, char** argv) { return runTool({argv + 1, argv + argc}); }
