// The Windows shortcut is a shell link: read back through the shell's own
// link object, since its bytes are the system's business.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app_fixture.h"
#include "program/desktop_shortcut.h"
#include "program/desktop_shortcut_win32.h"

namespace testing_kit {
namespace {

struct Link {
    std::wstring target;
    int showCommand = -1;  // as stored in the file's header
};

// The show command field of a link file's header. Read from the bytes: the
// shell reads any value but 1, 3 and 7 back as 1 (SW_SHOWNORMAL).
int storedShowCommand(const std::filesystem::path& file) {
    constexpr std::size_t kShowCommandAt = 0x3C;
    std::ifstream in(file, std::ios::binary);
    unsigned char field[4] = {};
    if (!in.seekg(kShowCommandAt) || !in.read(reinterpret_cast<char*>(field), sizeof field)) return -1;
    return field[0] | (field[1] << 8) | (field[2] << 16) | (field[3] << 24);
}

// The target and show command of a saved link; empty target when unreadable.
// The target is read from the link's item ID list: the shell keeps the names
// there in UTF-16 and opens the link by it. GetPath answers from the link's
// location block instead, whose local path Wine writes in the ANSI code page
// only, so under any code page but 936 the launcher's name would come back
// as question marks whatever the link holds.
Link readLink(const std::filesystem::path& file) {
    Link link;
    link.showCommand = storedShowCommand(file);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return link;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            PIDLIST_ABSOLUTE items = nullptr;
            wchar_t target[MAX_PATH] = {};
            if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) && SUCCEEDED(shellLink->GetIDList(&items)) &&
                items && SHGetPathFromIDListW(items, target))
                link.target = target;
            CoTaskMemFree(items);
            persist->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return link;
}

// A link saved by the shell: ours as the program writes it, then changed by `change`.
void saveLink(const std::filesystem::path& file, const std::wstring& target,
              const std::function<void(IShellLinkW&)>& change) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IShellLinkW* shellLink = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&shellLink))));
    shellLink->SetPath(target.c_str());
    shellLink->SetShowCmd(SW_SHOW);
    change(*shellLink);
    IPersistFile* persist = nullptr;
    ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))));
    EXPECT_TRUE(SUCCEEDED(persist->Save(file.c_str(), TRUE)));
    persist->Release();
    shellLink->Release();
    CoUninitialize();
}

std::uint64_t modifiedAt(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Sets a file's or folder's modification time far into the past, so that any write shows.
void ageTo2001(const std::filesystem::path& path) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
    const std::uint64_t in2001 = 126'227'808'000'000'000ULL;  // 2001-01-01 in 100 ns since 1601
    const FILETIME time{static_cast<DWORD>(in2001), static_cast<DWORD>(in2001 >> 32)};
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);
}

