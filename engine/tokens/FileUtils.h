// Files of the engine: fixed-size path records, opening and creating with one exception
// family, big-endian field access, and the hooks of shared-file locking.
#pragma once

#include "engine/tokens/ModuleInit.h"

#include <cstdint>
#include <cstdio>
#include <string>

// A POSIX path in a fixed 1,024-byte array; longer paths are cut to 1,023 bytes.
struct FFSSpec {
    char path[1024] = {};

    FFSSpec() = default;
    explicit FFSSpec(const char* p);
    explicit FFSSpec(const std::string& p) : FFSSpec(p.c_str()) {}
    bool operator==(const FFSSpec& other) const;
    const char* c_str() const { return path; }
    bool empty() const { return path[0] == 0; }
};

// The file exception family: an errno value (or fixed code) and the name of the file.
class FileException {
public:
    FileException(const char* name, int32_t code);
    virtual ~FileException() = default;
    int32_t Code() const { return fCode; }
    const char* Name() const { return fName; }

    // Throw the family member that fits the current errno.
    [[noreturn]] static void ThrowErrno(const char* name, int unused);
    [[noreturn]] static void ThrowLastError(const char* name);

    int32_t fCode;
    char fName[1024];
};

#define ORV_FILE_EXCEPTION(Class, Base)                                             \
    class Class : public Base {                                                     \
    public:                                                                         \
        Class(const char* name, int32_t code) : Base(name, code) {}                 \
    };
#define ORV_FIXED_FILE_EXCEPTION(Class, Base, FixedCode)                            \
    class Class : public Base {                                                     \
    public:                                                                         \
        explicit Class(const char* name, int32_t code = FixedCode) : Base(name, code) {} \
    };

ORV_FIXED_FILE_EXCEPTION(FileAccessDenied, FileException, 13)
ORV_FIXED_FILE_EXCEPTION(TooManyFilesOpened, FileException, 24)
ORV_FIXED_FILE_EXCEPTION(FileNoSpaceError, FileException, 28)
ORV_FILE_EXCEPTION(FileReadError, FileException)
ORV_FILE_EXCEPTION(FileWriteError, FileException)
ORV_FILE_EXCEPTION(FileSeekError, FileException)
ORV_FILE_EXCEPTION(FileFlushError, FileException)
ORV_FIXED_FILE_EXCEPTION(FileLockedException, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(UnsupportedFileVersion, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(CorruptFile, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(AlreadyOpenFileError, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(FileNotFoundException, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(HtmlConnotReadException, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(OfficeConnotReadException, FileException, 0)
ORV_FIXED_FILE_EXCEPTION(PDFConnotReadException, FileException, 0)
// A FIFO, a device or a folder named where a file belongs.
ORV_FIXED_FILE_EXCEPTION(NotARegularFile, FileException, 0)

#undef ORV_FILE_EXCEPTION
#undef ORV_FIXED_FILE_EXCEPTION

// Hooks around the locks of a shared file. The base takes no operating-system lock: the
// files that share tables between processes override them to reload and write back.
class SimpleFileLock_ {
public:
    virtual ~SimpleFileLock_() = default;
    virtual void AcquiredReadLock() {}
    virtual void AcquiredWriteLock() {}
    virtual void AboutToReleaseReadLock() {}
    virtual void AboutToReleaseWriteLock() {}

    void DoAcquiredReadLock(float timeout) { (void)timeout, AcquiredReadLock(); }
    void DoAcquiredWriteLock(float timeout) { (void)timeout, AcquiredWriteLock(); }
    void DoReleaseReadLock() { AboutToReleaseReadLock(); }
    void DoReleaseWriteLock() { AboutToReleaseWriteLock(); }
};

// Big-endian fields.
uint32_t ULONGToBuf(unsigned char* buffer, uint32_t value);
uint16_t USHORTToBuf(unsigned char* buffer, uint16_t value);
uint32_t BufToULONG(const unsigned char* buffer);
uint16_t BufToUSHORT(const unsigned char* buffer);

// Paths.
void FullPathToFSSpec(const std::string& path, FFSSpec& spec);
std::string FSSpecToFullPath(const FFSSpec& spec, unsigned long unused = 0);
std::string NameFromFSSpec(const FFSSpec& spec);
// Directory, "/" (unless the directory is empty or ends with one), name; cut to 1,023 bytes.
FFSSpec ConcatDirAndFileName(const FFSSpec& directory, const char* name);

// Opening and creating.
FILE* FOpenExisting(const FFSSpec& path, const char* mode, bool = false, bool = false, bool = false);
FILE* FOpenExistingEvenIfInUse(const FFSSpec& path, const char* mode, bool = false, bool = false);
FILE* FReOpenExisting(FILE* stream, const FFSSpec& path, const char* mode);
// Creates the file when it is missing (never truncating one another opener made meanwhile).
FILE* FOpenAndCreateIfNotThere(const FFSSpec& path, const char* mode);
// Opens a file without waiting on what the path names: a FIFO or a device where a file belongs
// would hold the open, or the first read, for ever. Throws NotARegularFile for anything but a
// regular file; otherwise answers what open(2) or fopen(3) answer, blocking as usual from then
// on. OpenReadOnly, OpenReadWrite and FOpenAndCreateIfNotThere open through them too.
int OpenRegularFile(const char* path, int flags, unsigned createMode = 0666);
FILE* FOpenRegularFile(const char* path, const char* mode, bool create = false);
FILE* FCreate(const FFSSpec& path, const char* mode);
void CreateUniqueFile(FFSSpec& outPath, FILE*& outStream, const FFSSpec& directory, const char* baseName,
                      const char* extension, unsigned long maxNameLength, const char* mode);
int HandleOpenExisting(const FFSSpec& path, int flags);
int OpenReadOnly(const FFSSpec& path);
int OpenReadWrite(const FFSSpec& path);
int FDelete(const FFSSpec& path);

// Sizes and flushing.
long FileSize(FILE* stream, const char* name);
long FileSize(const std::string& path);
int ReallyFlushFile(FILE* stream);
