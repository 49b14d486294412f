// A window's tray icon: identifier 100, notifications to the window as
// kTrayMessage, an empty tooltip. Removed when its owner goes.
//
// The shell may refuse the icon (Explorer still starting at logon, or
// restarting): refused adds are tried again on a timer of the window's, and
// every new taskbar (TaskbarCreated) gets the icon added again. Its picture
// is made at the notification area's size for the taskbar monitor's dpi.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <string>

#include "kit/picture/picture.h"
#include "kit/win32/owners.h"

namespace kit::win32 {

class TrayIcon {
public:
    // `retryTimer`: a timer id of the window's that the icon may use.
    TrayIcon(HWND window, UINT_PTR retryTimer) : window_(window), retryTimer_(retryTimer) {}
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon the first time, replaces its picture afterwards.
    void show(const picture::Image& image);
    // A taskbar has (re)started: the icon goes onto it, whatever became of
    // the adds before.
    void taskbarCreated();
    // The display scale may have changed: the picture is made again at the
    // tray's size.
    void rescale();
    // True when `timer` was the icon's retry.
    bool timerTick(UINT_PTR timer);
    // A balloon (a toast on Windows 10 and 11) from the icon; kept until
    // the shell has taken the icon.
    void showNotice(std::wstring title, std::wstring text);

private:
    struct Notice {
        std::wstring title, text;
    };
    NOTIFYICONDATAW data(UINT flags) const;
    void add();
    void sendNotice(const Notice& notice);
    void makePictures();

    HWND window_;
    UINT_PTR retryTimer_;
    picture::Image source_;
    int size_ = 0;     // the picture's side in pixels
    IconHandle icon_;
    IconHandle noticeIcon_;  // the larger picture beside a notice's text
    bool added_ = false;
    int failedAdds_ = 0;  // refused adds in a row
    bool retrying_ = false;  // the retry timer runs
    std::optional<Notice> pendingNotice_;
};

}  // namespace kit::win32
