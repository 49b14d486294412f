// What assistive technology (through ATK) is told about a control: its
// role, a name (its caption or text, or the layout's name for one that shows
// no text) and, where the role alone says too little, a description.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "kit/layout.h"

namespace kit::gtk {

struct AccessibleLook {
    AtkRole role = ATK_ROLE_UNKNOWN;  // unknown: the widget's own
    std::string name;
    std::string description;
    bool nameFollowsText = true;  // a new text renames the control
};

AccessibleLook accessibleLook(const ControlRecord& record);
void applyAccessibleLook(GtkWidget* widget, const AccessibleLook& look);
// The control now shows this text; renames it unless its name is fixed.
void accessibleTextChanged(GtkWidget* widget, const AccessibleLook& look, const std::string& utf8);

}  // namespace kit::gtk
