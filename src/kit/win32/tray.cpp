#include "kit/win32/tray.h"

#include <iterator>

#include "base/debug_log.h"
#include "kit/win32/display.h"
#include "kit/win32/image.h"
#include "kit/win32/rules.h"
#include "kit/win32/win32_kit_impl.h"

namespace kit::win32 {

namespace {

constexpr UINT kTrayIconId = 100;

// The dpi the notification area is drawn at: that of the monitor holding
// the taskbar, the primary one where there is none yet.
int trayDpi() {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    return monitorDpi(taskbar ? MonitorFromWindow(taskbar, MONITOR_DEFAULTTOPRIMARY) : primaryMonitor());
}

IconHandle iconAt(const picture::Image& source, int size) {
    if (source.empty() || size <= 0) return {};
    if (source.width == size && source.height == size) return iconFromImage(source);
    return iconFromImage(picture::resized(source, size, size));
}

}  // namespace

TrayIcon::~TrayIcon() {
    KillTimer(window_, retryTimer_);
    if (!added_) return;
    NOTIFYICONDATAW d = data(0);
    Shell_NotifyIconW(NIM_DELETE, &d);
}

NOTIFYICONDATAW TrayIcon::data(UINT flags) const {
    // The whole structure (Vista and later): hBalloonIcon and the large
    // notice icon need it; the callback messages stay those of version 0,
    // so NIM_SETVERSION is never sent.
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = window_;
    d.uID = kTrayIconId;
    d.uFlags = flags;
    d.uCallbackMessage = kTrayMessage;
    d.hIcon = icon_.get();
    d.szTip[0] = L'\0';
    return d;
}

void TrayIcon::makePictures() {
    const int dpi = trayDpi();
    size_ = trayIconSize(dpi, systemMetricForDpi(SM_CXSMICON, dpi));
    icon_ = iconAt(source_, size_);
    const int large = systemMetricForDpi(SM_CXICON, dpi);
    noticeIcon_ = iconAt(source_, large > 0 ? large : scaled(32, dpi));
    base::debugLog(G_LOG_DOMAIN, "tray icon " + std::to_string(size_) + " px at " + std::to_string(dpi) + " dpi");
}

void TrayIcon::show(const picture::Image& image) {
    // The old pictures stay until the tray has the new ones.
    IconHandle previous = std::move(icon_), previousNotice = std::move(noticeIcon_);
    source_ = image;
    makePictures();
    if (!added_) {
        // While a retry waits, it adds the new picture; after the tries
        // have given up, each new picture is one more try.
        if (!retrying_) add();
        return;
    }
    NOTIFYICONDATAW d = data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    Shell_NotifyIconW(NIM_MODIFY, &d);
}

void TrayIcon::add() {
    KillTimer(window_, retryTimer_);
    retrying_ = false;
    NOTIFYICONDATAW d = data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // A shell that kept the icon (a TaskbarCreated for a scale change)
    // refuses a second add but takes the change.
    added_ = Shell_NotifyIconW(NIM_ADD, &d) || Shell_NotifyIconW(NIM_MODIFY, &d);
    if (added_) {
        if (failedAdds_ > 0) {
            base::debugLog(G_LOG_DOMAIN, "tray icon added after " + std::to_string(failedAdds_) + " refusals");
        }
        failedAdds_ = 0;
        if (pendingNotice_) {
            const Notice notice = std::move(*pendingNotice_);
            pendingNotice_.reset();
            sendNotice(notice);
        }
        return;
    }
    ++failedAdds_;
    const UINT delay = trayRetryDelayMs(failedAdds_);
    base::debugLog(G_LOG_DOMAIN, "tray icon refused (" + std::to_string(failedAdds_) + "), next try in " +
                                     std::to_string(delay) + " ms");
    retrying_ = delay > 0 && SetTimer(window_, retryTimer_, delay, nullptr) != 0;
}

void TrayIcon::taskbarCreated() {
    // Explorer restarts after a change of scale too: the size may differ.
    makePictures();
    added_ = false;
    failedAdds_ = 0;
    add();
}

void TrayIcon::rescale() {
    const int before = size_;
    IconHandle previous = std::move(icon_), previousNotice = std::move(noticeIcon_);
    makePictures();
    if (size_ == before || !added_) return;
    NOTIFYICONDATAW d = data(NIF_ICON);
    Shell_NotifyIconW(NIM_MODIFY, &d);
}

bool TrayIcon::timerTick(UINT_PTR timer) {
    if (timer != retryTimer_) return false;
    add();
    return true;
}

void TrayIcon::showNotice(std::wstring title, std::wstring text) {
    Notice notice{std::move(title), std::move(text)};
    if (!added_) {
        pendingNotice_ = std::move(notice);
        return;
    }
    sendNotice(notice);
}

void TrayIcon::sendNotice(const Notice& notice) {
    NOTIFYICONDATAW d = data(NIF_INFO);
    const std::wstring title = noticeField(notice.title, std::size(d.szInfoTitle));
    const std::wstring text = noticeField(notice.text, std::size(d.szInfo));
    title.copy(d.szInfoTitle, title.size());
    text.copy(d.szInfo, text.size());
    // The program's own picture, at the large size where the shell shows one;
    // the system's information icon when it could not be made.
    d.dwInfoFlags = noticeIcon_ ? (NIIF_USER | NIIF_LARGE_ICON) : NIIF_INFO;
    d.hBalloonIcon = noticeIcon_.get();
    const bool shown = Shell_NotifyIconW(NIM_MODIFY, &d);
    base::debugLog(G_LOG_DOMAIN, shown ? "tray notice shown" : "tray notice refused");
}

}  // namespace kit::win32
