// A window's tray icon: identifier 100, notifications to the window as
// kTrayMessage, an empty tooltip. Removed when its owner goes.
#pragma once

#include <windows.h>

#include "kit/picture/picture.h"
#include "kit/win32/owners.h"

namespace kit::win32 {

class TrayIcon {
public:
    explicit TrayIcon(HWND window) : window_(window) {}
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon the first time, replaces its picture afterwards.
    void show(const picture::Image& image);
    // Adds it again to a taskbar that has just (re)started.
    void restore();

private:
    bool notify(DWORD operation);

    HWND window_;
    IconHandle icon_;
    bool added_ = false;
};

}  // namespace kit::win32
