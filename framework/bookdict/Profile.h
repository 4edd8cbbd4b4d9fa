// Text profile files: "[section]" header lines and "key=value" lines. Books keep their
// publisher facts and multi-search names in one (EXINFO.INI); any other caller may use them too.
//
// Lines are taken with at most 511 characters; the rest of a longer line is discarded, so the
// tail of an overlong line can never pass for a key or header of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace bookdict {

constexpr std::size_t kProfileLineMax = 511;

// 0 found (or default copied), 1 not found and no default, 22 bad argument, errno on open failure.
int ECGetString(const char* section, const char* key, const char* def, char* out, std::size_t outLength,
                const char* path);
long ECGetLong(const char* section, const char* key, long def, const char* path);
// 0, 22 bad argument, errno on file errors. The file is replaced as a whole, never half-written.
int ECSetString(const char* section, const char* key, const char* value, const char* path);
int ECSetLong(const char* section, const char* key, long value, const char* path);
// The names of the file's non-empty section headers, in file order.
int ECEnumSections(const char* path, std::vector<std::string>& list);
// The next line that is neither empty nor a comment, trimmed, at most size - 1 characters; an
// empty `out` at the end of the file. 0, or errno on a stream error.
int ReadLine(char* out, std::size_t size, std::FILE* file);

}  // namespace bookdict
