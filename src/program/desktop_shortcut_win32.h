// The shell link's side of the desktop shortcut: what a link holds of the
// fields the program sets, and whether one must be written again.
#pragma once

#include <string>

namespace program {

// As the shell's link object reports them once loaded (or once set).
struct LinkFields {
    std::wstring target;  // from the link's item ID list, which the shell opens it by
    std::wstring arguments;
    std::wstring workingDirectory;
    std::wstring description;
    std::wstring iconFile;
    int iconIndex = 0;
    int showCommand = 0;
    unsigned hotkey = 0;
};

// Whether a link holding `found` must be written again to hold `wanted`.
// Paths compare as the file system does, regardless of case; show commands
// by the window they start (normal, maximised or minimised), since the link
// format keeps only those three.
bool linkNeedsRewrite(const LinkFields& found, const LinkFields& wanted);

}  // namespace program
