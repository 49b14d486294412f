// The COM owners the kit's browser hosting uses, from the layer below.
#pragma once

#include "base/com_owners_win32.h"

namespace kit::win32 {

using base::Bstr;
using base::ComPtr;
using base::Variant;

}  // namespace kit::win32
