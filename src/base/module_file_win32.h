// The running program's own file, for the wide Windows APIs.
#pragma once

#include <string>

namespace base {

// The full path of this process's executable, however long; empty when the
// system cannot tell.
std::wstring moduleFileName();

}  // namespace base
