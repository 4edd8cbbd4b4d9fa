// The small vocabulary the helpers of this framework speak in: status codes, four-character
// codes, file specifications and references, and process serial numbers.
//
// The suite was written against a file system with typed files and a process list of
// applications; here a file specification is a folder and a name, a file reference an existing
// path, and a process serial number carries the process ID in its low word.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

using OSStatus = std::int32_t;
using OSType = std::uint32_t;

// Status codes reported by the helpers (the values the suite's callers compare against).
enum QkcStatus : OSStatus {
    kQkcNoErr = 0,
    kQkcDiskFull = -34,
    kQkcIOErr = -36,
    kQkcFileNotFound = -43,
    kQkcWriteProtected = -44,
    kQkcDuplicateName = -48,
    kQkcParamErr = -50,
    kQkcPermissionErr = -54,
    kQkcMemFull = -108,
    kQkcDirNotFound = -120,
    kQkcProcessNotFound = -600,
    kQkcNameTooLong = -1410,
    kQkcNoMoreItems = -1417,
    kQkcAccessDenied = -5000,
};

// 'APPL' and friends: four characters, the first in the high byte.
constexpr OSType qkcFourCC(const char (&s)[5]) {
    return (OSType(std::uint8_t(s[0])) << 24) | (OSType(std::uint8_t(s[1])) << 16) |
           (OSType(std::uint8_t(s[2])) << 8) | OSType(std::uint8_t(s[3]));
}
std::string qkcFourCCString(OSType code);

constexpr OSType kQkcApplicationType = qkcFourCC("APPL");
constexpr OSType kQkcUnknownCode = qkcFourCC("????");

// A file system item that may not exist yet: the folder that holds it and its name. The
// root folder alone is {"/", ""}.
struct QkcFileSpec {
    std::filesystem::path parent;
    std::string name;

    std::filesystem::path path() const { return name.empty() ? parent : parent / name; }
    bool empty() const { return parent.empty() && name.empty(); }
};

// An item that exists.
struct QkcFileRef {
    std::filesystem::path path;
};

// Two 32-bit words; {0, 0} starts and ends a walk over the process list.
struct ProcessSerialNumber {
    std::uint32_t highLongOfPSN = 0;
    std::uint32_t lowLongOfPSN = 0;

    bool operator==(const ProcessSerialNumber&) const = default;
    bool isEndMarker() const { return highLongOfPSN == 0 && lowLongOfPSN == 0; }
    int pid() const { return static_cast<int>(lowLongOfPSN); }
    static ProcessSerialNumber forPid(int pid) { return {0, static_cast<std::uint32_t>(pid)}; }
};

// Maps an errno value of a failed file operation to the status callers expect.
OSStatus qkcStatusFromErrno(int err);
