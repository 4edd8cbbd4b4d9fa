// textengineJE: our Japanese-to-English text engine. It takes textengine's command line, prints
// textengine's progress lines and writes textengine's result property list. The text is split
// into sentences as the translation client splits Japanese; each sentence is read as a reader
// of Japanese reads it (JapaneseReader: MeCab's morphemes, particles as roles, auxiliaries as
// tense, negation, voice and mood) and said again in English word order (EnglishWriter). Words
// come from the style's user dictionaries, then the Japanese-to-English lexicon the build
// compiles from the suite's own dictionaries read in reverse and EDICT ("SystemJE.dic", the path
// plist's DictionaryPath/SystemDictionaryJEName), then the dictionary library's Japanese side;
// a word none knows is kept as it stands. With "-w" the source is one Japanese query: "Search"
// holds each dictionary's number and its English candidates, "DictInfoJE" the dictionaries.
//
// The style ("-i" with "-s", or the "Selection" entry of "-I") gives the user dictionaries of
// its "JE" "UD" list (".jud2" files in the user-dictionary folder), their headwords matched
// longest first, also across the words MeCab would cut them into; "KATA_ROMAN" "ON" writes
// katakana words that no dictionary knows in romaji; "ENGM_TITLE_CAP" capitalises a title (a
// sentence of more than one word without an end mark): "all" every word, "head" every word but
// the small ones, "top" the first word.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/jetextengine/JeLexicon.h"

class QKMecabEngine;

namespace ejdict {
class TarselDictionaryManager;
}

namespace jetextengine {

// Exit values, as textengine's.
constexpr int kExitDone = 0;
constexpr int kExitUsage = -1;
constexpr int kExitConfiguration = -2;
constexpr int kExitSourceFile = -3;
constexpr int kExitResultFile = -4;

// Dictionary numbers of the result: the library's Japanese side, the Japanese-to-English
// lexicon, the user dictionaries (from 10000, in the style's order) and a word found nowhere.
constexpr int kJapaneseSideID = 1;
constexpr int kSystemJEID = 2;
// How the dictionary information names the library's Japanese side: a built-in dictionary.
constexpr const char* kJapaneseSideName = "builtin://je/base";
constexpr int kFirstUserDictionaryID = 10000;
constexpr int kMissingWordID = 99999;
// Alternatives kept per word, as textengine's.
constexpr std::size_t kMaxAlternatives = 256;

struct Options {
    bool medical = false;     // -m: the medical edition's path plist
    bool lookup = false;      // -w
    bool resultOnly = false;  // -y: per sentence only "Rst"
    std::optional<std::string> stylePlist;  // -i
    std::optional<int> style;               // -s
    std::optional<std::string> appletKey;   // -I
    std::optional<std::string> source;      // -e
    std::optional<std::string> sourceText;  // -E: the Shift-JIS text itself
    std::optional<std::string> result;      // -r
};

// Reads the command line (arguments after the program name): textengine's letters, and "-d"
// with the general edition's dictionary list, which is taken and left alone. Nothing, and the
// line to print in `error`, for any other letter or a value without its letter.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

// One sentence of the source (UTF-8): the white space in front of it and its text.
struct Sentence {
    std::string head;
    std::string text;
};
// The sentences of the text; white space between sentences, and at the start of one, is its
// head. White space after the last end mark belongs to no sentence.
std::vector<Sentence> splitSentences(const std::string& utf8);

// The English translations of a Japanese word (UTF-8), in dictionary order, without repeats.
class JapaneseDictionary {
public:
    // The dictionary library in `folder`; isOpen() tells whether it could be started.
    explicit JapaneseDictionary(const std::filesystem::path& folder);
    ~JapaneseDictionary();
    JapaneseDictionary(const JapaneseDictionary&) = delete;
    JapaneseDictionary& operator=(const JapaneseDictionary&) = delete;

    bool isOpen() const;
    std::vector<std::string> candidates(const std::string& word);
    // The file of the Japanese side.
    std::filesystem::path file() const { return folder_ / "je.dic"; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<ejdict::TarselDictionaryManager> manager_;
};

// The user's Japanese-to-English dictionaries of a style: headword (the "src" column) to
// translation ("trn"), the first dictionary of the style's list winning.
class UserDictionaries {
public:
    struct Found {
        std::size_t length = 0;  // bytes of the headword matched
        std::string translation;
        int dictionaryID = 0;
    };

