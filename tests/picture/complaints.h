// What the system's picture loader says while it decodes: gdk-pixbuf logs
// its complaints on Linux; GDI+ has no such log.
#pragma once

#include <vector>

#include "kit/picture/picture.h"
#include "samples.h"

namespace picture_test {

// Decodes, counting what the loader complains about on the way.
std::vector<picture::Frame> decodeCountingComplaints(const Bytes& bytes, int& complaints);

}  // namespace picture_test
