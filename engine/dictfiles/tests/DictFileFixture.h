// Compiled dictionaries built in memory from source texts, opened through anonymous files.
#pragma once

#include "engine/dictfiles/CompiledDictionaryFile.h"
#include "engine/dictfiles/DictionaryCompiler.h"
#include "engine/dictfiles/DictionarySourceText.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace dictfile::testing {

// Returns a descriptor that the caller must pass on or close. A short write counts as a failure.
// The offset is left after the last byte, so a reader cannot count on starting from the current
// position.
inline int MemoryFile(const std::vector<unsigned char>& bytes) {
    int fd = ::memfd_create("dictionary", 0);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) throw std::runtime_error("memfd");
    return fd;
}

inline SourceDictionary Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseDictionarySource(in, "test.dict");
}

template <class Format>
std::vector<unsigned char> Build(const SourceDictionary& source) {
    DictionaryCompiler<Format> compiler;
    return compiler.BuildImage(source);
}

// The image is copied into the memory file, so a temporary vector may be passed; the reader gets
// the only descriptor.
template <class Format>
std::unique_ptr<CompiledDictionaryFile<Format>> Open(const std::vector<unsigned char>& bytes) {
    return std::make_unique<CompiledDictionaryFile<Format>>(MemoryFile(bytes));
}

// The record offsets of an entry's fine POSes and of a fine POS's paraphrases.
template <class File>
std::vector<std::uint32_t> ListWords(const File& file, std::pair<std::uint32_t, std::uint32_t> list) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < list.second; ++i) out.push_back(file.ListWord(list.first + 4 * i));
    return out;
}

// Reads the lowest byte first, at any alignment: 5D 2A D8 05 gives 0x05D82A5D. The top byte is
// widened to unsigned before the shift, because 0x80 or more would not fit in a signed int.
// Reading past the end throws.
inline std::uint32_t Word(const std::vector<unsigned char>& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}
// The reverse of Word, lowest byte first. If the word runs over the end it throws, but the bytes
// before that point have already been changed.
inline void SetWord(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = std::uint8_t(v >> (8 * i));
}

// A small dictionary that uses every part of the format.
inline const char* kSampleSource = R"(# test dictionary
dictionary id=7 domains=medical,biology
@ take
pos VT01 p=100 primed
feat ____ | - | -
weights medical:30 biology:5
tr {取}r- jpos=VCr p=10 id=1
tr {服用}s- jpos=VCr p=-5 id=2 they=human altonly sem="SUBJ human OBJ1 drug" domains=medical
@ takes
pos VT01 base=take#1
@ took
pos VT01 base=take#1 nobegin noend
@ patient
pos N p=50
tr {患者} jpos=N transplant=tp sem="SUBJ human"
pos ADJ altonly hidden quoted
tr {我慢強}i- jpos=ADJ
@ Patient
pos N
tr {ペイシェント} jpos=N
@ the
pos ART
tr {その} jpos=N
@ in
pos PREP
@ heart attack
pos N
tr {心臓発作} jpos=N domains=medical
@ as a rule
pos ADV idiom=almighty
tr {概して} jpos=N
@ Mr. Smith's
pos N idiom=almighty nobeginend
@ a b c d e
pos N
)";

}  // namespace dictfile::testing
