/*
 * Copies the upstream tokens to fOut and slips a kEndOfSentence token in ahead of the blank, line
 * end or EOF that proves a sentence is over. Content tokens set fContent and fAfterEnd, blanks
 * read them, and a sentence end clears both, so blanks after it add no second end token.
 */
#include "engine/tokens/EnglishSentenceEndFinder.h"

namespace {

bool isBlank(TokenTypeID t) { return t == kSpace || t == kTab; }
bool isEndMark(TokenTypeID t) { return t == kPeriod || t == kQuestionMark || t == kExclamationMark; }
bool isCloser(TokenTypeID t) {
    return t == kCloseQuote || t == kSingleCloseQuote || t == kCloseParen || t == kCloseBracket || t == kCloseBrace;
}

}  // namespace

Token EnglishSentenceEndFinder::Next() {
    if (!fLookahead.empty()) {
        Token t = fLookahead.front();
        fLookahead.pop_front();
        return t;
    }
    return GetUpstreamProducer()->Produce();
}

Token EnglishSentenceEndFinder::Produce() {
    while (fOut.empty()) {
        Token t = Next();
        TokenTypeID type = TokenType(t);
        auto endSentence = [&] {
            Emit(fTokenCreator->NewToken(kEndOfSentence));
            fContent = fAfterEnd = false;
        };
        if (type == kEOF) {
            if (fContent) endSentence();
            Emit(t);
            break;
        }
        if (type == kEndOfSentence) {
            fContent = fAfterEnd = false;
            fNewlines = 0;
            Emit(t);
            continue;
        }
        if (type == kNewline || isBlank(type)) {
            // The "." in "3.5" ends nothing, because the 5 clears fAfterEnd before a blank comes.
            if (fContent && fAfterEnd) endSentence();
            // Spaces do not reset the count: in "Title", newline, space, newline, the second
            // newline gets the end token in front of it.
            if (type == kNewline && ++fNewlines >= 2 && fContent) endSentence();
            Emit(t);
            continue;
        }
        if (!EnglishTokens::IsTextToken(type) && !POSTokens::IsPOSTokenType(type)) {
            Emit(t);  // markers travel with the sentence they are in
            continue;
        }
        fNewlines = 0;
        if (isEndMark(type)) {
            fAfterEnd = true;
        } else if (!(fAfterEnd && isCloser(type))) {
            fAfterEnd = false;
        }
        fContent = true;
        Emit(t);
    }
    Token t = fOut.front();
    fOut.pop_front();
    return t;
}
