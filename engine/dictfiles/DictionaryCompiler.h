// Writes a dictionary as a compiled file of format 50 or 40: headwords first, then the entries
// of the sort-by-list, the short headwords and the rest, each entry's records together, every
// equal run of bytes stored once, and the two index tables in dictionary order last.
#pragma once

#include "engine/dictfiles/CompiledDictFormat.h"
#include "engine/dictfiles/DictionaryModelSource.h"
#include "engine/dictfiles/DictionarySource.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace dictfile {

template <class Format>
class DictionaryCompiler {
public:
    using Stats = std::array<std::uint32_t, 30>;

    virtual ~DictionaryCompiler() = default;

    // Optimising is the only way this compiler works; turning it off changes nothing.
    bool GetOptimizeFlag() const { return fOptimize; }
    void SetOptimizeFlag(bool) {}
    // Reads headwords, one a line, whose entries go first in the file (words looked up first
    // should share pages). Stops at the first line of 1,024 characters or more.
    void SetSortEntriesByList(std::istream& in);
    // Writes the file on fd, which must be an empty file open for reading and writing; fd is
    // closed in every case. Nothing is written unless the whole image was built. Throws
    // CorruptDictionary when the dictionary does not fit the format, the FileException family
    // when writing fails.
    void Compile(const SourceDictionary& dictionary, int fd);
    // Any dictionary of the model, walked in its iteration order.
    void Compile(const Dictionary_EX& dictionary, int fd) { Compile(SourceFromDictionary(dictionary), fd); }
    const Stats& GetStats() const { return fStats; }

    // Format 40 only: 49-byte feature-set fields instead of 25.
    bool GetBug2001Flag() const { return fBug2001; }
    void SetBug2001Flag(bool on) { fBug2001 = on; }

    // The image Compile would write, for tests and tools that want the bytes.
    std::vector<unsigned char> BuildImage(const SourceDictionary& dictionary);

private:
    struct Context;

    bool fOptimize = true;
    bool fBug2001 = false;
    std::vector<std::string> fSortList;
    Stats fStats{};
};

using Dictionary_EX_50Compiler = DictionaryCompiler<Format50>;
using Dictionary_EX_40Compiler = DictionaryCompiler<Format40>;
extern template class DictionaryCompiler<Format50>;
extern template class DictionaryCompiler<Format40>;

}  // namespace dictfile
