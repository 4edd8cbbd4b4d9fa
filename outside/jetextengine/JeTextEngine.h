// textengineJE: our Japanese-to-English text engine. It takes textengine's command line and
// writes textengine's result property list, but renders word by word: each sentence is split
// into words by MeCab, each word is looked up on the Japanese side of the dictionary library,
// and the first English translation stands in its place (words without one are kept as they
// are). Every sentence is therefore marked as not translated ("Sts" false). With "-w" the
// source is one Japanese query and "Search" lists its English candidates.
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

struct Options {
    bool medical = false;  // -m: the medical edition's path plist
    bool lookup = false;   // -w
    std::optional<std::string> stylePlist;  // -i
    std::optional<int> style;               // -s
    std::optional<std::string> appletKey;   // -I
    std::optional<std::string> source;      // -e
    std::optional<std::string> result;      // -r
};

// Reads the command line (arguments after the program name). Nothing, and the line to print
// in `error`, for a letter textengine does not take.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

// One sentence of the source: the white space in front of it and its text (UTF-8).
struct Sentence {
    std::string head;
    std::string text;
};
// Splits at 。．！？!? (closing brackets after them stay with the sentence) and at line breaks;
// white space at the end of the source belongs to no sentence.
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

private:
    std::unique_ptr<ejdict::TarselDictionaryManager> manager_;
};

class WordByWord {
public:
    WordByWord(JapaneseDictionary& dictionary, QKMecabEngine& mecab) : dictionary_(dictionary), mecab_(mecab) {}

    // The sentence with every word that has a translation replaced by its first one.
    std::string render(const std::string& sentence);
    // The candidates of a query: of the whole text, else of the dictionary form of its one word.
    std::vector<std::string> lookup(const std::string& query);

private:
    JapaneseDictionary& dictionary_;
    QKMecabEngine& mecab_;
};

// The dictionary folder named by the edition's path plist (DictionaryPath/OstrelDictionaryFolder).
std::optional<std::filesystem::path> dictionaryFolder(bool medical);

// The whole program; the value is its exit value. Messages go to standard output.
int run(const std::vector<std::string>& arguments);

}  // namespace jetextengine
