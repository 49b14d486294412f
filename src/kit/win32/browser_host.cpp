#include "kit/win32/browser_host.h"

#include <string>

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
void BrowserHost::setPageZoom(int percent) { control_->setPageZoom(percent); }
bool BrowserHost::translateKey(MSG& message) { return control_->translateKey(message); }
HWND BrowserHost::window() const { return control_->window(); }

namespace {

constexpr wchar_t kEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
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

}  // namespace

void enableModernBrowserMode() {
    const std::wstring name = executableFileName();
    if (name.empty()) return;
    RegistryKey key;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                     key.put(), nullptr);
    if (status == ERROR_SUCCESS) {
        const DWORD mode = kNewestDocumentMode;
        status = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                                sizeof mode);
    }
    if (status != ERROR_SUCCESS)
        base::debugLog(G_LOG_DOMAIN, "browser control: emulation setting not written (error " + std::to_string(status) + ")");
}

}  // namespace kit::win32
