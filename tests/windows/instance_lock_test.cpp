#include <fstream>

#include "app_fixture.h"
#include "program/instance_lock.h"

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

}  // namespace
}  // namespace testing_kit
