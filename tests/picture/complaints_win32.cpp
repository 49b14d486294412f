#include "complaints.h"

namespace picture_test {

// GDI+ only answers with a status, which decode already turns into nothing.
std::vector<picture::Frame> decodeCountingComplaints(const Bytes& bytes, int& complaints) {
    complaints = 0;
    return picture::decode(bytes);
}

}  // namespace picture_test