    // Opens each file read-only; one that cannot be read is left out (the others still count).
    void load(const std::vector<std::filesystem::path>& files);
    bool empty() const { return entries_.empty(); }
    // The longest headword that starts at `at` in `text`.
    std::optional<Found> longestAt(const std::string& text, std::size_t at) const;
    // The translation of exactly this word.
    std::optional<Found> find(const std::string& word) const;
    // Dictionary number -> file, for "DictInfoJE".
    const std::vector<std::pair<int, std::filesystem::path>>& files() const { return files_; }

private:
    struct Entry {
        std::string translation;
        int dictionaryID;
    };
    std::map<std::string, Entry> entries_;
    std::size_t longest_ = 0;
    std::vector<std::pair<int, std::filesystem::path>> files_;
};

// The style's options that a word-by-word rendering can follow.
struct RenderOptions {
    bool katakanaAsRomaji = false;  // "KATA_ROMAN" "ON"
    std::string titleCapitals;  // "ENGM_TITLE_CAP": "all", "head" or "top"; empty without a style
};

// What the engine takes from the style plist of its command line.
struct StyleSettings {
    std::vector<std::string> userDictionaries;  // the "JE" "UD" names, in order
    RenderOptions options;
};
// The style that "-s" names (the style whose "ID" equals it, else the first), or without it the
// one "Selection" gives the applet key ("-I", "QM" by default; the first style when the key
// is missing). Nothing when the file cannot be read as a style plist.
std::optional<StyleSettings> readStyle(const std::string& stylePlist, std::optional<int> style,
                                       const std::optional<std::string>& appletKey);

// Katakana (UTF-8) in Hepburn romaji; nothing when the text is not all katakana.
std::optional<std::string> katakanaToRomaji(const std::string& katakana);

// One word of a rendered sentence: where it stands in the source and in the rendering (UTF-16
// units from the start of each), the dictionary it came from and its translations.
struct RenderedWord {
    std::size_t sourceStart = 0, sourceLength = 0;
    std::size_t resultStart = 0, resultLength = 0;
    int dictionaryID = kMissingWordID;
    std::vector<std::string> alternatives;  // the first one is the rendering's
};

struct Rendering {
    std::string text;
    std::vector<RenderedWord> words;
};

class Translator {
public:
    // `lexicon` may be none (an installation without one): the library's words alone, then.
    Translator(JapaneseDictionary& dictionary, QKMecabEngine& mecab, const UserDictionaries* user = nullptr,
               RenderOptions options = {}, const JeLexicon* lexicon = nullptr, bool medical = true)
        : dictionary_(dictionary), mecab_(mecab), user_(user), options_(std::move(options)), lexicon_(lexicon),
          medical_(medical) {}

    // The sentence in English, with the place of each word in both.
    Rendering render(const std::string& sentence);
    // The candidates of a query by dictionary number: of the whole text, else of the dictionary
    // form of its one word; the user's first, then the lexicon's, then the library's.
    std::vector<std::pair<int, std::vector<std::string>>> lookup(const std::string& query);

private:
    void capitaliseTitle(const std::string& sentence, Rendering& out) const;

    JapaneseDictionary& dictionary_;
    QKMecabEngine& mecab_;
    const UserDictionaries* user_;
    RenderOptions options_;
    const JeLexicon* lexicon_;
    bool medical_;
};

// The user-dictionary folder named by the edition's path plist (DictionaryPath/UserDictionaryFolder).
std::optional<std::filesystem::path> userDictionaryFolder(bool medical);

// The Japanese-to-English lexicon named by the edition's path plist
// (DictionaryPath/SystemDictionaryJEName).
std::optional<std::filesystem::path> systemDictionaryJE(bool medical);

// The dictionary folder named by the edition's path plist (DictionaryPath/OstrelDictionaryFolder).
std::optional<std::filesystem::path> dictionaryFolder(bool medical);

// The whole program; the value is its exit value. Messages and progress go to standard output.
int run(const std::vector<std::string>& arguments);

}  // namespace jetextengine
