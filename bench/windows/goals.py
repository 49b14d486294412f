"""The goals the Windows program's figures are held to, in one place (the
Linux figures' goals are in bench/goals.h). Each script prints its figures
as `figure NAME VALUE` and these as `goal NAME SENSE VALUE` lines; bench/run
lays them out. Wine's times are not Windows' times: what is held is each
time as a ratio to the peer, bench-one-control.exe (one window, one web
browser control), measured in the same run."""

# name: (sense, value, why this value)
GOALS = {
    "windows_splash_run_error": ("<=", 0.02, "the Linux strip's goal: the tick schedule is shared code"),
    "windows_strip_painted_ratio": ("<=", 1.25,
                                    "first runs 1.15-1.18x (30-40 ms more before main(): a bigger program, more"
                                    " DLLs); a tenth more for Wine's noise"),
    "windows_portal_after_splash_ratio": ("<=", 5.0,
                                          "runs 4.0-4.4x: four controls, the settings fetch, the tray icon and the"
                                          " shortcut against one control; a tenth more than the highest"),
    "windows_program_size_ratio": ("<=", 3.35,
                                   "first stripped build 3.05x (0.61 against 0.20 MiB: the static C++ runtime, GDI+,"
                                   " WinINet and the shell's interfaces against one window); a tenth of growth"
                                   " before it is looked at"),
    "windows_wait_unanswered_ms": ("<=", 50.0,
                                   "the Linux goal: the window thread serves messages while a download waits"),
    "windows_launcher_size_ratio": ("<=", 3.35, "a copy of the program: the program's goal"),
    "windows_installer_size_ratio": ("<=", 3.3,
                                     "first build from stripped programs 3.01x: both architectures' program and"
                                     " launcher compressed, and the installer's own code; a tenth of growth"),
}


def print_goals(*names):
    for name in names:
        sense, value, _ = GOALS[name]
        print("goal %s %s %g" % (name, sense, value))
