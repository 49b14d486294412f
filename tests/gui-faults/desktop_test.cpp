// Desktops that get in the way: no desktop folder, one the program may not
// write, a shortcut path taken by a folder or by a link out of the desktop,
// one synced or watched that must see no write when its shortcut is intact,
// a lock file that cannot be opened, no HOME. The program runs all the same
// and writes nothing outside the places it owns.
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "fault_fixture.h"

namespace fault_test {
namespace {

namespace fs = std::filesystem;

const std::string kShortcut = "岚鹊淘宝互刷软件.desktop";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Files the shortcut writer left behind half-done.
int leftovers(const fs::path& folder) {
    int count = 0;
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored)) {
        count += e.path().filename().string().rfind(".lanque-shortcut-", 0) == 0;
    }
    return count;
}

// The modification time of a path itself, symbolic links not followed.
std::int64_t modifiedAt(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Far in the past, so that any later write shows.
constexpr std::int64_t kIn2001 = 1'000'000'000LL * 1'000'000'000;
void ageTo2001(const fs::path& path) {
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Whether some process holds an exclusive lock on the file.
bool lockedByAnother(const fs::path& path) {
    const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.get() >= 0 && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0;
}

// The fallback lock: one file in the runtime folder, held by the program.
void expectRuntimeLockHeld(const Stage& s) {
    std::vector<fs::path> locks;
    for (const auto& e : fs::directory_iterator(s.runtime)) {
        const std::string name = e.path().filename();
        if (name.rfind("lanque-portal-", 0) == 0 && name.ends_with(".lock")) locks.push_back(e.path());
    }
    ASSERT_EQ(locks.size(), 1u) << "no lock file in the runtime folder";
    EXPECT_TRUE(lockedByAnother(locks[0])) << "the lock in the runtime folder is not held";
}

struct DesktopRow {
    std::string name;
    bool needsNonRoot = false;  // permissions do not stop root
    std::string folder = "bin";
    std::function<void(Stage&)> arrange;
    std::function<void(const Stage&)> check = {};
};

void PrintTo(const DesktopRow& row, std::ostream* out) { *out << row.name; }

class DesktopFaults : public FaultTest, public ::testing::WithParamInterface<DesktopRow> {};

TEST_P(DesktopFaults, TheProgramRunsAndWritesOnlyWhereItMay) {
    const DesktopRow& row = GetParam();
    if (row.needsNonRoot && runningAsRoot()) GTEST_SKIP() << "permissions do not stop root from writing";
    stage.serveDocument(stage.fullDocument());
    row.arrange(stage);
    desktop::Process* portal = startStaged(row.folder);
    const Geometry w = waitPortal(*portal);
    ASSERT_NE(w.id, 0);
    EXPECT_TRUE(waitServerSaw("/pages/home"));
    expectHealthy(*portal, w);
    if (row.check) row.check(stage);
}

// The program copied into `folder` ahead of start(), so that the folder can
// be taken away from the program afterwards.
void placeProgram(const Stage& s, const std::string& folder) {
    fs::create_directories(s.temp / folder);
    fs::copy_file(desktop::program(LANQUE_PORTAL_BINARY), s.temp / folder / "lanque-portal");
}

std::vector<DesktopRow> desktopRows() {
    return {
        {.name = "desktop_folder_missing",
         .arrange = [](Stage& s) { fs::remove_all(s.home / "Desktop"); },
         .check = [](const Stage& s) { EXPECT_FALSE(fs::exists(s.home / "Desktop")) << "the desktop folder was made"; }},
        {.name = "desktop_folder_read_only", .needsNonRoot = true,
         .arrange = [](Stage& s) { fs::permissions(s.home / "Desktop", fs::perms(0555)); },
         .check = [](const Stage& s) {
             EXPECT_FALSE(fs::exists(s.home / "Desktop" / kShortcut));
             fs::permissions(s.home / "Desktop", fs::perms::owner_all);
         }},
        {.name = "shortcut_path_is_a_folder",
         .arrange = [](Stage& s) {
             fs::create_directories(s.home / "Desktop" / kShortcut);
             std::ofstream(s.home / "Desktop" / kShortcut / "inside.txt") << "keep";
         },
         .check = [](const Stage& s) {
             EXPECT_TRUE(fs::is_directory(s.home / "Desktop" / kShortcut));
             EXPECT_EQ(readFile(s.home / "Desktop" / kShortcut / "inside.txt"), "keep");
             EXPECT_EQ(leftovers(s.home / "Desktop"), 0) << "a temporary file was left on the desktop";
         }},
        {.name = "shortcut_is_a_link_out_of_the_desktop",
         .arrange = [](Stage& s) {
             fs::create_directories(s.temp / "outside");
             std::ofstream(s.temp / "outside" / "target.txt") << "keep";
             fs::create_symlink(s.temp / "outside" / "target.txt", s.home / "Desktop" / kShortcut);
         },
         .check = [](const Stage& s) {
             EXPECT_EQ(readFile(s.temp / "outside" / "target.txt"), "keep") << "the link's target was written";
             const fs::path shortcut = s.home / "Desktop" / kShortcut;
             EXPECT_FALSE(fs::is_symlink(shortcut));
             EXPECT_NE(readFile(shortcut).find("[Desktop Entry]"), std::string::npos) << "the shortcut was not written";
             EXPECT_EQ(leftovers(s.home / "Desktop"), 0);
         }},
        {.name = "shortcut_intact_is_left_alone",
         .arrange = [](Stage& s) {
             const fs::path shortcut = s.home / "Desktop" / kShortcut;
             std::ofstream(shortcut, std::ios::binary) << "[Desktop Entry]\nType=Application\nName=岚鹊淘宝互刷软件\nExec=\""
                                                       << (s.temp / "bin").string() << "/岚鹊软件启动\"\n";
             fs::permissions(shortcut, fs::perms(0755));
             ageTo2001(shortcut);
             ageTo2001(s.home / "Desktop");
         },
         // The shortcut is seen to before the portal shows, so by now it
         // would have been written.
         .check = [](const Stage& s) {
             EXPECT_EQ(modifiedAt(s.home / "Desktop" / kShortcut), kIn2001) << "the intact shortcut was written";
             EXPECT_EQ(modifiedAt(s.home / "Desktop"), kIn2001) << "a file was made or renamed on the desktop";
         }},
        {.name = "lock_path_is_a_folder",
         .arrange = [](Stage& s) { fs::create_directories(s.temp / "binlanque-portal"); },
         .check = [](const Stage& s) {
             EXPECT_TRUE(fs::is_directory(s.temp / "binlanque-portal"));
             expectRuntimeLockHeld(s);
         }},
        {.name = "lock_folder_not_writable", .needsNonRoot = true, .folder = "locked/bin",
         .arrange = [](Stage& s) {
             placeProgram(s, "locked/bin");
             fs::permissions(s.temp / "locked", fs::perms(0555));
         },
         .check = [](const Stage& s) {
             EXPECT_FALSE(fs::exists(s.temp / "locked" / "binlanque-portal"));
             fs::permissions(s.temp / "locked", fs::perms::owner_all);
             expectRuntimeLockHeld(s);
         }},
        {.name = "runtime_folder_path_too_long_for_sockets",
         .arrange = [](Stage& s) {
             // Past the 108 bytes a socket's path may have, with the names
             // the web engine adds below it.
             const fs::path runtime = s.temp / std::string(100, 'r');
             fs::create_directories(runtime);
             fs::permissions(runtime, fs::perms::owner_all);
             s.env["XDG_RUNTIME_DIR"] = runtime.string();
         }},
        {.name = "runtime_folder_unset", .arrange = [](Stage& s) { s.env["XDG_RUNTIME_DIR"] = ""; }},
        {.name = "home_unset",
         .arrange = [](Stage& s) {
             // The fixture drops variables given empty. The desktop folder is
             // named outright so that no real home is written to.
             s.env["HOME"] = "";
             std::ofstream(s.home / ".config" / "user-dirs.dirs")
                 << "XDG_DESKTOP_DIR=\"" << (s.home / "Desktop").string() << "\"\n";
         },
         .check = [](const Stage& s) {
             EXPECT_NE(readFile(s.home / "Desktop" / kShortcut).find("[Desktop Entry]"), std::string::npos);
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopFaults, ::testing::ValuesIn(desktopRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace fault_test
