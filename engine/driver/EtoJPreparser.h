// Turns the tokens of one sentence into the words chart building works on. Layout and the
// punctuation the grammar cares about become pseudo-words beginning with "zxj"; times with
// "am"/"pm" are split; a period that belongs to the word before it is absorbed; a question
// mark, exclamation mark or period inside a final closing quote is rewritten; capitalisation,
// capitalised sequences and hyphenated sequences are marked.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/TokenStringDatabase.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class GrammaticalFormWordsInterface_;
class LowerCaseWordsInterface_;

class EtoJPreparser {
public:
    // The am/pm spellings the preparser splits off a number, each with its canonical form.
    struct AMPMForm {
        const char* variant;
        const char* canonical;
    };
    static const AMPMForm CanonicalAMPM[8];

    explicit EtoJPreparser(TokenCreator* creator) : fTokenCreator(creator) {}

    void SetTokenStringDatabase(TokenStringDatabase* db) { fTokenStrings = db; }
    // Read only: the serials of the tokens the sentence ender found in chapter headings.
    void SetChapterHeadingSet(const std::set<std::uint32_t>* set) { fChapterHeadings = set; }
    void SetDictionary(const Dictionary_EX& dictionary);

    // Appends the words, the capitalised sequences and the extra chart words of the sentence.
    void CreatePreparsedWords(std::vector<PreparsedWord>* words, std::vector<PreparseSense>* senses,
                              std::vector<ExtraChartWord>* extras, const TokenList& tokens);

    bool IsConnector(Token t) const;
    void EndSequence(int* count, const std::vector<PreparsedWord>& words, long last,
                     std::vector<PreparseSense>* senses) const;
    bool CheckIfCanAbsorbPeriod(std::vector<PreparsedWord>* words, std::size_t i, bool notLast) const;

private:
    void TokensToPreparseWords(std::vector<PreparsedWord>* words, const TokenList& tokens) const;
    void AddCRWordIfNecessary(std::vector<PreparsedWord>* words, const TokenList& tokens);
    void ConvertToZXJWords(std::vector<PreparsedWord>* words) const;
    void JoinSpacedOClock(std::vector<PreparsedWord>* words) const;
    void RemoveTrailingTabs(std::vector<PreparsedWord>* words) const;
    void SplitAMPM(std::vector<PreparsedWord>* words) const;
    void AbsorbPeriods(std::vector<PreparsedWord>* words) const;
    void RewriteQuotePunct(std::vector<PreparsedWord>* words) const;
    void ComputeTrueCapStatus(std::vector<PreparsedWord>* words) const;
    void NormaliseTitles(std::vector<PreparsedWord>* words) const;
    void CapSequences(const std::vector<PreparsedWord>& words, std::vector<PreparseSense>* senses) const;
    void TallyForHyphenSequences(std::vector<PreparsedWord>* words, const TokenList& tokens) const;

    std::wstring TextOf(Token t) const;
    bool HasText(Token t) const;
    std::uint16_t ByteLength(Token t) const;
    // Newline, Space or Tab.
    static bool IsWhiteType(TokenTypeID type);
    // A Word token whose text is only white space.
    bool IsAllWhiteWord(Token t) const;
    bool InChapterHeading(Token t) const;

    TokenCreator* fTokenCreator;
    TokenList fTokens;
    TokenStringDatabase* fTokenStrings = nullptr;
    const std::set<std::uint32_t>* fChapterHeadings = nullptr;
    CanBeNull<Dictionary_EX> fDictionary;
    GrammaticalFormWordsInterface_* fGrammaticalForms = nullptr;
    LowerCaseWordsInterface_* fLowerCaseWords = nullptr;
};
