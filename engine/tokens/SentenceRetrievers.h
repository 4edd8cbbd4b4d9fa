// Small stages behind the sentence-end stages: filing each sentence's tokens, turning the
// user's part-of-speech brackets into records, and passing on only sentence ends.
#pragma once

#include "engine/tokens/TokenStringDatabase.h"

#include <vector>

class SentenceRetriever : public Filter {
public:
    SentenceRetriever(Producer* upstream = nullptr, TokenCreator* creator = nullptr,
                      SentenceTokensDatabase* sentences = nullptr);
    Token Produce() override;
    void SetSentenceTokensDatabase(SentenceTokensDatabase* db) { fSentences = db; }

private:
    SentenceTokensDatabase* fSentences;
    TokenList fCurrent;
};

class POSRetriever : public Filter {
public:
    POSRetriever(Producer* upstream = nullptr, TokenCreator* creator = nullptr,
                 const SentenceTokensDatabase* sentences = nullptr, POSDatabase* pos = nullptr);
    Token Produce() override;
    void SetDatabases(const SentenceTokensDatabase* sentences, POSDatabase* pos) {
        fSentences = sentences;
        fPOS = pos;
    }
    void SetPOSSettings(Token end);
    // Records of the bracket pairs among the tokens; true when any end bracket was seen.
    static bool TokensToPOSs(TokenPOSList* records, const TokenList& tokens);

private:
    const SentenceTokensDatabase* fSentences;
    POSDatabase* fPOS;
};

class SentenceEndScanner : public Filter {
public:
    SentenceEndScanner(Producer* upstream = nullptr, TokenCreator* creator = nullptr);
    Token Produce() override;
};
