// Writes the index files of the dictionary library: a first-level ".idx" and its third-level
// ".ix3" from (key, record offset) pairs. The build-time builder, the tests and the benchmark
// make their libraries with it; the readers are in LibrarySetup and IndexLevels.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ejdict {

struct WriterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct IndexEntry {
    std::string key;       // the normal form of Part of the headword keys (HeadwordKeys.h)
    std::uint32_t offset;  // where the record lies in the kind's ".dic"
};

struct IndexFiles {
    std::string idx;
    std::string ix3;
};

// Entries with equal keys keep their given order. A user index starts both files with a
// zeroed 128-byte header (so no block lies at offset 0); for the user kanji index the header
// carries `kanjiParts` at its part-count position. Throws WriterError for an empty key, a block
// that outgrows 65535 bytes, or a table that outgrows its 16-bit positions.
// With `complete` (user indexes of kinds 1 and 2), the first-level tables hold every key a valid
// headword can produce, those without entries pointing at no block (offset 0).
IndexFiles writeIndex(int kind, std::vector<IndexEntry> entries, bool user = false, unsigned kanjiParts = 0,
                      bool complete = false);

// One third-level block of (key remainder, record offset) entries, in the order given.
// Throws WriterError when it outgrows 65535 bytes.
std::string index3BlockBytes(const std::vector<std::pair<std::string, std::uint32_t>>& entries);

// Little-endian appenders shared by the writers.
void putU16(std::string& out, std::uint32_t v);
void putU32(std::string& out, std::uint32_t v);

}  // namespace ejdict
