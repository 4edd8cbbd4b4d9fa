/*
 * Maps a compiled lexicon file and answers exact headword look-ups straight from its bytes. The
 * constructor checks magic, version and sizes once; after that locate() searches the sorted index,
 * and find() decodes the record it points at, while contains() stops after the search. Damage goes
 * through raise(), which puts the file's name in front of the message. The name tables tie the
 * enums to the words of the readable source, and the writer reads its class and frame fields
 * through them.
 */
#include "outside/jetextengine/JeLexicon.h"

#include "outside/jetextengine/JeLexiconLayout.h"

#include "engine/dictfiles/MappedFile.h"
#include "platform/ByteCursor.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jetextengine {

namespace {

constexpr std::pair<std::string_view, WordClass> kClassNames[] = {
    {"n", WordClass::Noun},          {"person", WordClass::Person},     {"pron", WordClass::Pronoun},
    {"v", WordClass::Verb},          {"adj", WordClass::Adjective},     {"adv", WordClass::Adverb},
    {"det", WordClass::Determiner},  {"conj", WordClass::Conjunction},  {"intj", WordClass::Interjection},
    {"ctr", WordClass::Counter},     {"pre", WordClass::Prefix},        {"suf", WordClass::Suffix},
};

// を has no entry: a verb that takes it has ObjectFrame::None, which the source writes as an empty
// field.
constexpr std::pair<std::string_view, ObjectFrame> kFrames[] = {
    {"に", ObjectFrame::Ni}, {"が", ObjectFrame::Ga}, {"と", ObjectFrame::To},
    {"から", ObjectFrame::Kara}, {"で", ObjectFrame::De},
};

// Also handed to ByteCursor as its failure callback, so the two parameters have to stay as they
// are.
[[noreturn]] void raise(const std::string& file, const std::string& detail) {
    throw LexiconError(file + ": " + detail);
}

// Keeps empty pieces: "a;;b" gives "a", "" and "b". An empty text gives no piece, so a sense
// without alternatives reads back as an empty list and not as one empty string.
std::vector<std::string> split(std::string_view text, char mark) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    for (std::size_t from = 0;;) {
        const std::size_t cut = text.find(mark, from);
        out.emplace_back(text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    return out;
}

}  // namespace

std::string LexSense::form(std::size_t i) const {
    std::size_t from = 0;
    for (std::size_t n = 0; n < i; ++n) {
        const std::size_t cut = english.find('|', from);
        // Fewer forms than asked for: "child|children" has no form 2, so the search from byte 6
        // fails and "child" is returned.
        if (cut == std::string::npos) return english.substr(0, english.find('|'));
        from = cut + 1;
    }
    // For the last form find() gives npos, and npos - from is still a huge count, which substr()
    // cuts at the end of the text.
    return english.substr(from, english.find('|', from) - from);
}

std::optional<WordClass> wordClassNamed(std::string_view name) {
    for (const auto& [n, c] : kClassNames)
        if (n == name) return c;
    return std::nullopt;
}

std::string_view wordClassName(WordClass c) {
    for (const auto& [n, known] : kClassNames)
        if (known == c) return n;
    return "?";
}

std::optional<ObjectFrame> frameNamed(std::string_view particle) {
    if (particle.empty()) return ObjectFrame::None;
    for (const auto& [p, f] : kFrames)
        if (p == particle) return f;
    return std::nullopt;
}

JeLexicon::JeLexicon() = default;
JeLexicon::~JeLexicon() = default;
JeLexicon::JeLexicon(JeLexicon&&) noexcept = default;
JeLexicon& JeLexicon::operator=(JeLexicon&&) noexcept = default;

JeLexicon::JeLexicon(const std::filesystem::path& file) : file_(file) {
    const std::string name = file.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raise(name, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(lexicon::kHeaderSize)) {
        ::close(fd);
        raise(name, "too short for a lexicon");
    }
    try {
        // The descriptor is closed afterwards on success and failure alike, since a mapping stays
        // valid without it.
        mapping_ = std::make_unique<dictfile::MappedFile>(fd, static_cast<std::size_t>(st.st_size), name);
    } catch (const std::exception&) {
        ::close(fd);
        raise(name, "cannot be mapped");
    }
    ::close(fd);
    const auto bytes = mapping_->bytes();
    const platform::ByteCursor cursor(bytes, name, raise);
    if (std::memcmp(cursor.bytesAt(lexicon::kMagicAt, 4).data(), lexicon::kMagic, 4) != 0) {
        mapping_.reset();
        raise(name, "no Japanese-to-English lexicon");
    }
    if (cursor.u16leAt(lexicon::kVersionAt) != lexicon::kVersion) {
        mapping_.reset();
        raise(name, "a lexicon of another version");
    }
    count_ = cursor.u32leAt(lexicon::kCountAt);
    index_ = cursor.u32leAt(lexicon::kIndexAt);
    records_ = cursor.u32leAt(lexicon::kRecordsAt);
    // The stored size must equal the real one, which catches a truncated copy, and the whole index
    // must lie inside the file: 3 headwords need 12 bytes from index_. Single records are not
    // looked at until they are read.
    if (cursor.u32leAt(lexicon::kSizeAt) != bytes.size() || !cursor.fits(index_, count_ * lexicon::kIndexEntrySize) ||
        records_ > bytes.size()) {
        mapping_.reset();
        raise(name, "damaged (its sizes do not agree)");
    }
}

std::optional<std::size_t> JeLexicon::locate(std::string_view headword) const {
    // A moved-from lexicon still has its count_, so the mapping decides whether there is anything
    // to search.
    if (!mapping_ || headword.empty()) return std::nullopt;
    const platform::ByteCursor cursor(mapping_->bytes(), file_.string(), raise);
    std::size_t low = 0, high = count_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::size_t at = records_ + cursor.u32leAt(index_ + middle * lexicon::kIndexEntrySize);
        const std::string_view key = cursor.cstringAt(at, lexicon::kMaxText);
        // string_view compares bytes as unsigned, the same order in which the writer's std::map
        // sorted the headwords. With any other order the halving would miss words that are there.
        const int order = key.compare(headword);
        if (order == 0) return at;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

bool JeLexicon::contains(std::string_view headword) const { return locate(headword).has_value(); }

std::vector<LexSense> JeLexicon::find(std::string_view headword) const {
    std::vector<LexSense> senses;
    const auto at = locate(headword);
    if (!at) return senses;
    platform::ByteCursor cursor(mapping_->bytes(), file_.string(), raise);
    cursor.seek(*at);
    // Steps over the headword, which locate() has already matched. From here on the reads must
    // follow the order in which compileLexicon() appends.
    cursor.cstring(lexicon::kMaxText);
    const std::size_t count = cursor.u8();
    for (std::size_t i = 0; i < count; ++i) {
        LexSense sense;
        const std::uint8_t c = cursor.u8();
        // Checked before the cast, so that a damaged byte cannot become a WordClass outside the
        // enum.
        if (c < std::uint8_t(WordClass::Noun) || c > std::uint8_t(WordClass::Suffix))
            cursor.fail("a sense of \"" + std::string(headword) + "\" has no known class");
        sense.wordClass = WordClass(c);
        sense.flags = cursor.u8();
        const std::uint8_t frame = cursor.u8();
        if (frame > std::uint8_t(ObjectFrame::De)) cursor.fail("a sense of \"" + std::string(headword) + "\" has no known frame");
        sense.frame = ObjectFrame(frame);
        sense.reading = cursor.cstring(lexicon::kMaxText);
        sense.english = cursor.cstring(lexicon::kMaxText);
        sense.alternatives = split(cursor.cstring(lexicon::kMaxText), ';');
        senses.push_back(std::move(sense));
    }
    return senses;
}

}  // namespace jetextengine
