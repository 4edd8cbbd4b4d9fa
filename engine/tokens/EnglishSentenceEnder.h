// Cuts the token stream into sentences. The tokens of the sentence being looked for wait in a
// window until its end is decided; then they are released, and the window keeps what was read
// beyond the end. This stage ends a sentence at an end marker already in the stream, at the end
// of the text, at a skipped sentence and by its length rules; the dictionary-aware finder built
// on it adds the decisions at punctuation and layout through the virtual operations below.
//
// Tokens are pulled through an embedded quote closer, which is handed each finished sentence to
// pair its quotes.
#pragma once

#include "engine/tokens/EnglishQuoteCloser.h"
#include "engine/tokens/TokenStringDatabase.h"

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

class Dictionary_EX;
class MarkupTags;

// Serials of the periods (and hyphens) that belong to chapter headings such as "Chapter 3."; the
// chain owns the set, the ender records into it and the preparser reads it.
using ChapterHeadingSet = std::set<uint32_t>;

class EnglishSentenceEnder : public Filter {
public:
    // Tells what a token means for the line-start state of a released sentence.
    class NewlineLikeTokenDetector {
    public:
        enum { kNewlineLike = 0, kText = 1, kNeutral = 2 };
        explicit NewlineLikeTokenDetector(MarkupTags* tags = nullptr) : fTags(tags) {}
        virtual ~NewlineLikeTokenDetector() = default;
        virtual void SetMarkupTags(MarkupTags* tags) { fTags = tags; }
        virtual int IsTokenNewlineLike(Token t, const TokenStringDatabase* db) const;

    private:
        MarkupTags* fTags;
    };

    // The length rules, in words.
    static constexpr unsigned long kSemicolonWords = 51;
    static constexpr unsigned long kRelaxedWords = 131;
    static constexpr unsigned long kMaxWords = 151;
    // A sentence is cut after this many tokens plus one.
    static constexpr unsigned long kMaxTokens = 5000;
    static constexpr std::size_t kInitialTextCache = 120;

    EnglishSentenceEnder();
    ~EnglishSentenceEnder() override = default;
    EnglishSentenceEnder(const EnglishSentenceEnder&) = delete;
    EnglishSentenceEnder& operator=(const EnglishSentenceEnder&) = delete;

    Producer* SetUpstreamProducer(Producer* upstream) override;
    virtual void SetDictionaries(const std::vector<Dictionary_EX>& dictionaries);
    TokenCreator* SetTokenCreator(TokenCreator* creator) override;
    TokenStringDatabase* SetTokenStringDatabase(TokenStringDatabase* db) override;
    Token Produce() override;
    virtual void SetNewlineCanEndSentence(bool canEnd);
    virtual void SetQuoteCloser(EnglishQuoteCloser* closer);
    virtual void FindNextSentence();
    virtual void ReleaseSentenceTokens(unsigned long n);
    virtual Token CreateEndSentToken();
    virtual bool FoundSemi(unsigned long i, unsigned long* out);
    virtual bool EndOfSentenceRelaxed(unsigned long i, unsigned long* out);
    virtual bool EndOfSentence(unsigned long i, unsigned long* out);
    virtual void AtEndOfSentence(unsigned long* e);
    virtual void AddEndSentBeforeEOF();

    void SetNewlineLikeTokenDetector(NewlineLikeTokenDetector* detector);
    void SetChapterHeadingSet(ChapterHeadingSet* headings) { fChapterHeadings = headings; }
    ChapterHeadingSet* GetChapterHeadingSet() const { return fChapterHeadings; }
    // Attaches a tag model (not owned) to the ender, its quote closer and its detector.
    void SetMarkupTags(MarkupTags* tags);
    MarkupTags* GetMarkupTags() const { return fMarkupTags; }
    EnglishQuoteCloser* GetQuoteCloser() const { return fQuoteCloser; }
    // Whether the last released sentence ended at the start of a line; a chain that takes up a
    // text after a sentence another chain found starts with that chain's answer.
    bool AtLineStart() const { return fAtLineStart; }
    void SetAtLineStart(bool atLineStart) { fAtLineStart = atLineStart; }
    // For a text the sentence scan has already found to be one sentence: an end found before
    // the last words of the text is not taken. Alone, without what followed it in the document,
    // the end of such a text can read otherwise (a quote before the end of the text opens where
    // it closed before a line end) and split it, and every caller that counts the scan's
    // sentences would lose one.
    void SetTextIsOneSentence(bool one) { fTextIsOneSentence = one; }

    // Window predicates. Each pulls what it needs into the window; a position past the end of
    // the stream reads as absent.
    bool EnsureSentenceTokens(unsigned long i);
    bool Is(unsigned long i, TokenTypeID type);
    bool IsWhite(unsigned long i);
    bool HaveSentence(unsigned long n);
    // Whether nothing but white space comes after position i up to the end of the text.
    bool OnlyWhiteFollows(unsigned long i);
    bool PreceedingWord(unsigned long i, unsigned long* out);
    bool PreceededBy(unsigned long i, TokenTypeID type);
    bool PreceededByNewline(unsigned long i);
    bool FollowingWord(unsigned long i, unsigned long* out);
    bool FollowedBy(unsigned long i, TokenTypeID type);
    bool FollowedByNewline(unsigned long i);
    bool FirstNonWhiteInSentence(unsigned long* out);
    bool SentenceTokenToString(unsigned long i, const wchar_t** text);
    bool ChapterWord(unsigned long i);
    bool DigitOrLessThan3(unsigned long i);
    void ClearSentenceTokenStrings();
    bool IsChapterHeading(unsigned long p);

    const std::vector<Token>& Window() const { return fWindow; }

    static bool IsChapterWordText(const wchar_t* text);

protected:
    Token GetNextToken();
    // Puts a token made here into the window at position i, keeping the text cache in step.
    void InsertWindowToken(unsigned long i, Token t);
    void RetypeWindowToken(unsigned long i, TokenTypeID type);
    TokenTypeID TypeAt(unsigned long i) { return EnsureSentenceTokens(i) ? TokenType(fWindow[i]) : TokenTypeID(kBad); }
    bool HasDigit(unsigned long i);
    unsigned long TextLength(unsigned long i);  // 0 without text

    enum SemicolonState { kIdle = 0, kPending = 1, kLong = 2 };

    std::deque<Token> fOutput;
    std::vector<Token> fWindow;
    // The last FollowingWord scan: from every position in [fFollowFrom, fFollowStop) the next
    // word is the same (fFollowFound at fFollowStop) or there is none. Each change of the
    // window forgets it. It keeps a long run of white space from being scanned once per token.
    unsigned long fFollowFrom = 0, fFollowStop = 0;
    bool fFollowValid = false, fFollowFound = false;
    void ForgetFollowingWord() { fFollowValid = false; }
    ChapterHeadingSet* fChapterHeadings = nullptr;
    MarkupTags* fMarkupTags = nullptr;
    int fSemicolonState = kIdle;
    std::vector<const wchar_t*> fTextCache;
    bool fAtLineStart = true;
    bool fTextIsOneSentence = false;
    EnglishQuoteCloser* fQuoteCloser = nullptr;
    EnglishQuoteCloser fEmbeddedQuoteCloser;
    NewlineLikeTokenDetector* fDetector = nullptr;
    NewlineLikeTokenDetector fEmbeddedDetector;
};
