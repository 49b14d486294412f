#include "program/desktop_shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "base/wide_win32.h"
#include "program/com_win32.h"

namespace program {
namespace {

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Through the wide interface, so that the link holds the launcher's path in
// UTF-16 (its item ID list) and opens it under any system code page.
bool saveLink(const std::wstring& file, const std::wstring& target) {
    IShellLinkW* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink))))
        return false;
    const ComPtr<IShellLinkW> link(rawLink);
    if (FAILED(link->SetPath(target.c_str())) || FAILED(link->SetShowCmd(SW_SHOW))) return false;
    IPersistFile* rawFile = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return false;
    const ComPtr<IPersistFile> persist(rawFile);
    return SUCCEEDED(persist->Save(file.c_str(), TRUE));
}

}  // namespace

std::string shortcutFileName() { return "岚鹊淘宝互刷软件.lnk"; }

std::string launcherPath(const std::string& programFolder) { return programFolder + "\\岚鹊软件启动.exe"; }

bool writeDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder) {
    const std::wstring folder = base::widen(desktopFolder);
    if (folder.empty() || !isFolder(folder)) return false;
    const ComScope com;
    if (!com.usable()) return false;
    // Saved under a name of our own, then moved over the old shortcut, so a
    // failed write never leaves a broken one behind.
    const std::wstring temporary =
        folder + L"\\.lanque-shortcut-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const std::wstring file = folder + L"\\" + base::widen(shortcutFileName());
    const bool ok = saveLink(temporary, base::widen(launcherPath(programFolder))) &&
                    MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace program
