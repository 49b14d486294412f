/*
 * No separator is added: "/opt/a" and "b" give "/opt/ab", beside the folder.
 */
#include "shell/instance_lock.h"

namespace shell {

std::string lockFilePath(const std::string& folder, const std::string& fileName) {
    return folder + fileName;
}

}  // namespace shell
