// Reading the Japanese out of a synthesised tree: every node's internal Japanese goes, in tree
// order, through one kana converter; each node learns the byte span of its Japanese in the
// result (its target extent), which the dictionary-source list and the alternate translation
// read afterwards.
#pragma once

#include "engine/linguistics/pkana.h"
#include "engine/parser/ParsedNode.h"
#include "engine/transfer/GenerationOptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct PreparsedWord;

// The source text of a capitalised sequence the chart builder keeps raw.
inline constexpr char kCapSeqString[] = "(capseq)";

// The analysis mark (mark 1) on a word that is to be written as the English writes it when it is an
// abbreviation: an abbreviation in brackets after the term it shortens keeps its letters
// (心房細動（AF）), whatever the dictionary gives the letters alone.
inline constexpr std::uint16_t kAnalysisMarkAbbreviation = 0x8000;

class JTranslationExtractor {
public:
    JTranslationExtractor(const CapSequenceUserOption& capSequence, const std::vector<PreparsedWord>& words,
                          const ShowArticlesUserOption& showArticles, const AuxiliaryVerbsUserOption_J& auxiliary);

    // Extracts the node and its following siblings with their subtrees.
    void ExtractJSubtree(PARSED_NODE* node, bool translate, bool suppressed);
    // Appends the English source words of the node as a new RAWCAPSEQ child; with afterJapanese
    // in parentheses, and not at all when the node's Japanese already reads as that English.
    std::uint16_t AddRawString(PARSED_NODE* node, bool afterJapanese);

    const std::string& Text() const { return fConverter.Output(); }
    std::uint16_t CurrentLength() const { return fCurrentLength; }

private:
    // The text without its leading blanks while the output is still empty.
    const char* FilterW(const char* text) const;
    // Appends text as it stands and updates the length.
    void AddKSCheck(const char* text);
    void ConvertKSCheck(const char* romaji);
    bool KanaStringEndsWithWhitespace() const;
    bool KanaStringEndsWithASCII() const;
    bool KanaStringEndsWithDoubleByte() const;
    bool IsCapitalisedNoun(const PARSED_NODE* node) const;
    // The English of a one-word node marked kAnalysisMarkAbbreviation when it is an abbreviation
    // (letters, digits and hyphens with at least two capitals); null otherwise.
    const char* MarkedAbbreviation(const PARSED_NODE* node) const;
    void Track();

    std::uint16_t fCurrentLength = 0;
    KanaConverter fConverter{true};
    std::uint8_t fShowArticles;
    std::uint8_t fTranslateCapitalised;
    std::uint8_t fKeepJapaneseOfCapitalised;
    std::uint8_t fNoBlanksAroundEnglish;
    const std::vector<PreparsedWord>& fWords;
};

// The Shift-JIS translation of the tree. Sets every node's target extent, and the root's end to
// the length of the result.
std::string ExtractTranslation(PARSED_NODE* root, const CapSequenceUserOption& capSequence,
                               const std::vector<PreparsedWord>& words, const ShowArticlesUserOption& showArticles,
                               const AuxiliaryVerbsUserOption_J& auxiliary);

// A word node for a capitalised sequence kept raw by the chart builder.
bool IsRawCapStr(const PARSED_NODE* node);
// Among the nodes of the sibling list covering exactly the given words (and, below each of
// them, the nodes covering the same words): a word node that is not a raw capitalised sequence.
bool DominatesDictEntry(const PARSED_NODE* nodes, std::uint16_t spanMinusOne, std::uint16_t lastWord);
// The same search for a raw capitalised sequence.
bool DominatesRawCapSeq(const PARSED_NODE* nodes, std::uint16_t spanMinusOne, std::uint16_t lastWord);
// Converts the Japanese of the node and of everything under it, in preorder.
void SimpleGetTranslationStringHelper(const PARSED_NODE* node, KanaConverter* converter);
