// Saving a property list that another process may have rewritten since it was read: the file's
// identity tells whether it changed, and a three-way merge keeps both sides' changes.
//
//   FileIdentity seen = FileIdentity::of(path);        // when the file is read or written
//   PlistValue base = what was read;                   // ... later, before writing:
//   if (FileIdentity::of(path) != seen)
//       ours = mergePlists(base, ours, *tryReadPlistFile(path));
//
// Nothing is locked here: callers that write the same file keep writes apart themselves
// (FileWriteLock), and a writer outside the suite is met by the identity check.
#pragma once

#include "platform/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// What tells one version of a file from another: the file object (device and inode, new with
// every replacing write) and its size and modification time (changed by a write in place).
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;

    // The identity of the file at the path now; a missing file has exists false.
    static FileIdentity of(const std::filesystem::path& path);
    bool operator==(const FileIdentity&) const = default;
};

// Merges two descendants of one version of a property list. Where only one side changed a
// value, its change is kept; where both changed it differently, `ours` wins and the conflict is
// counted. Dictionaries merge key by key (a key one side removed and the other left alone goes);
// arrays merge item by item when at most one side changed their length (the items the other
// side appended are kept); any other value is taken whole.
PlistValue mergePlists(const PlistValue& base, const PlistValue& ours, const PlistValue& theirs, int* conflicts = nullptr);

// An advisory lock (flock) named after the file in the private runtime folder, held for the
// object's life, so that the suite's writers of one file read, merge and write it one after
// the other. Without a runtime folder it holds nothing: the identity check still applies.
class FileWriteLock {
public:
    explicit FileWriteLock(const std::filesystem::path& file);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
