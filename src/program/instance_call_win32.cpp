#include <windows.h>

#include <memory>

#include "base/debug_log.h"
#include "base/wide_win32.h"
#include "program/instance_call.h"
#include "program/instance_lock.h"

namespace program {

namespace {

// A message-only window: invisible, never in the taskbar or Alt+Tab, and
// found by class and name only on the caller's own desktop.
constexpr wchar_t kChannelClass[] = L"LanqueInstanceCall";
constexpr UINT kCallMessage = WM_APP + 0x51;  // wParam: the InstanceCall

HWND findChannel(const std::string& lockPath) {
    return FindWindowExW(HWND_MESSAGE, nullptr, kChannelClass, base::widen(pathTag(lockPath)).c_str());
}

}  // namespace

struct InstanceCalls::Channel {
    HWND window = nullptr;
    std::function<void(InstanceCall)> onCall;

    ~Channel() {
        if (window) DestroyWindow(window);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kCallMessage) {
            auto* self = reinterpret_cast<Channel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            const auto call = static_cast<InstanceCall>(wParam);
            if (self && self->onCall && (call == InstanceCall::ComeForward || call == InstanceCall::End))
                self->onCall(call);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

InstanceCalls::InstanceCalls() = default;
InstanceCalls::~InstanceCalls() = default;

bool InstanceCalls::listen(const std::string& lockPath, std::function<void(InstanceCall)> onCall) {
    close();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = Channel::procedure;
    type.hInstance = instance;
    type.lpszClassName = kChannelClass;
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    auto channel = std::make_unique<Channel>();
    channel->window = CreateWindowExW(0, kChannelClass, base::widen(pathTag(lockPath)).c_str(), 0, 0, 0,
                                      0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!channel->window) {
        base::debugLog(G_LOG_DOMAIN, "second starts cannot reach this copy (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    channel->onCall = std::move(onCall);
    SetWindowLongPtrW(channel->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(channel.get()));
    channel_ = std::move(channel);
    return true;
}

void InstanceCalls::close() { channel_.reset(); }

bool callRunningCopy(const std::string& lockPath, InstanceCall call) {
    const HWND channel = findChannel(lockPath);
    if (!channel) return false;
    // The caller was started by the user and so may pass the foreground on;
    // without this, Windows keeps the running portal behind other windows.
    DWORD process = 0;
    GetWindowThreadProcessId(channel, &process);
    if (process && call == InstanceCall::ComeForward) AllowSetForegroundWindow(process);
    return PostMessageW(channel, kCallMessage, static_cast<WPARAM>(call), 0) != 0;
}

bool runningCopyListens(const std::string& lockPath) { return findChannel(lockPath) != nullptr; }

bool endRunningCopy(const std::string& lockPath, std::chrono::milliseconds patience) {
    const HWND channel = findChannel(lockPath);
    if (!channel) return true;
    DWORD id = 0;
    GetWindowThreadProcessId(channel, &id);
    // Its files stay in use until the process is gone, not only its channel.
    // A copy in this very process (a test) is gone when its channel is.
    using ProcessHandle = std::unique_ptr<void, decltype(&CloseHandle)>;
    const ProcessHandle process(id && id != GetCurrentProcessId() ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr,
                                &CloseHandle);
    if (!callRunningCopy(lockPath, InstanceCall::End)) return !findChannel(lockPath);
    if (process) return WaitForSingleObject(process.get(), static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
    return waitUntilNoCopyListens(lockPath, patience);
}

}  // namespace program
