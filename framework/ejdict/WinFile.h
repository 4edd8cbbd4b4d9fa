// File operations on path strings under the Windows names the dictionary library uses, and the
// file specification of the platform it was ported to (here simply a path).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ejdict {

constexpr std::size_t kMaxFullPath = 1014;

struct FSSpec {
    char path[kMaxFullPath + 1];
};

int DeleteFile(const char* path);
// Replaces the target unless failIfExists is set; copies the content only.
int CopyFile(const char* source, const char* target, int failIfExists);
int MoveFile(const char* source, const char* target);
// Makes a new empty file in `folder` whose name begins with `prefix` and writes its path into
// `out` (`outSize` bytes). Non-zero on success.
unsigned GetTempFileName(const char* folder, const char* prefix, unsigned unique, char* out,
                         std::size_t outSize = 1024);
// Creates the file when it is missing. Creator and type codes have no place on this file
// system and are not stored.
int CreateFile(const FSSpec* spec, std::uint32_t creator, std::uint32_t type);
int FSp2FullPath(const FSSpec* spec, char* out);
int FullPath2FSp(FSSpec* out, const char* path);

// Drive is always empty; folder keeps its last separator; extension keeps its dot. Each out
// buffer may be null; the folder, name and extension buffers must hold the path's length + 1.
void _splitpath(const char* path, char* drive, char* folder, char* name, char* extension);

}  // namespace ejdict
