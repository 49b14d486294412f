// Handing a page's link to another program: the check that a program is
// registered for the scheme, the question asked before a page's own
// hand-over, and the start of the program.
#pragma once

#include <windows.h>

#include <string>

namespace kit::win32 {

// Whether a program is registered for the address's scheme. Without one the
// shell would offer to look for an app in the Store.
bool schemeHasProgram(const std::wstring& address);
// kit::handOverQuestion as a task dialog owned by `owner` and modal to it
// ("打开" the default), or a message box where the task dialog is missing;
// true when the user chose to open. Runs its own message loop.
bool userAgreesToHandOver(HWND owner, const std::wstring& address);
// The program registered for the scheme opens the address; the shell shows
// nothing when it fails.
void startSchemeProgram(const std::wstring& address);

}  // namespace kit::win32
