// Settles what the tokenizer cannot tell from one character: opening or closing quotation
// mark, apostrophe or single quote, hyphen or dash or minus, plus sign or word character,
// bullet or word, and a period that starts a word (".txt"). Each token is decided when it is
// pulled, looking one token back and one ahead; when the sentence ender has found the end of a
// sentence, the quotes inside it are paired and decisions the pairing contradicts are mended.
#pragma once

#include "engine/tokens/TokenStringDatabase.h"

#include <cwctype>
#include <deque>
#include <vector>

class MarkupTags;

// What the sentence-end filters ask of a token and a character: white space (a newline, space
// or tab token), and a letter or digit.
inline bool IsWhiteType(TokenTypeID type) { return type == kNewline || type == kSpace || type == kTab; }
inline bool IsLetterOrDigit(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }

class EnglishQuoteCloser : public Filter {
public:
    EnglishQuoteCloser(TokenStringDatabase* strings = nullptr, TokenCreator* creator = nullptr,
                       Producer* upstream = nullptr, MarkupTags* tags = nullptr);

    Token Produce() override;
    // Re-derives the open quotes and the white/period state from the tokens the ender has
    // pulled but not yet released.
    virtual void Reset(const std::vector<Token>& window);
    virtual Token CreateApostropheWord(Token quote, Token next);

    // Pairs the quotation marks of window positions 0 to e, the sentence just found.
    void MatchQuotesWithinSentence(std::vector<Token>* window, unsigned long e);

    void SetMarkupTags(MarkupTags* tags) { fTags = tags; }
    MarkupTags* GetMarkupTags() const { return fTags; }

    TokenTypeID GetPendingTokenType() const;
    Token GetPendingToken() const;
    bool ForceSpaceBefore(Token t) const;
    bool ForceSpaceAfter(Token t) const;
    bool FollowedByWhite();
    bool FollowedByPeriod();
    bool IsDoubleQuote(Token t) const;

    static bool IsAllowableContraction(const std::wstring& word);

private:
    void EnsureQueueNotEmpty();
    void ReleaseToken(Token t, bool white, bool period);
    Token Peek();
    Token TakePeeked();
    bool HavePrevious() const { return !fPending.empty(); }
    Token Previous() const { return fPending.empty() ? kNoToken : fPending.front(); }

    void HandleDoubleQuote(Token t);
    void HandleSingleQuote(Token t);
    void HandleDash(Token t);
    void HandlePlus(Token t);
    void HandleBullet(Token t);
    void HandlePeriod(Token t);

    // Token tests on the chain's texts.
    const wchar_t* TextOf(Token t) const;
    bool IsAllWhiteWord(Token t) const;
    bool IsWhiteOrAllWhite(Token t) const;
    bool IsReal(Token t) const;
    bool IsCommaWord(Token t) const;
    bool EndsClause(Token t) const;  // ? ! . or a closing quote or a comma before the mark
    bool IsDoubleKind(Token t) const;

    bool fAfterWhite = true;
    bool fAfterPeriod = false;
    bool fDoubleOpen = false;
    bool fSingleOpen = false;
    std::deque<Token> fOutput;
    // The last released token, held back so the next decision can see it, then any markup
    // tokens released after it.
    std::vector<Token> fPending;
    std::deque<Token> fLookahead;
    MarkupTags* fTags = nullptr;
};
