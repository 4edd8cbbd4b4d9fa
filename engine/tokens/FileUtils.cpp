/*
 * Opens, creates, measures and deletes files named by fixed-size path records, and turns errno
 * into typed exceptions. Failures come back in two ways, so a caller must know which one applies:
 * the FOpen functions answer null when the open itself fails, while FCreate throws for anything
 * but a name already taken. OpenRegularFile is the shared gate that refuses FIFOs, devices and
 * folders, and CreateUniqueFile repeats FCreate until a name is free.
 */
#include "engine/tokens/FileUtils.h"

#include "engine/tokens/dbcsval.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FFSSpec::FFSSpec(const char* p) {
    // The array starts zeroed and the last byte is left alone, so the path stays terminated even
    // when strncpy fills all 1,023 bytes. A null pointer gives the empty path.
    if (p) std::strncpy(path, p, sizeof path - 1);
}

bool FFSSpec::operator==(const FFSSpec& other) const { return std::strcmp(path, other.path) == 0; }

FileException::FileException(const char* name, int32_t code) : fCode(code), fName{} {
    if (!name) return;
    std::size_t len = std::strlen(name);
    if (len < sizeof fName) {
        std::memcpy(fName, name, len + 1);
    } else {
        // A name of 1,024 bytes or more keeps its first 1,020; the three dots and their terminator
        // fill the last four.
        std::memcpy(fName, name, 1020);
        std::memcpy(fName + 1020, "...", 4);
    }
}

void FileException::ThrowErrno(const char* name, int) { ThrowLastError(name); }

void FileException::ThrowLastError(const char* name) {
    // Copied first, because building the exception could run calls that change errno.
    int e = errno;
    switch (e) {
    case 28: throw FileNoSpaceError(name);
    case 24: throw TooManyFilesOpened(name);
    case 13: throw FileAccessDenied(name);
    default: throw FileException(name, e);
    }
}

// Most significant byte first, whatever the byte order of the machine: 0x01020304 is stored as 01
// 02 03 04.
uint32_t ULONGToBuf(unsigned char* b, uint32_t v) {
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
    return v;
}

uint16_t USHORTToBuf(unsigned char* b, uint16_t v) {
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v);
    return v;
}

uint32_t BufToULONG(const unsigned char* b) {
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

uint16_t BufToUSHORT(const unsigned char* b) { return static_cast<uint16_t>((b[0] << 8) | b[1]); }

void FullPathToFSSpec(const std::string& path, FFSSpec& spec) { spec = FFSSpec(path); }

std::string FSSpecToFullPath(const FFSSpec& spec, unsigned long) { return spec.path; }

std::string NameFromFSSpec(const FFSSpec& spec) { return spec.path; }

FFSSpec ConcatDirAndFileName(const FFSSpec& directory, const char* name) {
    std::string joined = directory.path;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name ? name : "";
    return FFSSpec(joined);  // the constructor cuts to 1,023 bytes
}

FILE* FOpenExisting(const FFSSpec& path, const char* mode, bool, bool, bool) { return std::fopen(path.path, mode); }

FILE* FOpenExistingEvenIfInUse(const FFSSpec& path, const char* mode, bool, bool) {
    return std::fopen(path.path, mode);
}

FILE* FReOpenExisting(FILE* stream, const FFSSpec& path, const char* mode) {
    return std::freopen(path.path, mode, stream);
}

FILE* FOpenAndCreateIfNotThere(const FFSSpec& path, const char* mode) { return FOpenRegularFile(path.path, mode, true); }

int OpenRegularFile(const char* path, int flags, unsigned createMode) {
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO, which would happen
    // before the type could be checked.
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode_t(createMode));
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so it is about the very file that
    // will be read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw NotARegularFile(path);
    }
    // Reads should block as usual from here on, unless the caller asked for O_NONBLOCK itself.
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* FOpenRegularFile(const char* path, const char* mode, bool create) {
    const bool update = std::strchr(mode, '+') != nullptr;
    int fd = OpenRegularFile(path, (update ? O_RDWR : O_RDONLY) | (create ? O_CREAT : 0));
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        // close may overwrite errno, and the caller needs the reason fdopen failed.
        int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

FILE* FCreate(const FFSSpec& path, const char* mode) {
    // O_EXCL makes the test for an existing file and the creation one step, so two processes
    // cannot both get the same name. CreateUniqueFile relies on this.
    int fd = ::open(path.path, O_RDWR | O_CREAT | O_EXCL, 0744);
    if (fd < 0) {
        if (errno == EEXIST) return nullptr;
        FileException::ThrowLastError(path.path);
    }
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        int e = errno;
        ::close(fd);
        errno = e;
        FileException::ThrowLastError(path.path);
    }
    return f;
}

// Tries the plain name first, uncut, then puts a counter before the extension. With "report",
// ".txt" and a limit of 8, counter 0 leaves room for 3 bytes and gives "rep0.txt"; counter 10
// leaves 2 and gives "re10.txt".
void CreateUniqueFile(FFSSpec& outPath, FILE*& outStream, const FFSSpec& directory, const char* baseName,
                      const char* extension, unsigned long maxNameLength, const char* mode) {
    const std::string base = baseName ? baseName : "";
    const std::string ext = extension ? extension : "";
    outStream = nullptr;
    FFSSpec candidate = ConcatDirAndFileName(directory, (base + ext).c_str());
    if ((outStream = FCreate(candidate, mode))) {
        outPath = candidate;
        return;
    }
    for (long counter = 0;; ++counter) {
        if (counter > 2147483646L) throw FileNoSpaceError(candidate.path, 28);
        const std::string digits = std::to_string(counter);
        // Shorten the base name so name and counter fit, never cutting a double-byte character.
        unsigned long room = maxNameLength > ext.size() + digits.size() ? maxNameLength - ext.size() - digits.size() : 0;
        unsigned long keep = 0;
        while (keep < base.size()) {
            // A lead byte takes its second byte along; one that ends the name counts as a single
            // byte.
            unsigned long len = IsSJISLeadByte(static_cast<unsigned char>(base[keep])) && keep + 1 < base.size() ? 2 : 1;
            if (keep + len > room) break;
            keep += len;
        }
        candidate = ConcatDirAndFileName(directory, (base.substr(0, keep) + digits + ext).c_str());
        if ((outStream = FCreate(candidate, mode))) {
            outPath = candidate;
            return;
        }
    }
}

// No creation mode is passed, so the flags must not contain O_CREAT.
int HandleOpenExisting(const FFSSpec& path, int flags) { return ::open(path.path, flags); }

int OpenReadOnly(const FFSSpec& path) {
    int fd = OpenRegularFile(path.path, O_RDONLY);
    if (fd < 0) throw FileException(path.path, 0);
    return fd;
}

int OpenReadWrite(const FFSSpec& path) {
    int fd = OpenRegularFile(path.path, O_RDWR);
    if (fd < 0) throw FileException(path.path, errno);
    return fd;
}

int FDelete(const FFSSpec& path) { return ::unlink(path.path); }

long FileSize(FILE* stream, const char*) {
    // The position is remembered and restored, so a caller may ask for the size in the middle of
    // reading.
    long here = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return size;
}

long FileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) FileException::ThrowLastError(path.c_str());
    long size = FileSize(f, path.c_str());
    std::fclose(f);
    return size;
}

int ReallyFlushFile(FILE* stream) { return std::fflush(stream); }
