// textengineJE: our Japanese-to-English text engine. It takes textengine's command line, prints
// textengine's progress lines and writes textengine's result property list, but renders word by
// word: the text is split into sentences as the translation client splits Japanese, each
// sentence into words by MeCab, each word is looked up on the Japanese side of the dictionary
// library, and its first English translation stands in its place (words without one are kept
// as they are); the other translations are the word's alternatives. Every sentence is therefore
// marked as not translated ("Sts" false). With "-w" the source is one Japanese query: "Search"
// holds the dictionary's number and its English candidates, "DictInfoJE" the dictionary's file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Dictionary numbers of the result: the library's Japanese side, and a word found nowhere.
constexpr int kJapaneseSideID = 1;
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

class WordByWord {
public:
    WordByWord(JapaneseDictionary& dictionary, QKMecabEngine& mecab) : dictionary_(dictionary), mecab_(mecab) {}

    // The sentence with every word that has a translation replaced by its first one.
    Rendering render(const std::string& sentence);
    // The candidates of a query: of the whole text, else of the dictionary form of its one word.
    std::vector<std::string> lookup(const std::string& query);

private:
    JapaneseDictionary& dictionary_;
    QKMecabEngine& mecab_;
};

// The dictionary folder named by the edition's path plist (DictionaryPath/OstrelDictionaryFolder).
std::optional<std::filesystem::path> dictionaryFolder(bool medical);

// The whole program; the value is its exit value. Messages and progress go to standard output.
int run(const std::vector<std::string>& arguments);

}  // namespace jetextengine
