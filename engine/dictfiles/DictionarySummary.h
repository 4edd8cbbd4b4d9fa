// The summary file written beside a compiled dictionary when the build makes it: figures the
// reader would otherwise count over the whole index on the first sentence, which for the general
// dictionary is most of a short job's time. The dictionary's own bytes stay as the format has
// them; the summary is a few lines of text and is trusted only while it still describes the
// file it sits beside (the same size, modification time, header and slot count). Without one
// (user dictionaries, copies, older installations) the reader counts as before.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dictfile {

struct DictionarySummary {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::uint64_t headerHash = 0;
    std::uint32_t slots = 0;
    int longestKeyBlanks = 0;
};

// "<dictionary>.summary"
std::string DictionarySummaryPath(const std::string& dictionary);

// The text of a summary, and its reading back: nothing for a text that is not one.
std::string FormatDictionarySummary(const DictionarySummary& summary);
std::optional<DictionarySummary> ParseDictionarySummary(std::string_view text);

// The hash a summary records of the dictionary's header bytes.
std::uint64_t DictionaryHeaderHash(std::span<const unsigned char> header);

// The longest-headword figure of the summary beside `dictionary`, when that summary describes
// the open file `fd` with these header bytes and slot count; nothing otherwise.
std::optional<int> SummarizedLongestKeyBlanks(const std::string& dictionary, int fd,
                                              std::span<const unsigned char> header, std::uint32_t slots);

// Counts the compiled dictionary at `dictionary` (format 50 or 40) and writes its summary
// beside it, replacing any older one. Throws CorruptDictionary for a file neither format
// accepts and std::runtime_error, naming the file, when the summary cannot be written.
void WriteDictionarySummary(const std::string& dictionary);

}  // namespace dictfile
