// The window searches on a real display, against a process whose windows
// come and go as fast as X allows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop.h"

// Last: Xlib's macros (None, Bool, Status) clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A 300×300 window of class lanque-portal whose child windows are made,
// mapped and destroyed without pause; the window appears before it returns.
pid_t startChurningWindow() {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(ready[1]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) byte = 0;
        ::close(ready[0]);
        return pid;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) ::_exit(1);
    const Window top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 300, 0, 0, 0xffffff);
    char name[] = "lanque-portal";
    XClassHint hint{name, name};
    XSetClassHint(display, top, &hint);
    const long self = ::getpid();
    XChangeProperty(display, top, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&self), 1);
    XMapWindow(display, top);
    XSync(display, False);
    desktop::waitFor([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, top, &a) && a.map_state == IsViewable;
    }, std::chrono::seconds(10));
    ::close(ready[0]);
    if (::write(ready[1], "r", 1) != 1) ::_exit(1);
    for (;;) {
        Window children[20];
        for (int i = 0; i < 20; ++i) {
            children[i] = XCreateSimpleWindow(display, top, i, i, 10, 10, 0, 0, 0);
            XMapWindow(display, children[i]);
        }
        XSync(display, False);
        for (Window child : children) XDestroyWindow(display, child);
        XSync(display, False);
    }
}

TEST(Windows, AProcessWhoseWindowsComeAndGoIsFoundEveryTime) {
    const pid_t churning = startChurningWindow();
    ASSERT_GT(churning, 0);
    int missed = 0;
    for (int i = 0; i < 20; ++i) missed += desktop::windows(churning).empty();
    ::kill(churning, SIGKILL);
    ::waitpid(churning, nullptr, 0);
    EXPECT_EQ(missed, 0) << "of 20 searches";
}

}  // namespace
