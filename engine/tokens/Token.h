// Tokens and the pull protocol of the translation chains.
//
// A Token is a 32-bit value: the type in bits 0-7 and the per-chain serial in bits 8-31.
// Everything else known about a token lives in the chain's databases keyed by the serial.
// Stages are wired into a chain and pulled one token at a time from the terminal consumer.
#pragma once

#include "engine/tokens/ModuleInit.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

using Token = uint32_t;
using TokenTypeID = uint8_t;

// A stage's token variable before anything has been produced.
constexpr Token kNoToken = 0xFFFFFF00u;

inline TokenTypeID TokenType(Token t) { return static_cast<TokenTypeID>(t & 0xFF); }
inline uint32_t TokenSerial(Token t) { return t >> 8; }
inline Token MakeToken(uint32_t serial, TokenTypeID type) { return (serial << 8) | type; }

// The fixed token types.
enum : TokenTypeID {
    kBad = 0,
    kEOF = 1,
    kEndOfSentence = 2,
    kSeparator = 3,
    kNewline = 4,
    kSemicolon = 5,
    kDash = 6,
    kNonClosingHyphen = 7,
    kQuestionMark = 8,
    kExclamationMark = 9,
    kOpenQuote = 10,
    kCloseQuote = 11,
    kOpenParen = 12,
    kCloseParen = 13,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kOpenBrace = 16,
    kCloseBrace = 17,
    kPeriod = 18,
    kNumber = 19,
    kBullet = 20,
    kSpace = 21,
    kTab = 22,
    kWord = 23,
    kSingleOpenQuote = 24,
    kSingleCloseQuote = 25,
    kContinueSentence = 26,
    kNumberSequence = 27,
    kPhoneNumber = 28,
    kInternetName = 29,
    kColon = 30,
    kIgnoredEndOfSentence = 31,
    kMinus = 33,
    kPlus = 34,
    kUserCancel = 35,
    kStopTranslating = 36,
    kStartTranslating = 37,
    kNoTranslate = 38,
    kSkippedSent = 39,
    kTokenBreak = 40,
    kStartSelectionRegion = 41,
    kEndSelectionRegion = 42,
    // Part-of-speech brackets: each start is odd, its end the next number.
    kPOSNoun = 43,
    kEndPOSNoun = 44,
    kPOSVerb = 45,
    kEndPOSVerb = 46,
    kPOSAdjective = 47,
    kEndPOSAdjective = 48,
    kPOSAdverb = 49,
    kEndPOSAdverb = 50,
    kPOSAuxiliary = 51,
    kEndPOSAuxiliary = 52,
    kPOSConjunction = 53,
    kEndPOSConjunction = 54,
    kPOSGroup = 55,
    kEndPOSGroup = 56,
    kPOSNounPhrase = 57,
    kEndPOSNounPhrase = 58,
    kPOSVerbPhrase = 59,
    kEndPOSVerbPhrase = 60,
    kPOSPrepPhrase = 61,
    kEndPOSPrepPhrase = 62,
    kPOSLiteral = 63,
    kEndPOSLiteral = 64,
    kPOSAdjPhrase = 65,
    kEndPOSAdjPhrase = 66,
    kPOSAdverbPhrase = 67,
    kEndPOSAdverbPhrase = 68,
};

// Thrown when a chain run would need more serials than a token can carry: tokens would
// otherwise alias each other's texts and side tables.
class TokenSerialOverflow : public std::runtime_error {
public:
    TokenSerialOverflow() : std::runtime_error("text too long: a chain run ran out of token serial numbers") {}
};

// The serial counter of one chain, shared by all its stages.
struct TokenCreator {
    static constexpr uint32_t kMaxSerial = 0xFFFFFF;
    unsigned fCount = 0;

    Token NewToken(TokenTypeID type) {
        if (fCount >= kMaxSerial) throw TokenSerialOverflow();
        return MakeToken(++fCount, type);
    }
    // Serials still to be had.
    uint32_t SerialsLeft() const { return fCount >= kMaxSerial ? 0 : kMaxSerial - fCount; }
};

// Process-wide names of the token types.
class TokenTypeRegistry {
public:
    static TokenTypeID Register(const char* name, TokenTypeID id);
    static TokenTypeID NameToTokenTypeID(const std::string& name);
    static bool GetName(TokenTypeID id, std::string* name);
    static TokenTypeID UniqueID();
    static TokenTypeRegistry* Get();
    static void AssureSingletonConstructed();
    static void Kill();

private:
    std::map<TokenTypeID, std::string> fIdToName;
    std::map<std::string, TokenTypeID> fNameToId;
    static TokenTypeRegistry* sSingleton;
};

class Token_ModuleInit {
public:
    Token_ModuleInit();
    ~Token_ModuleInit();
    Token_ModuleInit(const Token_ModuleInit&) = delete;
    Token_ModuleInit& operator=(const Token_ModuleInit&) = delete;
    static int sCount;
};

class TokenStringDatabase;

// Classifies tokens of the English types 2 to 42.
class EnglishTokens {
public:
    static bool IsTextToken(TokenTypeID type);
    static bool IsPunctuation(Token t, const TokenStringDatabase* db);
    static bool IsUCDateWord(const std::string& s);
    static bool AllUpper(const std::string& s);
    static bool IsAlnum(const std::string& s);
};

// The part-of-speech bracket types 43 to 68 and their values.
class POSTokens {
public:
    static constexpr uint16_t kLiteralPOS = 0x8000;
    static uint16_t POSTokenTypeToPOSValue(TokenTypeID type);
    static bool IsPOSTokenType(TokenTypeID type) { return type >= 43 && type <= 68; }
    static bool IsStartPOSTokenType(TokenTypeID type) { return IsPOSTokenType(type) && (type & 1); }
    static bool IsEndPOSTokenType(TokenTypeID type) { return IsPOSTokenType(type) && !(type & 1); }
    static bool MatchingPOSTypes(TokenTypeID start, TokenTypeID end) {
        return IsStartPOSTokenType(start) && end == start + 1;
    }
};

static Token_ModuleInit sToken_ModuleInit;

// The pull protocol. A Producer hands out one token per Produce; a Consumer pulls from its
// upstream Producer; a Filter is both.
class Producer {
public:
    virtual ~Producer() = default;
    virtual TokenCreator* SetTokenCreator(TokenCreator* creator) { return fTokenCreator = creator; }
    virtual TokenStringDatabase* SetTokenStringDatabase(TokenStringDatabase* db) { return fTokenStringDatabase = db; }
    virtual Token Produce() = 0;
    // For a stage that reads the text: up to max of the characters next in line at once, each
    // standing for the one-character Word token Produce would have made (its serial is used;
    // its text is not kept, as only the reader sees it). 0 when what comes next is anything
    // else, which Produce then hands out.
    virtual std::size_t ProduceCharacters(wchar_t* buffer, std::size_t max) {
        (void)buffer;
        (void)max;
        return 0;
    }

protected:
    TokenCreator* fTokenCreator = nullptr;
    TokenStringDatabase* fTokenStringDatabase = nullptr;
};

class Consumer {
public:
    virtual ~Consumer() = default;
    virtual Producer* GetUpstreamProducer() { return fUpstream; }
    virtual Producer* SetUpstreamProducer(Producer* upstream) { return fUpstream = upstream; }

protected:
    Producer* fUpstream = nullptr;
};

class Filter : public Consumer, public Producer {};
