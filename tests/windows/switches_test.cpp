// The few switches the program takes; anything else leaves it as a double
// click starts it.
#include <gtest/gtest.h>

#include "environment.h"
#include "program/instance_call.h"
#include "program/instance_lock.h"
#include "program/user_start.h"
#include "shell/switches.h"

namespace {

TEST(Switches, KnownOnesSetTheirFlagAndOthersAreIgnored) {
    struct Row {
        std::vector<std::string> arguments;
        bool log;
        bool endRunning;
        bool running;
        bool startAsUser;
    };
    const Row rows[] = {
        {{}, false, false, false, false},
        {{"--log"}, true, false, false, false},
        {{"--end-running"}, false, true, false, false},
        {{"--running"}, false, false, true, false},
        {{"--start-as-user"}, false, false, false, true},
        {{"--end-running", "--log"}, true, true, false, false},
        {{"--LOG", "-log", "--log=1", "/log", "log", "--run", ""}, false, false, false, false},
        {{"--start-as-user=1", "--start", "--as-user", "--START-AS-USER"}, false, false, false, false},
        {{"C:\\some file.txt", "--end-running"}, false, true, false, false},
    };
    for (const Row& row : rows) {
        std::string named;
        for (const std::string& a : row.arguments) named += "[" + a + "]";
        const shell::Switches s = shell::readSwitches(row.arguments);
        EXPECT_EQ(s.log, row.log) << named;
        EXPECT_EQ(s.endRunning, row.endRunning) << named;
        EXPECT_EQ(s.running, row.running) << named;
        EXPECT_EQ(s.startAsUser, row.startAsUser) << named;
    }
}

// An installer's questions end the start with an answer, with or without a
// copy listening; any other start goes on to the windows.
TEST(Switches, AnInstallersRequestIsAnsweredWithoutStarting) {
    const program::ProgramPaths paths{.folder = "lanque-switches-test-" + std::to_string(lanque::test::processId()),
                                      .fileName = "lanque-portal",
                                      .desktopFolder = "",
                                      .runtimeFolder = ""};
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool copyListens;
        std::optional<int> answer;
    };
    const Row rows[] = {
        {"nothing asked", {}, false, std::nullopt},
        {"nothing asked, a copy runs", {}, true, std::nullopt},
        {"--log only", {"--log"}, true, std::nullopt},
        {"--running, none runs", {"--running"}, false, 1},
        {"--running, a copy runs", {"--running", "--log"}, true, 0},
        {"--end-running, none runs", {"--end-running"}, false, 0},
        {"--end-running before --running", {"--running", "--end-running"}, false, 0},
    };
    for (const Row& row : rows) {
        program::InstanceCalls copy;
        if (row.copyListens) {
            ASSERT_TRUE(copy.listen(program::lockFilePath(paths.folder, paths.fileName), [](program::InstanceCall) {}))
                << row.name;
        }
        EXPECT_EQ(shell::answerRequest(shell::readSwitches(row.arguments), paths), row.answer) << row.name;
    }
}

// The installer's finish page asks for the portal through --start-as-user:
// with an administrator's token the program never starts it itself.
TEST(Switches, AStartForTheUserNeverTakesAnElevatedToken) {
    using program::UserStart;
    struct Row {
        const char* name;
        bool elevated;
        bool desktopShellReached;
        UserStart route;
    };
    const Row rows[] = {
        {"the user's own token", false, false, UserStart::Directly},
        {"the user's own token, a shell there too", false, true, UserStart::Directly},
        {"elevated, the desktop's shell reached", true, true, UserStart::ThroughDesktopShell},
        {"elevated, no shell to ask", true, false, UserStart::Nothing},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(program::userStartRoute(row.elevated, row.desktopShellReached), row.route) << row.name;
    }
    // The installer reads 0 as started; nothing started is never 0.
    EXPECT_EQ(program::userStartExitCode(UserStart::Directly, true), 0);
    EXPECT_EQ(program::userStartExitCode(UserStart::ThroughDesktopShell, true), 0);
    EXPECT_EQ(program::userStartExitCode(UserStart::ThroughDesktopShell, false), 1);
    EXPECT_EQ(program::userStartExitCode(UserStart::Directly, false), 1);
    EXPECT_EQ(program::userStartExitCode(UserStart::Nothing, true), 1);
}

}  // namespace
