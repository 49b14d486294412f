// The Windows shortcut is a shell link: read back through the shell's own
// link object, since its bytes are the system's business.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app_fixture.h"
#include "program/desktop_shortcut.h"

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

class DesktopShortcut : public AppTest {
protected:
    std::filesystem::path link() const { return temp / "Desktop" / std::filesystem::path(u8"岚鹊淘宝互刷软件.lnk"); }
    std::wstring launcher() const { return (temp / "bin" / std::filesystem::path(u8"岚鹊软件启动.exe")).wstring(); }
};

TEST_F(DesktopShortcut, IsWrittenAfreshEveryStartAndPointsAtTheLauncher) {
    const auto expectLink = [&](const char* when) {
        SCOPED_TRACE(when);
        const Link written = readLink(link());
        EXPECT_EQ(written.target, launcher());
        EXPECT_EQ(written.showCommand, SW_SHOW);
    };
    program::ensureDesktopShortcut(*app);
    expectLink("first start");

    std::ofstream(link(), std::ios::binary) << "edited by the user";
    program::ensureDesktopShortcut(*app);
    expectLink("after the user edited it");

    std::filesystem::remove(link());
    program::ensureDesktopShortcut(*app);
    expectLink("after the user deleted it");
    // Nothing else is left on the desktop.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "Desktop"), {}), 1);
}

// Symbolic links, which the Linux test also covers, need rights a Windows
// user seldom has; they are left out here.
TEST_F(DesktopShortcut, FailuresAreSilentAndHarmless) {
    app->paths.desktopFolder = (temp / "NoDesktop").string();
    program::ensureDesktopShortcut(*app);
    EXPECT_FALSE(std::filesystem::exists(temp / "NoDesktop"));

    app->paths.desktopFolder = (temp / "Desktop").string();
    std::filesystem::create_directories(link());
    EXPECT_FALSE(program::writeDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
    EXPECT_TRUE(std::filesystem::is_directory(link()));
    std::filesystem::remove(link());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "Desktop"), {}), 0);
}

}  // namespace
}  // namespace testing_kit
