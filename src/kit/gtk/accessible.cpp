/*
 * Derives a control's role, name and description from its layout record, then writes them to the
 * widget's ATK object. The look has to be kept after that, because accessibleTextChanged() needs
 * it to tell whether a new text also renames the control.
 */
#include "kit/gtk/accessible.h"

namespace kit::gtk {

namespace {
constexpr char kOpensLink[] = "打开链接";
constexpr char kPictureButton[] = "图片按钮";
}  // namespace

AccessibleLook accessibleLook(const ControlRecord& record) {
    AccessibleLook look;
    look.nameFollowsText = record.accessibleName.empty();
    look.name = std::string(look.nameFollowsText ? record.text : record.accessibleName);
    const bool clickable = record.cursor == Cursor::Hand;
    switch (record.kind) {
        case ControlKind::Button:
            look.role = ATK_ROLE_PUSH_BUTTON;
            // The description depends on the caption alone, so a button with an accessibleName but
            // no text gets it too.
            if (record.text.empty()) look.description = kPictureButton;
            break;
        case ControlKind::TransparentLabel:
        case ControlKind::PictureBox:
            // A hand over text or a picture means a click opens a page.
            if (clickable) {
                look.role = ATK_ROLE_LINK;
                look.description = kOpensLink;
            } else {
                look.role = record.kind == ControlKind::PictureBox ? ATK_ROLE_IMAGE : ATK_ROLE_LABEL;
            }
            break;
        // Other kinds keep ATK_ROLE_UNKNOWN, which applyAccessibleLook() skips, leaving the
        // widget's own role.
        default: break;
    }
    return look;
}

void applyAccessibleLook(GtkWidget* widget, const AccessibleLook& look) {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible) return;
    if (look.role != ATK_ROLE_UNKNOWN) atk_object_set_role(accessible, look.role);
    if (!look.name.empty()) atk_object_set_name(accessible, look.name.c_str());
    if (!look.description.empty()) atk_object_set_description(accessible, look.description.c_str());
}

void accessibleTextChanged(GtkWidget* widget, const AccessibleLook& look, const std::string& utf8) {
    if (!look.nameFollowsText) return;
    // Unlike applyAccessibleLook(), this passes an empty text on as well.
    if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, utf8.c_str());
}

}  // namespace kit::gtk
