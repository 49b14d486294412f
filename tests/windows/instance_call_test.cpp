// A second start reaches the copy holding the same lock, and only that one;
// an installer's request to end is told apart and waited for.
#include <algorithm>
#include <atomic>
#include <thread>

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
    using program::InstanceCall;
    program::InstanceCalls here, elsewhere;
    std::vector<InstanceCall> callsHere, callsElsewhere;
    ASSERT_TRUE(here.listen(lock("bin"), [&](InstanceCall call) { callsHere.push_back(call); }));
    ASSERT_TRUE(elsewhere.listen(lock("other"), [&](InstanceCall call) { callsElsewhere.push_back(call); }));

    EXPECT_TRUE(program::callRunningCopy(lock("bin")));
    EXPECT_TRUE(serveEventsUntil([&] { return callsHere.size() == 1; }, 5s));
    EXPECT_TRUE(program::callRunningCopy(lock("bin"), InstanceCall::End));
    EXPECT_TRUE(serveEventsUntil([&] { return callsHere.size() == 2; }, 5s)) << "each call is answered";
    EXPECT_EQ(callsHere, (std::vector<InstanceCall>{InstanceCall::ComeForward, InstanceCall::End}));
    EXPECT_TRUE(callsElsewhere.empty());
    EXPECT_TRUE(program::runningCopyListens(lock("bin")));
    serveEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(callsHere.size(), 2u) << "looking for a copy is not a call";

    here.close();
    EXPECT_FALSE(program::runningCopyListens(lock("bin")));
    EXPECT_FALSE(program::callRunningCopy(lock("bin"))) << "nobody listens after close";
    EXPECT_FALSE(program::callRunningCopy(lock("third")));
}

// The installer's side: the copy is asked to end and waited for, from
// another thread here, since the copy answers in this thread's event loop.
TEST_F(InstanceCall, EndingWaitsUntilTheCopyHasGone) {
    using program::InstanceCall;
    struct Row {
        const char* name;
        bool listening;
        bool endsWhenAsked;
        bool ended;
    };
    const Row rows[] = {
        {"a copy that ends when asked", true, true, true},
        {"a copy that stays", true, false, false},
        {"no copy at all", false, false, true},
    };
    for (const Row& row : rows) {
        program::InstanceCalls copy;
        std::vector<InstanceCall> calls;
        if (row.listening) {
            ASSERT_TRUE(copy.listen(lock("bin"), [&](InstanceCall call) {
                calls.push_back(call);
                if (row.endsWhenAsked) copy.close();
            }));
        }
        std::atomic<bool> done = false, ended = false;
        std::thread installer([&] {
            ended = program::endRunningCopy(lock("bin"), 1s);
            done = true;
        });
        serveEventsUntil([&] { return done.load(); }, 10s);
        installer.join();
        EXPECT_EQ(ended.load(), row.ended) << row.name;
        EXPECT_EQ(calls, row.listening ? std::vector<InstanceCall>{InstanceCall::End} : std::vector<InstanceCall>{})
            << row.name << ": asked to end once, and never to come forward";
    }
}

TEST_F(InstanceCall, ARefusedCopyBringsTheRunningPortalForward) {
    // The running copy: holds the lock and listens, as its portal does.
    program::InstanceLock held;
    ASSERT_EQ(held.acquire(lock("bin")), program::InstanceLock::Result::Held);
    program::InstanceCalls running;
    int calls = 0;
    ASSERT_TRUE(running.listen(lock("bin"), [&](program::InstanceCall) { ++calls; }));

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
