/*
 * Names the lock file so that it lands beside the program's folder instead of inside it.
 */
#include "program/instance_lock.h"

namespace program {

std::string lockFilePath(const std::string& folder, const std::string& fileName) {
    return folder + fileName;
}

}  // namespace program
