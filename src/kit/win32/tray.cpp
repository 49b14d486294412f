/*
 * Keeps one icon in the notification area through Shell_NotifyIconW; added_ records whether the
 * add succeeded, so show() chooses between add and modify, and restore() and the destructor do
 * nothing without it.
 */
#include "kit/win32/tray.h"

#include <shellapi.h>

#include "kit/win32/image.h"
#include "kit/win32/win32_kit_impl.h"

namespace kit::win32 {

namespace {
constexpr UINT kTrayIconId = 100;
}

TrayIcon::~TrayIcon() {
    if (added_) notify(NIM_DELETE);
}

bool TrayIcon::notify(DWORD operation) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon_.get();
    data.szTip[0] = L'\0';
    return Shell_NotifyIconW(operation, &data);
}

void TrayIcon::show(const picture::Image& image) {
    // The old picture stays until the tray has the new one.
    IconHandle previous = std::move(icon_);
    icon_ = iconFromImage(image);
    if (added_) {
        notify(NIM_MODIFY);
        return;
    }
    // After a failed add, added_ stays false and the next show() tries again.
    added_ = notify(NIM_ADD);
}

void TrayIcon::restore() {
    if (added_) notify(NIM_ADD);
}

}  // namespace kit::win32
