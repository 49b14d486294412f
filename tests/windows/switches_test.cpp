// The few switches the program takes; anything else leaves it as a double
// click starts it.
#include <gtest/gtest.h>

#include "shell/switches.h"

namespace {

TEST(Switches, KnownOnesSetTheirFlagAndOthersAreIgnored) {
    struct Row {
        std::vector<std::string> arguments;
        bool log;
        bool endRunning;
        bool running;
    };
    const Row rows[] = {
        {{}, false, false, false},
        {{"--log"}, true, false, false},
        {{"--end-running"}, false, true, false},
        {{"--running"}, false, false, true},
        {{"--end-running", "--log"}, true, true, false},
        {{"--LOG", "-log", "--log=1", "/log", "log", "--run", ""}, false, false, false},
        {{"C:\\some file.txt", "--end-running"}, false, true, false},
    };
    for (const Row& row : rows) {
        std::string named;
        for (const std::string& a : row.arguments) named += "[" + a + "]";
        const shell::Switches s = shell::readSwitches(row.arguments);
        EXPECT_EQ(s.log, row.log) << named;
        EXPECT_EQ(s.endRunning, row.endRunning) << named;
        EXPECT_EQ(s.running, row.running) << named;
    }
}

}  // namespace
