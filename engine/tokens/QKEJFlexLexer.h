// The scanner under the lexical tokenizer: longest match over the rules of the English
// tokenizer, earliest rule on a tie, with look-ahead that is not taken and rules that apply
// only at the very end of the input. Characters come in through the LexerInput hook.
#pragma once

#include "engine/tokens/Token.h"

#include <cstddef>
#include <memory>
#include <vector>

class QKEJFlexLexer {
public:
    QKEJFlexLexer();
    virtual ~QKEJFlexLexer() = default;

    struct Scanned {
        TokenTypeID type = kEOF;
        const wchar_t* text = nullptr;  // valid until the next Scan
        std::size_t length = 0;         // 0 for EOF
    };
    // The next token of the input; EOF (with no text) once the input is used up.
    Scanned Scan();

    // One match of the rules over a window of characters; exposed for the rule tests.
    struct Match {
        TokenTypeID type = kBad;
        std::size_t taken = 0;  // characters that form the token
        int rule = 0;           // the rule that won
    };
    // `atEnd` says whether the window holds the rest of the input. Answers nothing (type Bad)
    // when the window is too short to decide and more input may come.
    static Match MatchRules(const wchar_t* chars, std::size_t count, bool atEnd);
    // The same, trying every rule or only those the first character admits; the two must agree.
    static Match MatchRulesFrom(const wchar_t* chars, std::size_t count, bool atEnd, bool byFirstCharacter);

protected:
    // Writes up to max characters into buffer; returns how many, 0 at the end of the input.
    virtual int LexerInput(wchar_t* buffer, int max) = 0;
    // The same, told how many characters the scanner still wants for this read; it may write
    // fewer than it would otherwise (never more than max).
    virtual int LexerInputUpTo(wchar_t* buffer, int max, int wanted) {
        (void)wanted;
        return LexerInput(buffer, max);
    }

    void ResetScanner();

private:
    bool Fill(std::size_t atLeast);

    std::vector<wchar_t> fBuffer;
    std::unique_ptr<wchar_t[]> fChunk;  // left unset: what is read is written over it
    std::size_t fStart = 0;
    bool fInputEnded = false;
    std::vector<wchar_t> fText;
};
