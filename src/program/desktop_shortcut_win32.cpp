#include "program/desktop_shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <commctrl.h>  // INFOTIPSIZE

#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/com_owners_win32.h"
#include "base/wide_win32.h"
#include "program/com_win32.h"
#include "program/desktop_shortcut_win32.h"

namespace program {

using base::ComPtr;

namespace {

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// As the file system compares names: without regard to letter case.
bool samePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

enum class StartsWindow { normal, maximised, minimised };

// The link format keeps 1, 3 and 7 and reads every other value as a normal
// window; the shell may report a minimised start as SW_SHOWMINIMIZED.
StartsWindow windowOf(int showCommand) {
    switch (showCommand) {
        case SW_SHOWMAXIMIZED: return StartsWindow::maximised;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: return StartsWindow::minimised;
        default: return StartsWindow::normal;
    }
}

ComPtr<IShellLinkW> newLink() {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.put()))))
        link.reset();
    return link;
}

ComPtr<IPersistFile> persistOf(const ComPtr<IShellLinkW>& link) { return link.query<IPersistFile>(); }

// One text field through its getter, into a buffer of `capacity` characters.
template <class Get>
bool readText(std::wstring& out, int capacity, Get get) {
    std::wstring buffer(static_cast<std::size_t>(capacity), L'\0');
    if (FAILED(get(buffer.data(), capacity))) return false;
    buffer.resize(std::wcslen(buffer.c_str()));
    out = std::move(buffer);
    return true;
}

// The target comes from the item ID list, as the shell opens the link:
// GetPath answers from the location block, whose local path may be kept in
// the system's code page only, which cannot hold every name.
std::optional<LinkFields> fieldsOf(IShellLinkW& link) {
    LinkFields fields;
    PIDLIST_ABSOLUTE items = nullptr;
    wchar_t target[MAX_PATH] = {};
    const bool hasTarget = SUCCEEDED(link.GetIDList(&items)) && items && SHGetPathFromIDListW(items, target);
    CoTaskMemFree(items);
    if (!hasTarget) return std::nullopt;
    fields.target = target;
    WORD hotkey = 0;
    const bool ok =
        readText(fields.arguments, INFOTIPSIZE, [&](wchar_t* b, int n) { return link.GetArguments(b, n); }) &&
        readText(fields.workingDirectory, MAX_PATH,
                 [&](wchar_t* b, int n) { return link.GetWorkingDirectory(b, n); }) &&
        readText(fields.description, INFOTIPSIZE, [&](wchar_t* b, int n) { return link.GetDescription(b, n); }) &&
        readText(fields.iconFile, MAX_PATH,
                 [&](wchar_t* b, int n) { return link.GetIconLocation(b, n, &fields.iconIndex); }) &&
        SUCCEEDED(link.GetShowCmd(&fields.showCommand)) && SUCCEEDED(link.GetHotkey(&hotkey));
    if (!ok) return std::nullopt;
    fields.hotkey = hotkey;
    return fields;
}

// Read only: the file is opened for reading and never saved back.
std::optional<LinkFields> loadLink(const std::wstring& file) {
    const ComPtr<IShellLinkW> link = newLink();
    if (!link) return std::nullopt;
    const ComPtr<IPersistFile> persist = persistOf(link);
    if (!persist || FAILED(persist->Load(file.c_str(), STGM_READ))) return std::nullopt;
    return fieldsOf(*link.get());
}

// Through the wide interface, so that the link holds the launcher's path in
// UTF-16 (its item ID list) and opens it under any system code page.
ComPtr<IShellLinkW> wantedLink(const std::wstring& target) {
    ComPtr<IShellLinkW> link = newLink();
    if (!link || FAILED(link->SetPath(target.c_str())) || FAILED(link->SetShowCmd(SW_SHOW))) link.reset();
    return link;
}

}  // namespace

std::string shortcutFileName() { return "岚鹊淘宝互刷软件.lnk"; }

std::string launcherPath(const std::string& programFolder) { return programFolder + "\\岚鹊软件启动.exe"; }

bool linkNeedsRewrite(const LinkFields& found, const LinkFields& wanted) {
    return !samePath(found.target, wanted.target) || found.arguments != wanted.arguments ||
           !samePath(found.workingDirectory, wanted.workingDirectory) || found.description != wanted.description ||
           !samePath(found.iconFile, wanted.iconFile) || found.iconIndex != wanted.iconIndex ||
           windowOf(found.showCommand) != windowOf(wanted.showCommand) || found.hotkey != wanted.hotkey;
}

bool updateDesktopShortcut(const std::string& desktopFolder, const std::string& programFolder) {
    const std::wstring folder = base::widen(desktopFolder);
    if (folder.empty() || !isFolder(folder)) return false;
    const ComScope com;
    if (!com.usable()) return false;
    const ComPtr<IShellLinkW> link = wantedLink(base::widen(launcherPath(programFolder)));
    if (!link) return false;
    const std::wstring file = folder + L"\\" + base::widen(shortcutFileName());
    // What a link set as we set it reports is what ours must report: the
    // shell turns the path into the same names for both.
    const std::optional<LinkFields> wanted = fieldsOf(*link.get());
    if (wanted) {
        const std::optional<LinkFields> found = loadLink(file);
        if (found && !linkNeedsRewrite(*found, *wanted)) return true;
    }
    // Saved under a name of our own, then moved over the old shortcut, so a
    // failed write never leaves a broken one behind.
    const std::wstring temporary =
        folder + L"\\.lanque-shortcut-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const ComPtr<IPersistFile> persist = persistOf(link);
    const bool ok = persist && SUCCEEDED(persist->Save(temporary.c_str(), TRUE)) &&
                    MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace program
