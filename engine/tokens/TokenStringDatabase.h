// The side tables of a chain, keyed by token serial: token texts, compound tokens, the tokens
// of each sentence, dictionary sources of translated tokens, and part-of-speech brackets.
#pragma once

#include "engine/tokens/Token.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Character storage for token texts: texts get stable addresses for the whole chain run
// without one heap allocation each.
class TSDBBlockList {
public:
    static constexpr unsigned long kBlockChars = 16384;

    TSDBBlockList() = default;
    TSDBBlockList(const TSDBBlockList&) = delete;
    TSDBBlockList& operator=(const TSDBBlockList&) = delete;

    wchar_t* GetPointer(unsigned long n);

    struct TSDBFreeMem {
        wchar_t* fPtr;
        unsigned long fCount;
    };
    const std::vector<TSDBFreeMem>& FreeRuns() const { return fFree; }
    std::size_t BlockCount() const { return fBlocks.size(); }

private:
    std::vector<std::unique_ptr<wchar_t[]>> fBlocks;
    std::vector<TSDBFreeMem> fFree;
};

class TokenStringDatabase {
public:
    void Insert(Token t, const wchar_t* text, unsigned long length);
    bool Find(Token t, const wchar_t** text) const;
    bool FindLength(Token t, unsigned long* length) const;
    bool FindMatching(Token t, const wchar_t* text, bool* matches) const;
    void Erase(uint32_t serial) {
        if (serial < fTexts.size()) fTexts[serial] = nullptr;
    }

    // Convenience: the text, or an empty string when the token has none.
    std::wstring Text(Token t) const;
    const TSDBBlockList& Pool() const { return fPool; }

private:
    // Serials are dense within a chain run, so the texts are indexed by serial directly.
    std::vector<const wchar_t*> fTexts;
    TSDBBlockList fPool;
};

using TokenList = std::vector<Token>;

class CompoundTokenDatabase {
public:
    virtual ~CompoundTokenDatabase() = default;
    virtual void Add(Token t, const TokenList& tokens);
    virtual void AppendToTokenList(Token key, Token t);
    bool Find(Token t, TokenList* tokens) const;
    void Erase(Token t) { fMap.erase(TokenSerial(t)); }
    bool Contains(Token t) const { return fMap.count(TokenSerial(t)) != 0; }

protected:
    std::map<uint32_t, TokenList> fMap;
};

// The tokens of each sentence, filed under the sentence's EndOfSentence token (listed last).
class SentenceTokensDatabase : public CompoundTokenDatabase {
public:
    void Add(Token t, const TokenList& tokens) override { CompoundTokenDatabase::Add(t, tokens); }
    virtual void AppendToSent(Token end, Token t) { AppendToTokenList(end, t); }
};

struct TokenDictSource {
    uint16_t fDictID = 0;
    uint16_t fJPOSID = 0;
    uint16_t fDictWordLength = 0;
    int32_t fEPOSN = 0;  // for a translation-memory hit, the match score
    uint16_t fExtra = 0;
    TokenList fSourceTokens;
    TokenList fOutputTokens;
};
using TokenDictSourceList = std::vector<TokenDictSource>;

class DictSourceDatabase {
public:
    void Insert(uint32_t serial, const TokenDictSourceList& records) { fMap[serial] = records; }
    void Append(uint32_t serial, const TokenDictSourceList& records);
    bool Find(uint32_t serial, TokenDictSourceList* records) const;
    void Erase(uint32_t serial) { fMap.erase(serial); }

    static bool TokenDictSourceVectorsMatch(const TokenStringDatabase* db, const TokenDictSourceList& a,
                                            const TokenDictSourceList& b);

private:
    std::map<uint32_t, TokenDictSourceList> fMap;
};

struct TokenPOS {
    uint16_t fPOS = 0;
    TokenList fTokens;
};
using TokenPOSList = std::vector<TokenPOS>;

class POSDatabase {
public:
    void Insert(uint32_t serial, const TokenPOSList& records) { fMap[serial] = records; }
    bool Find(uint32_t serial, TokenPOSList* records) const;
    void Erase(uint32_t serial) { fMap.erase(serial); }

private:
    std::map<uint32_t, TokenPOSList> fMap;
};
