// The /proc side of the probe, on processes this test makes: no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "probe.h"

namespace {

// 16 MiB, or 4096 pages of 4 KiB: large enough to stand out from the test process's own changes in
// memory.
constexpr std::size_t kRegion = std::size_t{16} << 20;

// A child process that runs `body`, reports on a pipe and then waits to be
// killed; killed and reaped (with anything it started) on destruction.
class Child {
public:
    template <typename Body>
    explicit Child(Body body) {
        int ready[2];
        // pid_ stays -1 here, as it does when fork fails, and the destructor then does nothing.
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int value = body();
            (void)!::write(ready[1], &value, sizeof value);
            // The child must never leave the constructor, or it would run the rest of the test a
            // second time.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        // Blocks until `body` has finished, so tests see its effects. The write end has to be
        // closed first: while this process held it, a child that died before writing would leave
        // the read waiting for good.
        if (::read(ready[0], &value_, sizeof value_) != sizeof value_) value_ = -1;
        ::close(ready[0]);
    }
    ~Child() {
        if (pid_ <= 0) return;
        // The tree is listed before any kill, because orphans get a new parent and could no longer
        // be found below pid_. Reaping goes parents first, as a grandchild can be waited for here
        // only once its own parent has died.
        const auto tree = probe::processTree(pid_);
        for (int pid : tree) ::kill(pid, SIGKILL);
        for (int pid : tree) ::waitpid(pid, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int pid() const { return pid_; }
    int value() const { return value_; }  // what `body` returned

private:
    int pid_ = -1;
    int value_ = -1;
};

// The subreaper setting has to be in place before a Child is destroyed, as its waitpid on
// grandchildren depends on it.
class Probe : public ::testing::Test {
protected:
    // Grandchildren come back here when their parent dies, to be reaped.
    void SetUp() override { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

TEST_F(Probe, ProcessTreeHoldsChildrenAndGrandchildren) {
    Child grandparent([] {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // The grandchild stays here, so that only its parent reports on the pipe.
            for (;;) ::pause();
        }
        return static_cast<int>(grandchild);
    });
    ASSERT_GT(grandparent.value(), 0);

    const auto tree = probe::processTree(grandparent.pid());
    EXPECT_EQ(tree, (std::vector<int>{grandparent.pid(), grandparent.value()}));
    // This number is above the highest pid Linux can assign.
    EXPECT_TRUE(probe::processTree(999999999).empty()) << "no such process";
}

TEST_F(Probe, DistinctMemoryCountsAPageSharedWithinTheTreeOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "frame numbers need root";
    const double before = probe::distinctMiB({::getpid()});
    // MAP_SHARED makes the child map the same frames after the fork; a private mapping would be
    // copied on write.
    void* region = ::mmap(nullptr, kRegion, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    std::memset(region, 1, kRegion);
    const double alone = probe::distinctMiB({::getpid()});
    EXPECT_GE(alone - before, 15.0) << "the 16 MiB this process wrote";

    // The child maps every page of the same region.
    Child reader([region] {
        int sum = 0;
        const auto* bytes = static_cast<const volatile unsigned char*>(region);
        // Touching each page makes it resident in the child. Every byte read is 1, so the sum is
        // the page count, 4096.
        for (std::size_t at = 0; at < kRegion; at += 4096) sum += bytes[at];
        return sum;
    });
    ASSERT_EQ(reader.value(), static_cast<int>(kRegion / 4096));
    const auto figures = probe::treeFigures(reader.pid());
    ASSERT_EQ(figures.size(), 1u);
    // Without this, the upper limit below would also pass if the child had never mapped the pages.
    EXPECT_GE(figures.front().rssKiB, 16 * 1024) << "the child has the region resident";

    const double both = probe::distinctMiB({::getpid(), reader.pid()});
    // The region moves from the private sum to the shared frames. Counted twice it would add about
    // 16 MiB, and lost it would take away about 16, so both limits leave room for noise.
    EXPECT_LT(both - alone, 8.0) << "the shared region was counted twice";
    EXPECT_GT(both - alone, -1.0) << "the shared region was not counted";
    ::munmap(region, kRegion);
}

TEST_F(Probe, DescriptorKindsNameWhatDescriptorsPointAt) {
    // Counts relative to a baseline, since the test runner may have pipes open already; a missing
    // key reads as 0.
    const int pipesBefore = probe::descriptorKinds(::getpid())["pipe"];
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    auto kinds = probe::descriptorKinds(::getpid());
    EXPECT_EQ(kinds["pipe"], pipesBefore + 2);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(probe::descriptorKinds(::getpid())["pipe"], pipesBefore);
}

}  // namespace
