// The interface process draws with cairo alone: the web views draw without
// compositing, so neither GDK nor the web engine's side of this process ever
// renders through GL. Left alone, both open the GL driver all the same (GDK
// to pick its visuals, the engine for a display it would share with its web
// process), and on Mesa that maps the driver and its shader compiler: some
// 25 MiB of this process. The web process needs GL to start at all, so it
// gets the environment back before it is started.
//
// Header only: the program and the web module both call it.
#pragma once

#include <gio/gio.h>

#include <cstring>

namespace kit::gtk::interface_gl {

// What each library reads once, as it first looks for GL; a value the user
// set is theirs and stays.
struct Hold {
    const char* variable;
    const char* heldValue;
};
inline constexpr Hold kGdk = {"GDK_GL", "disable"};
// No vendor file: EGL finds no driver here.
inline constexpr Hold kEgl = {"__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null"};

// Before GTK opens the display, while no other thread runs (setting a new
// variable may move the environment).
inline void holdBack(const Hold& hold) {
    if (!g_getenv(hold.variable)) g_setenv(hold.variable, hold.heldValue, TRUE);
}

// Whether the variable still has our value, not one the user set.
inline bool held(const Hold& hold) {
    const char* value = g_getenv(hold.variable);
    return value && std::strcmp(value, hold.heldValue) == 0;
}

// Once the library has looked: only our own value goes, which leaves the
// environment's other entries in place for threads reading it meanwhile.
inline void release(const Hold& hold) {
    if (held(hold)) g_unsetenv(hold.variable);
}

// For a program started from here while the web engine has not yet looked
// (or never loads): it finds GL as usual.
inline void releaseFor(GAppLaunchContext* context, const Hold& hold) {
    if (held(hold)) g_app_launch_context_unsetenv(context, hold.variable);
}

}  // namespace kit::gtk::interface_gl
