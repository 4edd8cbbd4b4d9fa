#include "engine/tokens/Token.h"

#include "engine/tokens/TokenStringDatabase.h"

#include <cwchar>

TokenTypeRegistry* TokenTypeRegistry::sSingleton = nullptr;
int Token_ModuleInit::sCount = 0;
int EnglishTokens::sCount = 0;
int POSTokens::sCount = 0;

TokenTypeID TokenTypeRegistry::Register(const char* name, TokenTypeID id) {
    AssureSingletonConstructed();
    if (TokenTypeID known = NameToTokenTypeID(name)) return known;
    if (id == 0) id = UniqueID();
    sSingleton->fIdToName.emplace(id, name);
    sSingleton->fNameToId.emplace(name, id);
    return id;
}

TokenTypeID TokenTypeRegistry::NameToTokenTypeID(const std::string& name) {
    if (!sSingleton) return 0;
    auto it = sSingleton->fNameToId.find(name);
    return it == sSingleton->fNameToId.end() ? 0 : it->second;
}

bool TokenTypeRegistry::GetName(TokenTypeID id, std::string* name) {
    if (!sSingleton) return false;
    auto it = sSingleton->fIdToName.find(id);
    if (it == sSingleton->fIdToName.end()) return false;
    *name = it->second;
    return true;
}

TokenTypeID TokenTypeRegistry::UniqueID() {
    unsigned id = 0;
    if (sSingleton)
        for (const auto& [used, name] : sSingleton->fIdToName) {
            if (used != id) break;
            ++id;
        }
    return static_cast<TokenTypeID>(id);
}

TokenTypeRegistry* TokenTypeRegistry::Get() { return sSingleton; }

void TokenTypeRegistry::AssureSingletonConstructed() {
    if (sSingleton) return;
    sSingleton = new TokenTypeRegistry;
    sSingleton->fIdToName.emplace(0, "Bad");
    sSingleton->fNameToId.emplace("Bad", 0);
    sSingleton->fIdToName.emplace(1, "EOF");
    sSingleton->fNameToId.emplace("EOF", 1);
}

void TokenTypeRegistry::Kill() {
    delete sSingleton;
    sSingleton = nullptr;
}

Token_ModuleInit::Token_ModuleInit() {
    if (sCount++ == 0) TokenTypeRegistry::AssureSingletonConstructed();
}

Token_ModuleInit::~Token_ModuleInit() {
    if (--sCount == 0) TokenTypeRegistry::Kill();
}

namespace {

const char* const kEnglishTypeNames[] = {
    "EndOfSentence", "Separator", "Newline", "Semicolon", "Dash", "NonClosingHyphen", "QuestionMark",
    "ExclamationMark", "OpenQuote", "CloseQuote", "OpenParen", "CloseParen", "OpenBracket", "CloseBracket",
    "OpenBrace", "CloseBrace", "Period", "Number", "Bullet", "Space", "Tab", "Word", "SingleOpenQuote",
    "SingleCloseQuote", "ContinueSentence", "NumberSequence", "PhoneNumber", "InternetName", "Colon",
    "IgnoredEndOfSentence", nullptr /* 32 is not assigned */, "Minus", "Plus", "UserCancel", "StopTranslating",
    "StartTranslating", "NoTranslate", "SkippedSent", "TokenBreak", "StartSelectionRegion", "EndSelectionRegion",
};

struct POSPair {
    const char* start;
    const char* end;
    uint16_t value;
};
const POSPair kPOSPairs[] = {
    {"POSNoun", "EndPOSNoun", 1},
    {"POSVerb", "EndPOSVerb", 2},
    {"POSAdjective", "EndPOSAdjective", 3},
    {"POSAdverb", "EndPOSAdverb", 4},
    {"POSAuxiliary", "EndPOSAuxiliary", 5},
    {"POSConjunction", "EndPOSConjunction", 6},
    {"POSGroup", "EndPOSGroup", 0x81},
    {"POSNounPhrase", "EndPOSNounPhrase", 0x41},
    {"POSVerbPhrase", "EndPOSVerbPhrase", 0x42},
    {"POSPrepPhrase", "EndPOSPrepPhrase", 0x43},
    {"POSLiteral", "EndPOSLiteral", 0x8000},
    {"POSAdjPhrase", "EndPOSAdjPhrase", 0x44},
    {"POSAdverbPhrase", "EndPOSAdverbPhrase", 0x45},
};

}  // namespace

EnglishTokens::EnglishTokens() {
    if (sCount++ != 0) return;
    TokenTypeID id = 2;
    for (const char* name : kEnglishTypeNames) {
        if (name) TokenTypeRegistry::Register(name, id);
        ++id;
    }
}

EnglishTokens::~EnglishTokens() { --sCount; }

bool EnglishTokens::IsTextToken(TokenTypeID type) {
    return (type >= 3 && type <= 25) || (type >= 27 && type <= 30) || (type >= 32 && type <= 34);
}

bool EnglishTokens::IsPunctuation(Token t, const TokenStringDatabase* db) {
    TokenTypeID type = TokenType(t);
    if ((type >= 5 && type <= 18) || type == 20 || type == 24 || type == 25 || type == 30) return true;
    if (type != kWord || !db) return false;
    const wchar_t* text = nullptr;
    return db->Find(t, &text) && std::wcscmp(text, L",") == 0;
}

bool EnglishTokens::IsUCDateWord(const std::string& s) {
    static const char* const kNames[] = {"Sunday",   "Monday",   "Tuesday", "Wednesday", "Thursday",
                                         "Friday",   "Saturday", "January", "February",  "March",
                                         "April",    "May",      "June",    "July",      "August",
                                         "September", "October", "November", "December"};
    for (const char* name : kNames)
        if (s == name) return true;
    return false;
}

bool EnglishTokens::AllUpper(const std::string& s) {
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

bool EnglishTokens::IsAlnum(const std::string& s) {
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

POSTokens::POSTokens() {
    if (sCount++ != 0) return;
    TokenTypeID id = 43;
    for (const auto& pair : kPOSPairs) {
        TokenTypeRegistry::Register(pair.start, id++);
        TokenTypeRegistry::Register(pair.end, id++);
    }
}

POSTokens::~POSTokens() { --sCount; }

uint16_t POSTokens::POSTokenTypeToPOSValue(TokenTypeID type) {
    if (!IsPOSTokenType(type)) return 0x82;
    return kPOSPairs[(type - 43) / 2].value;
}
