// The Japanese-to-English lexicon: Japanese headwords (dictionary forms, as MeCab gives them)
// with their English senses, best first. Compiled at build time from the suite's own
// dictionaries read in reverse and EDICT (data/jelexicon), mapped read-only at run time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dictfile {
class MappedFile;
}

namespace jetextengine {

enum class WordClass : std::uint8_t {
    Noun = 1,
    Person,       // a noun for people: "who", "'s"
    Pronoun,      // forms: subject|object|possessive|possessive pronoun|reflexive
    Verb,         // forms: base|3s|past|participle|ing
    Adjective,    // forms: adjective|adverb
    Adverb,
    Determiner,
    Conjunction,
    Interjection,
    Counter,      // forms: singular|plural
    Prefix,
    Suffix,
};

// What a sense says of its word beyond its English.
enum SenseFlag : std::uint8_t {
    kMedical = 1,
    kCommon = 2,
    kStative = 4,       // ている is the plain state: 知っている "know"
    kResultState = 8,   // ている is the state after the change: 疲れている "is tired"
    kIntransitive = 16,
    kUncountable = 32,
    kAuthored = 64,
};

// The particle that marks a verb's object when it is not を (会う: に; 好き: が).
enum class ObjectFrame : std::uint8_t { None = 0, Ni, Ga, To, Kara, De };

struct LexSense {
    WordClass wordClass = WordClass::Noun;
    std::uint8_t flags = 0;
    ObjectFrame frame = ObjectFrame::None;
    std::string reading;  // hiragana; empty when any reading will do
    std::string english;  // the forms, "|"-separated
    std::vector<std::string> alternatives;

    bool has(SenseFlag f) const { return (flags & f) != 0; }
    // The i-th "|"-separated form; the first when there are fewer.
    std::string form(std::size_t i) const;

    bool operator==(const LexSense&) const = default;
};

// The classes, flags and frames as the readable source writes them.
std::optional<WordClass> wordClassNamed(std::string_view name);
std::string_view wordClassName(WordClass c);
std::optional<ObjectFrame> frameNamed(std::string_view particle);

class LexiconError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JeLexicon {
public:
    JeLexicon();
    // Maps the file; throws LexiconError naming the file when it cannot be read or is no lexicon.
    explicit JeLexicon(const std::filesystem::path& file);
    ~JeLexicon();
    JeLexicon(JeLexicon&&) noexcept;
    JeLexicon& operator=(JeLexicon&&) noexcept;

    bool isOpen() const { return mapping_ != nullptr; }
    std::size_t size() const { return count_; }
    // The senses of exactly this headword, best first; none when it is not there. A damaged
    // record throws LexiconError naming the file.
    std::vector<LexSense> find(std::string_view headword) const;
    bool contains(std::string_view headword) const;
    const std::filesystem::path& file() const { return file_; }

private:
    // The record offset of the headword, or nothing.
    std::optional<std::size_t> locate(std::string_view headword) const;

    std::filesystem::path file_;
    std::unique_ptr<dictfile::MappedFile> mapping_;
    std::size_t count_ = 0, index_ = 0, records_ = 0;
};

}  // namespace jetextengine
