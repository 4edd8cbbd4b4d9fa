/*
 * Ties a folder on disk to an object's lifetime.
 */
#include "platform/testing/support/TempDir.h"

#include <stdlib.h>
#include <cerrno>
#include <system_error>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    // mkdtemp has replaced the X's in place, so this is the real path.
    path_ = pattern;
}

TempDir::~TempDir() {
    // Keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
