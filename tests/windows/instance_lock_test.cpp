#include <fstream>

#include "app_fixture.h"
#include "program/instance_lock.h"
#include "program/program_paths.h"

namespace testing_kit {
namespace {

using Result = program::InstanceLock::Result;

TEST(InstanceLockPath, IsTheFolderFollowedByTheFileName) {
    EXPECT_EQ(program::lockFilePath("/opt/lanque/bin", "lanque-portal"), "/opt/lanque/binlanque-portal");
    EXPECT_EQ(program::lockFilePath("", "lanque-portal"), "lanque-portal");
}

class InstanceLock : public AppTest {};

TEST_F(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    const std::string path = (temp / "binlanque-portal").string();
    program::InstanceLock first, second;
    EXPECT_EQ(first.acquire(path), Result::Held);
    EXPECT_EQ(second.acquire(path), Result::Busy);
    first.release();
    EXPECT_EQ(second.acquire(path), Result::Held);
}

TEST_F(InstanceLock, AStaleFileIsReusedAndNeverWritten) {
    const std::string path = (temp / "binlanque-portal").string();
    std::ofstream(path) << "left by a crashed run";
    program::InstanceLock lock;
    EXPECT_EQ(lock.acquire(path), Result::Held);
    lock.release();  // Windows lets nobody read it while it is held
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "left by a crashed run");
}

TEST_F(InstanceLock, CopiesInDifferentFoldersDoNotMeet) {
    std::filesystem::create_directories(temp / "other");
    EXPECT_NE(program::lockFilePath((temp / "bin").string(), "lanque-portal"),
              program::lockFilePath((temp / "other").string(), "lanque-portal"));
    app->paths.folder = (temp / "bin").string();
    EXPECT_TRUE(program::acquireInstanceLock(*app));
    program::InstanceLock other;
    EXPECT_EQ(other.acquire(program::lockFilePath((temp / "other").string(), "lanque-portal")), Result::Held);
}

TEST_F(InstanceLock, FallsBackToTheRuntimeFolderWhenTheFileCannotBeCreated) {
    // A folder whose parent does not exist stands for one that is not writable.
    app->paths.folder = (temp / "missing" / "bin").string();
    EXPECT_TRUE(program::acquireInstanceLock(*app));
    EXPECT_EQ(std::filesystem::path(app->lock.path()).parent_path(), temp / "run");

    // A second copy of the same program meets the same fallback file.
    program::InstanceLock second;
    EXPECT_EQ(second.acquire(app->lock.path()), Result::Busy);
    EXPECT_EQ(program::fallbackLockPath("/run", "/a/b"), program::fallbackLockPath("/run", "/a/b"));
    EXPECT_NE(program::fallbackLockPath("/run", "/a/b"), program::fallbackLockPath("/run", "/a/c"));
}

// Which lock a start ends up with: the one it holds, the one another copy
// holds (to call that copy), or none when no lock file can be made.
TEST_F(InstanceLock, AStartTakesTheFirstLockItCanOpen) {
    const std::string writable = (temp / "bin").string(), unwritable = (temp / "missing" / "bin").string();
    const std::string run = (temp / "run").string();
    const auto beside = [](const std::string& folder) { return program::lockFilePath(folder, "lanque-portal"); };
    const auto fallback = [&](const std::string& folder) {
        return program::fallbackLockPath(run, folder + program::kFolderSeparator + "lanque-portal");
    };
    struct Row {
        const char* name;
        std::string folder;
        std::string runtimeFolder;
        std::string heldElsewhere;  // a lock another copy holds, or none
        bool acquired;
        std::string lockPath;
    };
    const Row rows[] = {
        {"beside the program", writable, run, "", true, beside(writable)},
        {"beside the program, taken", writable, run, beside(writable), false, beside(writable)},
        {"beside the program, taken, no runtime folder", writable, "", beside(writable), false, beside(writable)},
        {"in the runtime folder", unwritable, run, "", true, fallback(unwritable)},
        {"in the runtime folder, taken", unwritable, run, fallback(unwritable), false, fallback(unwritable)},
        {"none possible", unwritable, "", "", true, ""},
    };
    for (const Row& row : rows) {
        program::InstanceLock other;
        if (!row.heldElsewhere.empty()) {
            ASSERT_EQ(other.acquire(row.heldElsewhere), Result::Held) << row.name;
        }
        app->paths.folder = row.folder;
        app->paths.runtimeFolder = row.runtimeFolder;
        EXPECT_EQ(program::acquireInstanceLock(*app), row.acquired) << row.name;
        EXPECT_EQ(app->lockPath, row.lockPath) << row.name;
        EXPECT_EQ(app->lock.held(), row.acquired && !row.lockPath.empty()) << row.name;
        app->lock.release();
    }
}

}  // namespace
}  // namespace testing_kit
