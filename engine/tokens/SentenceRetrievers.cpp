/*
 * Filters that pull one token at a time from an upstream producer and do their work when a
 * sentence end passes. The first gathers a sentence's tokens and files them under its end token;
 * the second looks that list up by the same end token and stores records for its bracket pairs.
 * The second therefore finds nothing unless the first has already handled that end in a database
 * they share. The third discards tokens until a sentence end or the end of input.
 */
#include "engine/tokens/SentenceRetrievers.h"

SentenceRetriever::SentenceRetriever(Producer* upstream, TokenCreator* creator, SentenceTokensDatabase* sentences)
    : fSentences(sentences) {
    SetUpstreamProducer(upstream);
    SetTokenCreator(creator);
}

Token SentenceRetriever::Produce() {
    Token t = GetUpstreamProducer()->Produce();
    if (TokenType(t) == kSkippedSent) {
        // Tokens gathered so far belong to the skipped sentence; left here, they would be filed
        // with the next one.
        fCurrent.clear();
        return t;
    }
    fCurrent.push_back(t);
    if (TokenType(t) == kEndOfSentence) {
        // The end token was pushed above, so the filed list includes it as its last element.
        if (fSentences) fSentences->Add(t, fCurrent);
        fCurrent.clear();
    }
    return t;
}

POSRetriever::POSRetriever(Producer* upstream, TokenCreator* creator, const SentenceTokensDatabase* sentences,
                           POSDatabase* pos)
    : fSentences(sentences), fPOS(pos) {
    SetUpstreamProducer(upstream);
    SetTokenCreator(creator);
}

Token POSRetriever::Produce() {
    Token t = GetUpstreamProducer()->Produce();
    if (TokenType(t) == kEndOfSentence) SetPOSSettings(t);
    return t;
}

void POSRetriever::SetPOSSettings(Token end) {
    TokenList tokens;
    if (!fSentences || !fPOS || !fSentences->Find(end, &tokens)) return;
    TokenPOSList records;
    // Both tests are needed: end brackets without a start give true but no records.
    if (TokensToPOSs(&records, tokens) && !records.empty()) fPOS->Insert(TokenSerial(end), records);
}

// A stack of open starts pairs each end with the nearest one, so inner pairs are recorded before
// outer ones. A start that is never closed yields no record.
bool POSRetriever::TokensToPOSs(TokenPOSList* records, const TokenList& tokens) {
    std::vector<std::size_t> open;
    bool sawEnd = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        TokenTypeID type = TokenType(tokens[i]);
        if (POSTokens::IsStartPOSTokenType(type)) {
            open.push_back(i);
            continue;
        }
        if (!POSTokens::IsEndPOSTokenType(type)) continue;
        sawEnd = true;
        // An end bracket without a start encloses nothing: it is passed over.
        if (open.empty()) continue;
        std::size_t s = open.back();
        open.pop_back();
        TokenPOS record;
        record.fPOS = POSTokens::POSTokenTypeToPOSValue(TokenType(tokens[s]));
        // Nested brackets are left out but the tokens inside them stay, so an outer pair also
        // covers the inner words.
        for (std::size_t k = s + 1; k < i; ++k)
            if (!POSTokens::IsPOSTokenType(TokenType(tokens[k]))) record.fTokens.push_back(tokens[k]);
        // Two pairs directly around the same tokens become one record if either is literal: a
        // literal pair inside a noun pair gives one record with both values. Only the previous
        // record is compared.
        if (!records->empty()) {
            TokenPOS& last = records->back();
            if (last.fTokens == record.fTokens &&
                (last.fPOS == POSTokens::kLiteralPOS || record.fPOS == POSTokens::kLiteralPOS)) {
                last.fPOS |= record.fPOS;
                continue;
            }
        }
        records->push_back(std::move(record));
    }
    return sawEnd;
}

SentenceEndScanner::SentenceEndScanner(Producer* upstream, TokenCreator* creator) {
    SetUpstreamProducer(upstream);
    SetTokenCreator(creator);
}

Token SentenceEndScanner::Produce() {
    for (;;) {
        Token t = GetUpstreamProducer()->Produce();
        if (TokenType(t) == kEOF || TokenType(t) == kEndOfSentence) return t;
    }
}
