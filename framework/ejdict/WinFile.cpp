/*
 * Carries out Windows-style file calls with POSIX and std::filesystem functions on plain path
 * strings, and converts between such strings and FSSpec. The Windows-style calls report 1 or 0 and
 * drop the reason for a failure. The two FSSpec conversions differ: one gives a length or -1, the
 * other 0 or a negative Mac error number. Nothing is kept between calls.
 */
#include "framework/ejdict/WinFile.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ejdict {

namespace {
constexpr int fnfErr = -43;
}

int DeleteFile(const char* path) {
    if (!path) return 0;
    return ::unlink(path) == 0 ? 1 : 0;
}

int CopyFile(const char* source, const char* target, int failIfExists) {
    if (!source || !target) return 0;
    std::error_code ec;
    auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(source, target, options, ec) && !ec ? 1 : 0;
}

int MoveFile(const char* source, const char* target) {
    if (!source || !target) return 0;
    std::error_code ec;
    // rename would silently replace an existing file, so a target that is already there is refused
    // first.
    if (fs::exists(target, ec)) return 0;
    fs::rename(source, target, ec);
    return ec ? 0 : 1;
}

unsigned GetTempFileName(const char* folder, const char* prefix, unsigned, char* out, std::size_t outSize) {
    if (!folder || !prefix || !out || outSize == 0) return 0;
    try {
        auto t = platform::makeTempFileIn(folder, prefix);
        ::close(t.fd);
        std::string p = t.path.string();
        // The closing NUL has to fit too: 1024 bytes hold a path of at most 1023. When it does not
        // fit, the new file is removed, since the caller would never learn its name.
        if (p.size() + 1 > outSize) {
            ::unlink(p.c_str());
            return 0;
        }
        std::memcpy(out, p.c_str(), p.size() + 1);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

int CreateFile(const FSSpec* spec, std::uint32_t, std::uint32_t) {
    if (!spec || !spec->path[0]) return 0;
    // Append mode creates a missing file but leaves the content of an existing one alone.
    std::FILE* f = std::fopen(spec->path, "ab");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int FSp2FullPath(const FSSpec* spec, char* out) {
    if (!spec || !out) return -1;
    // The length is bounded by the array, so a path without a NUL gives 1015 and is refused. out
    // needs room for up to 1015 bytes.
    std::size_t n = strnlen(spec->path, sizeof spec->path);
    if (n == 0 || n > kMaxFullPath) return -1;
    std::memcpy(out, spec->path, n);
    out[n] = '\0';
    return static_cast<int>(n);
}

int FullPath2FSp(FSSpec* out, const char* path) {
    if (!out || !path) return -50;  // paramErr
    std::size_t n = std::strlen(path);
    if (n == 0 || n > kMaxFullPath) return -37;  // bdNamErr
    std::error_code ec;
    // A missing file gives -43; any other failure to look it up gives -36.
    if (!fs::exists(path, ec)) return ec && ec != std::errc::no_such_file_or_directory ? -36 : fnfErr;
    std::memcpy(out->path, path, n + 1);
    return 0;
}

void _splitpath(const char* path, char* drive, char* folder, char* name, char* extension) {
    if (drive) drive[0] = '\0';
    if (!path) path = "";
    const char* lastSep = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') lastSep = p;
    const char* base = lastSep ? lastSep + 1 : path;
    if (folder) {
        std::size_t n = static_cast<std::size_t>(base - path);
        std::memcpy(folder, path, n);
        folder[n] = '\0';
    }
    // The search starts after the last separator, so a dot in a folder name does not count.
    // "/a.b/c.tar.gz" splits into "/a.b/", "c.tar" and ".gz".
    const char* dot = std::strrchr(base, '.');
    const char* end = dot ? dot : base + std::strlen(base);
    if (name) {
        std::size_t n = static_cast<std::size_t>(end - base);
        std::memcpy(name, base, n);
        name[n] = '\0';
    }
    if (extension) std::strcpy(extension, dot ? dot : "");
}

}  // namespace ejdict
