// The first stage of every translation chain: turns the source's one-character Word tokens
// into the engine's English tokens (words, numbers, punctuation, blanks, line ends, number
// sequences, phone numbers, internet names, markers). Tokens without scannable text come out
// at the place in the text where they arrived.
#pragma once

#include "engine/tokens/QKEJFlexLexer.h"
#include "engine/tokens/TokenStringDatabase.h"

#include <deque>
#include <string>
#include <utility>

class LexTokenizer : public Filter, public QKEJFlexLexer {
public:
    LexTokenizer(Producer* upstream = nullptr, TokenCreator* creator = nullptr, TokenStringDatabase* strings = nullptr,
                 CompoundTokenDatabase* compounds = nullptr);

    Token Produce() override;
    virtual void CreateToken(Token* token, const wchar_t** text, unsigned long* length);
    virtual Token ConsumeToken();
    virtual void SaveNonLexToken(Token token, unsigned long position);
    virtual void SaveSubstToken(Token token, unsigned long position);
    int LexerInput(wchar_t* buffer, int max) override;
    int LexerInputUpTo(wchar_t* buffer, int max, int wanted) override;

private:
    bool MoveSavedNonLexTokens();
    void Substitute(Token token);

    CompoundTokenDatabase* fCompounds;
    std::deque<Token> fQueue;
    unsigned long fDelivered = 0;
    unsigned long fTokenized = 0;
    Token fPeeked = kNoToken;
    bool fHavePeeked = false;
    std::wstring fPending;
    std::deque<std::pair<unsigned long, Token>> fNonLex;
    std::deque<std::pair<unsigned long, Token>> fSubst;
};
