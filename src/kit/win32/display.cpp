#include "kit/win32/display.h"

#include "kit/win32/rules.h"

namespace kit::win32 {

namespace {

// shcore's GetDpiForMonitor, looked up by name: Windows 7 and 8 lack it.
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

DpiForMonitor dpiForMonitor() {
    static const DpiForMonitor function = [] {
        const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore ? reinterpret_cast<DpiForMonitor>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    return function;
}

// user32's GetSystemMetricsForDpi, looked up likewise: Windows 10 1607 on.
using MetricForDpi = int(WINAPI*)(int, UINT);

MetricForDpi metricForDpi() {
    static const MetricForDpi function = [] {
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 ? reinterpret_cast<MetricForDpi>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "GetSystemMetricsForDpi")))
                      : nullptr;
    }();
    return function;
}

}  // namespace

int systemMetricForDpi(int index, int dpi) {
    const MetricForDpi function = metricForDpi();
    return function && dpi > 0 ? function(index, static_cast<UINT>(dpi)) : 0;
}

int systemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

HMONITOR primaryMonitor() { return MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY); }

MonitorArea monitorArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return {info.rcMonitor, info.rcWork};
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work = screen;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return {screen, work};
}

int monitorDpi(HMONITOR monitor) {
    UINT x = 0, y = 0;
    // 0: the effective dpi, the one the user's scale setting gives.
    if (const DpiForMonitor function = dpiForMonitor(); function && monitor && SUCCEEDED(function(monitor, 0, &x, &y)) &&
                                                        y > 0) {
        return static_cast<int>(y);
    }
    return systemDpi();
}

}  // namespace kit::win32
