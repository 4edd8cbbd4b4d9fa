/*
 * Resolves the suite's fixed paths to places on this machine and creates its private files and
 * runtime directory. Environment variables are read afresh on each call, and an empty one counts
 * as unset. Failures to create or check something are thrown as std::system_error, while the path
 * lookups fall back to a default.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#ifndef ORVANTIDE_DEFAULT_ROOT
#define ORVANTIDE_DEFAULT_ROOT "/opt/orvantide"
#endif

namespace platform {

namespace {

// The closing slash keeps "/LibraryOld/x", and "/Library" itself, from matching.
constexpr std::string_view kInstallPrefixes[] = {
    "/Library/",
    "/Applications/",
    "/System/Library/",
    "/Users/Shared/",
};

std::filesystem::path tempDirectory() {
    const char* t = std::getenv("TMPDIR");
    return (t && *t) ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

}  // namespace

std::filesystem::path installationRoot() {
    const char* r = std::getenv("ORVANTIDE_ROOT");
    return (r && *r) ? std::filesystem::path(r) : std::filesystem::path(ORVANTIDE_DEFAULT_ROOT);
}

std::filesystem::path homeDirectory() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return tempDirectory();
}

bool isInstallPath(std::string_view path) {
    for (auto prefix : kInstallPrefixes)
        if (path.starts_with(prefix)) return true;
    return false;
}

std::filesystem::path resolveInstallPath(std::string_view path) {
    if (path == "~") return homeDirectory();
    if (path.starts_with("~/")) return homeDirectory() / std::filesystem::path(path.substr(2));
    // The leading slash has to go, because joining an absolute path would discard the root:
    // "/Library/Fonts" becomes "/opt/orvantide/Library/Fonts" under the default root.
    if (isInstallPath(path)) return installationRoot() / std::filesystem::path(path.substr(1));
    return std::filesystem::path(path);
}

TempFile makeTempFileIn(const std::filesystem::path& directory, std::string_view prefix, std::string_view suffix) {
    std::string tmpl = (directory / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    // mkstemps writes the chosen name over the X's in tmpl, and needs the suffix length to find
    // them.
    int fd = ::mkstemps(tmpl.data(), static_cast<int>(suffix.size()));
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create a temporary file in " + directory.string());
    return {tmpl, fd};
}

TempFile makeTempFile(std::string_view prefix, std::string_view suffix) {
    return makeTempFileIn(tempDirectory(), prefix, suffix);
}

std::filesystem::path runtimeDirectory() {
    std::filesystem::path dir;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x)
        dir = std::filesystem::path(x) / "orvantide";
    else
        dir = tempDirectory() / ("orvantide-" + std::to_string(::getuid()));
    // An existing entry is accepted for now; the checks below decide whether it will do.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "cannot create " + dir.string());
    struct stat st {};
    // lstat does not follow a symbolic link, so a link here fails the directory test.
    if (::lstat(dir.c_str(), &st) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot inspect " + dir.string());
    // Any group or other permission bit refuses the directory: 0750 & 077 leaves 050.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw std::system_error(EPERM, std::generic_category(), dir.string() + " is not a private directory of this user");
    return dir;
}

}  // namespace platform
