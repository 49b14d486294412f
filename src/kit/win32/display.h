// The monitors the windows appear on: their rectangles, work areas and
// display scale, asked of whatever the running system offers (per-monitor
// scale from Windows 8.1 on, the system's scale before).
#pragma once

#include <windows.h>

namespace kit::win32 {

struct MonitorArea {
    RECT monitor{};
    RECT work{};  // the monitor less the taskbar and other docked bars
};

// The primary monitor, where the layouts centre their windows.
HMONITOR primaryMonitor();
MonitorArea monitorArea(HMONITOR monitor);
// Dots per inch of the monitor (96 at 100 % scale).
int monitorDpi(HMONITOR monitor);
// A system metric (SM_CXSMICON, …) as the system gives it at `dpi`; 0 where
// it cannot (before Windows 10 1607).
int systemMetricForDpi(int index, int dpi);
// The scale the system had at logon, which its stock fonts are made for.
int systemDpi();

}  // namespace kit::win32
