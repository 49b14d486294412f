// GTK's default theme stood in for by a nearly empty one until the first
// window has painted. Parsing the full theme takes some 25 ms, all of it on
// the way to the splash strip, which the kit draws itself in the theme's
// named colours alone; the full theme is loaded once the strip is up.
#pragma once

#include <gtk/gtk.h>

namespace kit::gtk {

class StandInTheme {
public:
    // Lays the stand-in over the default theme, unless the user names a
    // theme of their own (GTK_THEME). Before the first style is looked up.
    StandInTheme();
    ~StandInTheme();
    StandInTheme(const StandInTheme&) = delete;
    StandInTheme& operator=(const StandInTheme&) = delete;

    // Whether GTK's theme is the stand-in now.
    static bool inUse();
    // Whether the stand-in is laid over the default theme, so that it may
    // be in use.
    bool standing() const { return registered_; }
    // Gives `context` the full theme's named colours, so that they read the
    // same under the stand-in as without it.
    static void lendColours(GtkStyleContext* context);

    // Takes the stand-in away. Returns whether GTK had it in use, and so
    // has now loaded the full theme.
    bool end();

private:
    bool registered_ = false;  // the overlay, while standing in
};

}  // namespace kit::gtk
