/*
 * Records a few figures about a compiled dictionary in a small text file and reads them back.
 * WriteDictionarySummary counts through Count, formats the result and moves it into place;
 * SummarizedLongestKeyBlanks parses that text and compares it with a dictionary that is already
 * open. A summary that is absent, malformed or out of step gives nullopt, not an error. The
 * formatter and the parser share the key words, their order and the number bases, so a change to
 * one needs the same change in the other.
 */
#include "engine/dictfiles/DictionarySummary.h"

#include "engine/dictfiles/CompiledDictionaryFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace dictfile {

namespace {

constexpr std::string_view kFirstLine = "Orvantide compiled dictionary summary 1";
// A summary is a few lines; anything longer is not one.
constexpr std::size_t kMostBytes = 512;

// Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005. Writer
// and reader both use this, so the times can be compared exactly.
std::int64_t ModifiedNanoseconds(const struct stat& st) {
    return std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The next line of `text`, which it leaves after that line's newline; every line ends in one.
std::optional<std::string_view> NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    // A last line without its newline counts as no line, so a summary cut short is refused.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

// "<key> <number>" in the given base, the number alone filling the rest of the line.
template <class Number>
bool ReadField(std::string_view& text, std::string_view key, Number& value, int base = 10) {
    const std::optional<std::string_view> line = NextLine(text);
    // The length test comes first: it makes the index key.size() valid and leaves at least one
    // character for the number. With the key "size", the line "size 42" passes, 7 characters
    // against 5.
    if (!line || line->size() <= key.size() + 1 || line->substr(0, key.size()) != key || (*line)[key.size()] != ' ')
        return false;
    const char* first = line->data() + key.size() + 1;
    const char* last = line->data() + line->size();
    const auto [end, error] = std::from_chars(first, last, value, base);
    // from_chars skips no blanks and reports overflow, and `end` must reach the end of the line,
    // so "42x" is refused.
    return error == std::errc() && end == last;
}

template <class Format>
DictionarySummary Count(const std::string& dictionary) {
    const int fd = ::open(dictionary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CorruptDictionary(dictionary, std::strerror(errno));
    const CompiledDictionaryFile<Format> file(fd, dictionary);  // owns fd from here on
    struct stat st {};
    // Taken from the descriptor being counted, so all figures belong to one file even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &st) != 0) throw CorruptDictionary(dictionary, std::strerror(errno));
    DictionarySummary summary;
    summary.size = std::uint64_t(st.st_size);
    summary.modified = ModifiedNanoseconds(st);
    summary.headerHash = DictionaryHeaderHash(file.HeaderBytes());
    summary.slots = file.SlotCount();
    summary.longestKeyBlanks = file.CountLongestKeyBlanks();
    return summary;
}

}  // namespace

std::string DictionarySummaryPath(const std::string& dictionary) { return dictionary + ".summary"; }

std::string FormatDictionarySummary(const DictionarySummary& s) {
    // Sixteen hex digits hold any 64-bit hash; the last byte is for the zero that to_chars does
    // not write.
    char hash[17];
    *std::to_chars(hash, hash + 16, s.headerHash, 16).ptr = 0;
    std::string text(kFirstLine);
    text += "\nsize " + std::to_string(s.size);
    text += "\nmodified " + std::to_string(s.modified);
    text += "\nheader " + std::string(hash);
    text += "\nslots " + std::to_string(s.slots);
    text += "\nlongest-key-blanks " + std::to_string(s.longestKeyBlanks) + "\n";
    return text;
}

std::optional<DictionarySummary> ParseDictionarySummary(std::string_view text) {
    DictionarySummary s;
    if (NextLine(text) != kFirstLine) return std::nullopt;
    // Each ReadField takes one line off `text`, so the calls must follow the written order;
    // anything left over makes the text invalid.
    if (!ReadField(text, "size", s.size) || !ReadField(text, "modified", s.modified) ||
        !ReadField(text, "header", s.headerHash, 16) || !ReadField(text, "slots", s.slots) ||
        !ReadField(text, "longest-key-blanks", s.longestKeyBlanks) || !text.empty() || s.longestKeyBlanks < 0)
        return std::nullopt;
    return s;
}

std::uint64_t DictionaryHeaderHash(std::span<const unsigned char> header) {
    // FNV-1a: the header only has to tell one build of a file from another.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : header) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::optional<int> SummarizedLongestKeyBlanks(const std::string& dictionary, int fd,
                                              std::span<const unsigned char> header, std::uint32_t slots) {
    if (dictionary.empty()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    const int summaryFd = ::open(DictionarySummaryPath(dictionary).c_str(), O_RDONLY | O_CLOEXEC);
    if (summaryFd < 0) return std::nullopt;
    // One byte over the limit, so that an overlong file shows as got > kMostBytes without being
    // read whole.
    char bytes[kMostBytes + 1];
    std::size_t got = 0;
    for (ssize_t n; got < sizeof bytes && (n = ::read(summaryFd, bytes + got, sizeof bytes - got)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        got += std::size_t(n);
    }
    ::close(summaryFd);
    if (got > kMostBytes) return std::nullopt;
    const std::optional<DictionarySummary> s = ParseDictionarySummary(std::string_view(bytes, got));
    if (!s || s->size != std::uint64_t(st.st_size) || s->modified != ModifiedNanoseconds(st) ||
        s->slots != slots || s->headerHash != DictionaryHeaderHash(header))
        return std::nullopt;
    return s->longestKeyBlanks;
}

void WriteDictionarySummary(const std::string& dictionary) {
    DictionarySummary summary;
    // Format 50 is tried first; a CorruptDictionary from the format 40 attempt goes on to the
    // caller.
    try {
        summary = Count<Format50>(dictionary);
    } catch (const CorruptDictionary&) {
        summary = Count<Format40>(dictionary);
    }
    // The text goes to a ".part" file and is then renamed over the summary, so a reader finds the
    // old text or the new one, not half of either.
    const std::string path = DictionarySummaryPath(dictionary), temporary = path + ".part";
    const std::string text = FormatDictionarySummary(summary);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(temporary + ": " + std::strerror(errno));
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // Kept now because close may change errno.
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        throw std::runtime_error(temporary + ": " + std::strerror(written ? errno : error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error(path + ": " + std::strerror(renameError));
    }
}

}  // namespace dictfile
