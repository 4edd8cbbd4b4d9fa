// The chain stage that cuts the token stream into sentences. On the ender's window and length
// rules it decides, at each period, question or exclamation mark, line end, separator, dash and
// closing quote or bracket, whether the sentence ends there. The decisions rest on the text around
// the position and on the word lists and almighty idioms of the chain's dictionaries, asked
// through one composite over them. Without word lists every question falls back to an answer that
// lets punctuation and layout decide.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/tokens/EnglishSentenceEnder.h"

#include <memory>
#include <string>
#include <vector>

class EnglishSentenceEndFinder : public EnglishSentenceEnder {
public:
    // The composite and its look-up caches are rebuilt after this many sentences.
    static constexpr unsigned long kSentencesPerReset = 100;

    EnglishSentenceEndFinder();
    ~EnglishSentenceEndFinder() override;

    Producer* SetUpstreamProducer(Producer* upstream) override { return EnglishSentenceEnder::SetUpstreamProducer(upstream); }
    TokenCreator* SetTokenCreator(TokenCreator* creator) override { return EnglishSentenceEnder::SetTokenCreator(creator); }
    void SetDictionaries(const std::vector<Dictionary_EX>& dictionaries) override;
    void SetNewlineCanEndSentence(bool canEnd) override { fNewlineCanEnd = canEnd; }
    void FindNextSentence() override;
    void ReleaseSentenceTokens(unsigned long n) override;
    bool EndOfSentence(unsigned long i, unsigned long* out) override;
    void AtEndOfSentence(unsigned long* e) override;

    // Whether the tokens read as a finished sentence (end punctuation, possibly closed).
    static bool LooksLikeCompleteSentence(const std::vector<Token>& tokens);

    unsigned long SentencesSinceReset() const { return fLists ? fLists->sentences : fSentencesSinceReset; }
    // The composite and lists that the next finder over the same dictionaries takes up, for as
    // long as the holder keeps the handle: an engine holds it from one chain to the next, and
    // lets go of it when a dictionary changes.
    static std::shared_ptr<const void> HoldSharedLists();
    const Dictionary_EX* GetComposite() const { return fLists ? fLists->composite.Get() : nullptr; }

    // The word-list questions; each falls back to a fixed answer without the list.
    bool CanUseUpPeriod(const std::wstring& word) const;
    bool CanStartSentence(const std::wstring& word) const;
    bool CannotEndSentDictEntry(const std::wstring& word) const;
    bool CannotBeginAndEndSentDictEntry(const std::wstring& word) const;
    bool WordWithPeriodHasSingleWordEntries(const std::wstring& word) const;
    bool LowerCaseDictEntry(const std::wstring& word) const;

    // The context tests at window positions.
    bool CanEndHere(unsigned long i);
    bool CanStartSentenceAt(unsigned long f);
    bool SentenceStartsAtStartOfLine();
    unsigned long BytesSinceLastNewline(unsigned long n);
    bool ShortTitle(unsigned long i, unsigned long* out);
    bool MailHeader(unsigned long i, unsigned long* out);
    bool OutlineItemStart(unsigned long k);
    bool ScopedTextIsAbbreviation(TokenTypeID closing, unsigned long i);
    std::wstring MakeNormalizedStringFromTokens(unsigned long from, unsigned long to);
    bool InAlmightyIdiom(unsigned long i);
    bool PreceedingInitialSequence(unsigned long p);
    bool CommonGrammaticalWordAt(unsigned long i);
    bool CannotEndSentDictEntryAt(unsigned long i);
    bool SuperCannotEndSentDictEntry(unsigned long i);
    bool PreNumNoEndSent(unsigned long i);
    bool IsUCDateWordAt(unsigned long i);
    bool CanUseUpPeriodAt(unsigned long i);
    bool LowerCaseDictEntryAt(unsigned long i);
    bool LowerCaseSentenceFollows(unsigned long prev, unsigned long p, unsigned long next);
    bool LowerCaseSentenceFollowsMark(unsigned long m);

    bool IsWord(unsigned long i, const wchar_t* text, unsigned long n = 0);
    bool IsWordAnyCase(unsigned long i, const wchar_t* text, unsigned long n = 0);
    bool IsWordRange(unsigned long i, const wchar_t* text, unsigned long a, unsigned long b);

    // Folds typographic and full-width punctuation to the ASCII forms the idioms are written in.
    static std::wstring FoldIdiomText(const std::wstring& text);

private:
    // A composite over the dictionaries with the word lists and idioms found in it.
    struct Lists {
        std::vector<Dictionary_EX> dictionaries;
        CanBeNull<Dictionary_EX> composite;
        AlmightyIdiomInterface_* idioms = nullptr;
        CannotBeginSentInterface_* cannotBegin = nullptr;
        CannotEndSentInterface_* cannotEnd = nullptr;
        CannotBeginAndEndSentInterface_* cannotBeginAndEnd = nullptr;
        CanUseUpPeriodInterface_* canUseUpPeriod = nullptr;
        SingleWordsWithPeriodsInterface_* singleWordsWithPeriods = nullptr;
        LowerCaseWordsInterface_* lowerCaseWords = nullptr;
        unsigned long sentences = 0;  // read with them, by every finder that took them up
    };
    static std::weak_ptr<Lists>& SharedLists();
    // The lists in use; none before the dictionaries are set.
    const Lists* Held() const { return fLists.get(); }
    void ResetDictionary();
    bool ProcessPeriod(unsigned long p, unsigned long* out);
    bool CompareWord(unsigned long i, const wchar_t* text, unsigned long n, bool anyCase);
    bool MatchIdiomText(const std::string& idiom, std::uint32_t position, unsigned long i);
    bool Text(unsigned long i, std::wstring* text);
    bool Piece(unsigned long i, std::wstring* piece);
    bool IsAllWhiteWord(unsigned long i);
    bool IsPunctuationAt(unsigned long i);
    bool SpacesAfter(unsigned long i);
    bool IsSingleUppercaseLetter(unsigned long i);

    std::vector<Dictionary_EX> fDictionaries;
    std::shared_ptr<Lists> fLists;
    bool fNewlineCanEnd = true;
    unsigned long fSentencesSinceReset = 0;
};