TEST(DesktopShortcutRewrite, OnlyALinkThatDiffersIsWrittenAgain) {
    const std::wstring launcherName = L"\u5c9a\u9e4a\u8f6f\u4ef6\u542f\u52a8";  // 岚鹊软件启动
    program::LinkFields wanted;
    wanted.target = L"C:\\Apps\\Portal\\" + launcherName + L".exe";
    wanted.showCommand = SW_SHOW;
    struct Row {
        const char* name;
        std::function<void(program::LinkFields&)> change;
        bool rewrite;
    };
    const Row rows[] = {
        {"the same link", [](auto&) {}, false},
        {"the target in other letter case", [&](auto& l) { l.target = L"c:\\APPS\\portal\\" + launcherName + L".EXE"; },
         false},
        {"a normal window, as the format keeps SW_SHOW", [](auto& l) { l.showCommand = SW_SHOWNORMAL; }, false},
        {"another target", [](auto& l) { l.target = L"C:\\Apps\\Portal\\lanque-portal.exe"; }, true},
        {"the launcher of another folder", [&](auto& l) { l.target = L"C:\\Apps\\Old\\" + launcherName + L".exe"; },
         true},
        {"arguments", [](auto& l) { l.arguments = L"--log"; }, true},
        {"maximised", [](auto& l) { l.showCommand = SW_SHOWMAXIMIZED; }, true},
        {"minimised, as the format keeps it", [](auto& l) { l.showCommand = SW_SHOWMINNOACTIVE; }, true},
        {"minimised, as the shell may report it", [](auto& l) { l.showCommand = SW_SHOWMINIMIZED; }, true},
        {"a working directory", [](auto& l) { l.workingDirectory = L"C:\\Apps\\Portal"; }, true},
        {"a description", [](auto& l) { l.description = L"portal"; }, true},
        {"an icon file", [](auto& l) { l.iconFile = L"C:\\Windows\\system32\\shell32.dll"; }, true},
        {"an icon index alone", [](auto& l) { l.iconIndex = 3; }, true},
        {"a shortcut key", [](auto& l) { l.hotkey = MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_ALT); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        program::LinkFields found = wanted;
        row.change(found);
        EXPECT_EQ(program::linkNeedsRewrite(found, wanted), row.rewrite);
    }
}

class DesktopShortcut : public AppTest {
protected:
    std::filesystem::path desktop() const { return temp / "Desktop"; }
    std::filesystem::path link() const { return desktop() / std::filesystem::path(u8"岚鹊淘宝互刷软件.lnk"); }
    std::wstring launcher() const {
        return (temp / "bin" / std::filesystem::path(u8"岚鹊软件启动.exe")).wstring();
    }
};

// Wine's link object does not read the show command back from a file (it
// reports SW_SHOWNORMAL whatever the file holds), so a maximised link is in
// the rule's table only.
TEST_F(DesktopShortcut, IsRestoredWhenMissingOrChangedAndLeftAloneWhenIntact) {
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path& link, const std::wstring& launcher)> change;
        bool rewritten;
    };
    const auto resaved = [](std::function<void(IShellLinkW&)> set) {
        return [set](const auto& link, const auto& launcher) { saveLink(link, launcher, set); };
    };
    const Row rows[] = {
        {"intact", [](const auto&, const auto&) {}, false},
        {"saved again as a normal window", resaved([](IShellLinkW& l) { l.SetShowCmd(SW_SHOWNORMAL); }), false},
        {"deleted", [](const auto& link, const auto&) { std::filesystem::remove(link); }, true},
        {"not a link",
         [](const auto& link, const auto&) { std::ofstream(link, std::ios::binary) << "edited by the user"; }, true},
        {"cut short",
         [](const auto& link, const auto&) {
             std::filesystem::resize_file(link, std::filesystem::file_size(link) / 2);
         },
         true},
        {"another target",
         [](const auto& link, const auto& launcher) {
             const std::filesystem::path program = std::filesystem::path(launcher).parent_path() / "lanque-portal.exe";
             saveLink(link, program.wstring(), [](auto&) {});
         },
         true},
        {"arguments", resaved([](IShellLinkW& l) { l.SetArguments(L"--log"); }), true},
        {"a working directory", resaved([](IShellLinkW& l) { l.SetWorkingDirectory(L"C:\\"); }), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(link());
        ASSERT_TRUE(program::updateDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
        row.change(link(), launcher());
        if (std::filesystem::exists(link())) ageTo2001(link());
        ageTo2001(desktop());
        const std::uint64_t linkBefore = modifiedAt(link());
        const std::uint64_t desktopBefore = modifiedAt(desktop());

        program::ensureDesktopShortcut(*app);

        const Link written = readLink(link());
        EXPECT_EQ(written.target, launcher());
        if (row.rewritten) {
            EXPECT_EQ(written.showCommand, SW_SHOW);
        }
        // The desktop folder changes with any file made, renamed or removed in it.
        EXPECT_EQ(modifiedAt(desktop()) != desktopBefore, row.rewritten) << "the desktop folder was written";
        if (!row.rewritten) {
            EXPECT_EQ(modifiedAt(link()), linkBefore) << "the intact link was written";
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(desktop()), {}), 1) << "a temporary was left";
    }
}

// Symbolic links, which the Linux test also covers, need rights a Windows
// user seldom has; they are left out here.
TEST_F(DesktopShortcut, FailuresAreSilentAndHarmless) {
    app->paths.desktopFolder = (temp / "NoDesktop").string();
    program::ensureDesktopShortcut(*app);
    EXPECT_FALSE(std::filesystem::exists(temp / "NoDesktop"));

    app->paths.desktopFolder = (temp / "Desktop").string();
    std::filesystem::create_directories(link());
    EXPECT_FALSE(program::updateDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
    EXPECT_TRUE(std::filesystem::is_directory(link()));
    std::filesystem::remove(link());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "Desktop"), {}), 0);
}

}  // namespace
}  // namespace testing_kit
