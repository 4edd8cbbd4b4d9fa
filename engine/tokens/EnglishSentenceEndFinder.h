// The chain stage that cuts the token stream into sentences: it puts an EndOfSentence token
// behind every sentence.
//
// This form decides by punctuation and layout alone: a ".", "?" or "!" (with any closing
// quotes and brackets after it) followed by a blank, a line end or the end of the text, and a
// blank line, end a sentence; so does the end of the text after anything but blanks. The
// dictionary tests (abbreviations, titles, outline items, idioms) build on this.
#pragma once

#include "engine/tokens/TokenStringDatabase.h"

#include <cstdint>
#include <deque>
#include <set>

class EnglishSentenceEndFinder : public Filter {
public:
    Token Produce() override;
    // Where the chain wants the serials of chapter-heading periods recorded.
    void SetChapterHeadingSet(std::set<std::uint32_t>* set) { fChapterHeadings = set; }

private:
    Token Next();
    void Emit(Token t) { fOut.push_back(t); }

    std::deque<Token> fOut;
    std::deque<Token> fLookahead;
    std::set<std::uint32_t>* fChapterHeadings = nullptr;
    bool fContent = false;    // something but blanks since the last sentence end
    bool fAfterEnd = false;   // the last content token was end punctuation
    int fNewlines = 0;        // line ends since the last content token
};
