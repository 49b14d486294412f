// A second start reaches the copy holding the same lock, and only that one.
#include <algorithm>

#include "app_fixture.h"
#include "event_pump.h"
#include "program/instance_call.h"
#include "program/instance_lock.h"

namespace testing_kit {
namespace {

using namespace std::chrono_literals;

class InstanceCall : public AppTest {
protected:
    std::string lock(const std::string& folder) { return (temp / folder).string() + "lanque-portal"; }
};

TEST_F(InstanceCall, ReachesTheListenerOfTheSameLockOnly) {
    program::InstanceCalls here, elsewhere;
    int callsHere = 0, callsElsewhere = 0;
    ASSERT_TRUE(here.listen(lock("bin"), [&] { ++callsHere; }));
    ASSERT_TRUE(elsewhere.listen(lock("other"), [&] { ++callsElsewhere; }));

    EXPECT_TRUE(program::callRunningCopy(lock("bin")));
    EXPECT_TRUE(serveEventsUntil([&] { return callsHere == 1; }, 5s));
    EXPECT_TRUE(program::callRunningCopy(lock("bin")));
    EXPECT_TRUE(serveEventsUntil([&] { return callsHere == 2; }, 5s)) << "each call is answered";
    EXPECT_EQ(callsElsewhere, 0);

    here.close();
    EXPECT_FALSE(program::callRunningCopy(lock("bin"))) << "nobody listens after close";
    EXPECT_FALSE(program::callRunningCopy(lock("third")));
}

TEST_F(InstanceCall, ARefusedCopyBringsTheRunningPortalForward) {
    // The running copy: holds the lock and listens, as its portal does.
    program::InstanceLock held;
    ASSERT_EQ(held.acquire(lock("bin")), program::InstanceLock::Result::Held);
    program::InstanceCalls running;
    int calls = 0;
    ASSERT_TRUE(running.listen(lock("bin"), [&] { ++calls; }));

    EXPECT_EQ(expectEnd([&] { openMain(); }), 0);
    EXPECT_TRUE(serveEventsUntil([&] { return calls == 1; }, 5s)) << "the refused copy did not call";
    const auto box = std::find_if(kit.log.begin(), kit.log.end(),
                                  [](const std::string& line) { return line.starts_with("showMessage("); });
    EXPECT_NE(box, kit.log.end()) << "the refused copy still says why it ends";
}

TEST_F(InstanceCall, TheRunningPortalComesBackCentredWhenCalled) {
    const kit::WindowId portal = openMain();
    kit.setVisible(portal, false);
    kit.log.clear();
    ASSERT_TRUE(program::callRunningCopy(app->lockPath));
    EXPECT_TRUE(serveEventsUntil([&] { return kit.log.size() >= 2; }, 5s));
    EXPECT_EQ(kit.log, (std::vector<std::string>{"setVisible(MainWindow, true)", "setWindowState(MainWindow, Centre)"}));
}

}  // namespace
}  // namespace testing_kit
