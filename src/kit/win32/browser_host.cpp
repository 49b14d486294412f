#include "kit/win32/browser_host.h"

#include <urlmon.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/debug_log.h"
#include "base/module_file_win32.h"
#include "kit/win32/browser_control.h"

namespace kit::win32 {

BrowserHost::BrowserHost(HWND parent, RECT bounds, bool disabled)
    : control_(std::make_unique<BrowserControl>(parent, bounds, disabled)) {}

BrowserHost::~BrowserHost() = default;

bool BrowserHost::ok() const { return control_->ok(); }
void BrowserHost::navigate(const std::wstring& address) { control_->navigate(address); }
void BrowserHost::refresh() { control_->refresh(); }
void BrowserHost::takeFocus() { control_->takeFocus(); }
void BrowserHost::setPageZoom(int percent) { control_->setPageZoom(percent); }
bool BrowserHost::translateKey(MSG& message) { return control_->translateKey(message); }
HWND BrowserHost::window() const { return control_->window(); }

namespace {

constexpr wchar_t kFeatureControlKey[] = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
// The newest engine's own document mode, whatever the page declares.
constexpr DWORD kNewestDocumentMode = 11001;

class RegistryKey {
public:
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* put() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The registry names the program by its file name alone.
std::wstring executableFileName() {
    const std::wstring path = base::moduleFileName();
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// The per-user value of a feature control under the program's name.
void setUserFeature(const wchar_t* feature, DWORD value, std::string_view what) {
    const std::wstring name = executableFileName();
    if (name.empty()) return;
    RegistryKey key;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kFeatureControlKey) + feature).c_str(), 0,
                                     nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status == ERROR_SUCCESS)
        status = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                sizeof value);
    if (status != ERROR_SUCCESS)
        base::debugLog(G_LOG_DOMAIN, "browser control: " + std::string(what) + " setting not written (error " +
                                         std::to_string(status) + ")");
}

}  // namespace

void enableModernBrowserMode() { setUserFeature(L"FEATURE_BROWSER_EMULATION", kNewestDocumentMode, "emulation"); }

namespace {

// Set on for the process (SET_FEATURE_ON_PROCESS): features the engine's own
// browser has on. Most are off for a hosting program unless it asks; the
// few on for hosts too are set so that no value under the program's name in
// the registry turns them off. Left off: the pop-up blocker
// (FEATURE_WEBOC_POPUPMANAGEMENT), the download blocker
// (FEATURE_RESTRICT_FILEDOWNLOAD) and the prompt blocker
// (FEATURE_BLOCK_INPUT_PROMPTS), which would refuse what pages may ask of
// the views; the information bar (FEATURE_SECURITYBAND) that lets the user
// undo those; the engine's own browser's looks (tabs, feeds, the
// certificate page, address bars in pop-ups).
struct HostFeature {
    INTERNETFEATURELIST feature;
    const char* name;  // for the log
};
constexpr HostFeature kHostFeatures[] = {
    // No click sound for each of the four views at start and every page after.
    {FEATURE_DISABLE_NAVIGATION_SOUNDS, "navigation sounds off"},
    // A download gets the extension its type and the user's settings give
    // it, and is not opened by a program its extension does not belong to.
    {FEATURE_MIME_HANDLING, "MIME handling"},
    // The file's own bytes decide its type, per zone.
    {FEATURE_MIME_SNIFFING, "MIME sniffing"},
    // A page cannot send the view to a more trusted zone by script.
    {FEATURE_ZONE_ELEVATION, "zone elevation"},
    // A page's script cannot place its window off the screen or hide its
    // title; the windows themselves still open.
    {FEATURE_WINDOW_RESTRICTIONS, "window restrictions"},
    // Objects cached for one domain are not reached from another.
    {FEATURE_OBJECT_CACHING, "object caching"},
    // Binary behaviours only as the zone allows.
    {FEATURE_BEHAVIORS, "binary behaviours"},
    // The old mk: protocol is refused.
    {FEATURE_DISABLE_MK_PROTOCOL, "mk: protocol off"},
    // A page cannot start an ActiveX control's install.
    {FEATURE_RESTRICT_ACTIVEXINSTALL, "ActiveX installs"},
    // Malformed addresses are not navigated to.
    {FEATURE_VALIDATE_NAVIGATE_URL, "address validation"},
    // Add-ons the user or an administrator switched off stay off here.
    {FEATURE_ADDON_MANAGEMENT, "add-on management"},
    // Protocols locked down in a zone are refused there.
    {FEATURE_PROTOCOL_LOCKDOWN, "protocol lockdown"},
    // No user name and password inside an address (http://a:b@host/).
    {FEATURE_HTTP_USERNAME_PASSWORD_DISABLE, "credentials in addresses"},
    // Objects are bound only when safe for the zone.
    {FEATURE_SAFE_BINDTOOBJECT, "safe binding"},
    // A page saved from a share keeps the share's zone.
    {FEATURE_UNC_SAVEDFILECHECK, "saved-file zone"},
    // The telnet: protocol is refused by the engine.
    {FEATURE_DISABLE_TELNET_PROTOCOL, "telnet: protocol off"},
};

using SetFeature = HRESULT(WINAPI*)(INTERNETFEATURELIST, DWORD, BOOL);

}  // namespace

void enableHostFeatures() {
    // Content from this computer under the locked-down zone's rules. This
    // one cannot be set for the process by call, only by its registry
    // value, which the engine reads when the process first asks for its
    // features: so it is written before the engine's library is loaded.
    setUserFeature(L"FEATURE_LOCALMACHINE_LOCKDOWN", 1, "local machine lockdown");
    // The process's features live in the library: it stays loaded for the
    // whole run, and is never freed.
    const HMODULE library = LoadLibraryW(L"urlmon.dll");
    const auto setFeature =
        library ? reinterpret_cast<SetFeature>(reinterpret_cast<void*>(GetProcAddress(library, "CoInternetSetFeatureEnabled")))
                : nullptr;
    if (!setFeature) {
        base::debugLog(G_LOG_DOMAIN, "browser control: no feature controls on this system");
        return;
    }
    for (const HostFeature& row : kHostFeatures) {
        const HRESULT result = setFeature(row.feature, SET_FEATURE_ON_PROCESS, TRUE);
        if (SUCCEEDED(result)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(result));
        base::debugLog(G_LOG_DOMAIN, std::string("browser control: feature not set: ") + row.name + " (" + code + ")");
    }
}

}  // namespace kit::win32
