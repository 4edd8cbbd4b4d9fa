/*
 * Maps token type names to numbers and back, and sorts types into groups such as text, punctuation
 * and part-of-speech brackets. Names are looked up first in a constant table, then in the two maps
 * of one shared registry object that holds types added at run time. Lookups work without that
 * object, while registering creates it on demand. The maps have no lock, so a registration must
 * not overlap other registry calls. The classifiers depend on the numeric order of the types, and
 * only the punctuation test reads a chain's texts.
 */
#include "engine/tokens/Token.h"

#include "engine/tokens/TokenStringDatabase.h"

#include <cwchar>

TokenTypeRegistry* TokenTypeRegistry::sSingleton = nullptr;
int Token_ModuleInit::sCount = 0;

namespace {

// The types every chain knows, by number: 0 and 1, the English types 2 to 42 (32 is not
// assigned) and the part-of-speech brackets 43 to 68, each start before its end. A constant
// table without pointers: nothing of it is built or relocated when the program starts.
constexpr int kBuiltInTypes = 69;
// A row's position is its type number, so the empty row 32 must stay to keep the later rows
// aligned.
constexpr char kBuiltInNames[kBuiltInTypes][24] = {
    "Bad", "EOF",
    "EndOfSentence", "Separator", "Newline", "Semicolon", "Dash", "NonClosingHyphen", "QuestionMark",
    "ExclamationMark", "OpenQuote", "CloseQuote", "OpenParen", "CloseParen", "OpenBracket", "CloseBracket",
    "OpenBrace", "CloseBrace", "Period", "Number", "Bullet", "Space", "Tab", "Word", "SingleOpenQuote",
    "SingleCloseQuote", "ContinueSentence", "NumberSequence", "PhoneNumber", "InternetName", "Colon",
    "IgnoredEndOfSentence", "" /* 32 is not assigned */, "Minus", "Plus", "UserCancel", "StopTranslating",
    "StartTranslating", "NoTranslate", "SkippedSent", "TokenBreak", "StartSelectionRegion", "EndSelectionRegion",
    "POSNoun", "EndPOSNoun", "POSVerb", "EndPOSVerb", "POSAdjective", "EndPOSAdjective", "POSAdverb",
    "EndPOSAdverb", "POSAuxiliary", "EndPOSAuxiliary", "POSConjunction", "EndPOSConjunction", "POSGroup",
    "EndPOSGroup", "POSNounPhrase", "EndPOSNounPhrase", "POSVerbPhrase", "EndPOSVerbPhrase", "POSPrepPhrase",
    "EndPOSPrepPhrase", "POSLiteral", "EndPOSLiteral", "POSAdjPhrase", "EndPOSAdjPhrase", "POSAdverbPhrase",
    "EndPOSAdverbPhrase",
};
// Catches a dropped or added row: row 23 must still begin Word, and the last row must not be
// empty.
static_assert(kBuiltInNames[kWord][0] == 'W' && kBuiltInNames[68][0] == 'E');

// The range test comes first so that numbers from 69 up never index the table.
bool builtIn(TokenTypeID id) { return id < kBuiltInTypes && kBuiltInNames[id][0]; }

}  // namespace

// A name already known keeps its number and the id passed in is ignored. An id of 0 asks for a
// free number. Several names may share one number: registering a new name under 23 returns 23, yet
// GetName(23) still answers Word.
TokenTypeID TokenTypeRegistry::Register(const char* name, TokenTypeID id) {
    AssureSingletonConstructed();
    if (TokenTypeID known = NameToTokenTypeID(name)) return known;
    if (id == 0) id = UniqueID();
    // A number keeps the name it was first given.
    if (!builtIn(id)) sSingleton->fIdToName.emplace(id, name);
    sSingleton->fNameToId.emplace(name, id);
    return id;
}

// Returns 0 for an unknown name, which is also the number of Bad, so the result alone cannot tell
// the two apart.
TokenTypeID TokenTypeRegistry::NameToTokenTypeID(const std::string& name) {
    for (int id = 0; id < kBuiltInTypes; ++id)
        if (builtIn(static_cast<TokenTypeID>(id)) && name == kBuiltInNames[id]) return static_cast<TokenTypeID>(id);
    if (!sSingleton) return 0;
    auto it = sSingleton->fNameToId.find(name);
    return it == sSingleton->fNameToId.end() ? 0 : it->second;
}

// On failure the caller's string is left unchanged.
bool TokenTypeRegistry::GetName(TokenTypeID id, std::string* name) {
    if (builtIn(id)) {
        *name = kBuiltInNames[id];
        return true;
    }
    if (!sSingleton) return false;
    auto it = sSingleton->fIdToName.find(id);
    if (it == sSingleton->fIdToName.end()) return false;
    *name = it->second;
    return true;
}

// Finds the lowest number with no name, starting with 32 and then going on from 69. The number is
// not reserved: until Register files a name under it, a second call returns the same one.
TokenTypeID TokenTypeRegistry::UniqueID() {
    unsigned id = 0;
    while (id < 256 && (builtIn(static_cast<TokenTypeID>(id)) || (sSingleton && sSingleton->fIdToName.count(id)))) ++id;
    return static_cast<TokenTypeID>(id);
}

TokenTypeRegistry* TokenTypeRegistry::Get() { return sSingleton; }

void TokenTypeRegistry::AssureSingletonConstructed() {
    if (!sSingleton) sSingleton = new TokenTypeRegistry;
}

// Clearing the pointer lets later lookups fall back to the built-in table and lets a later
// registration build a new registry.
void TokenTypeRegistry::Kill() {
    delete sSingleton;
    sSingleton = nullptr;
}

// The header defines a static one of these in each source file that includes it. The first
// constructed builds the registry and the last destroyed deletes it, so it exists before the later
// statics of such a file are initialised.
Token_ModuleInit::Token_ModuleInit() {
    if (sCount++ == 0) TokenTypeRegistry::AssureSingletonConstructed();
}

Token_ModuleInit::~Token_ModuleInit() {
    if (--sCount == 0) TokenTypeRegistry::Kill();
}

namespace {

// One value per start and end pair, in type order from 43; the entry for types 63 and 64 is
// kLiteralPOS.
constexpr std::uint16_t kPOSValues[] = {1, 2, 3, 4, 5, 6, 0x81, 0x41, 0x42, 0x43, 0x8000, 0x44, 0x45};

}  // namespace

// Within 3 to 34 only 26 and 31, the continued and ignored sentence ends, are refused.
bool EnglishTokens::IsTextToken(TokenTypeID type) {
    return (type >= 3 && type <= 25) || (type >= 27 && type <= 30) || (type >= 32 && type <= 34);
}

// A comma has no type of its own and arrives as a Word, so it is recognised by its text; with a
// null db it does not count as punctuation.
bool EnglishTokens::IsPunctuation(Token t, const TokenStringDatabase* db) {
    TokenTypeID type = TokenType(t);
    if ((type >= 5 && type <= 18) || type == 20 || type == 24 || type == 25 || type == 30) return true;
    if (type != kWord || !db) return false;
    const wchar_t* text = nullptr;
    return db->Find(t, &text) && std::wcscmp(text, L",") == 0;
}

// The match is exact, including case: May is accepted, MAY and may are not.
bool EnglishTokens::IsUCDateWord(const std::string& s) {
    static const char* const kNames[] = {"Sunday",   "Monday",   "Tuesday", "Wednesday", "Thursday",
                                         "Friday",   "Saturday", "January", "February",  "March",
                                         "April",    "May",      "June",    "July",      "August",
                                         "September", "October", "November", "December"};
    for (const char* name : kNames)
        if (s == name) return true;
    return false;
}

// An empty string passes, here and in IsAlnum, so callers that need at least one letter must check
// for that themselves.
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

// Integer division gives a start and its end the same entry: 45 and 46 both yield index 1, value
// 2. Types outside 43 to 68 get 0x82, which is not in the table.
uint16_t POSTokens::POSTokenTypeToPOSValue(TokenTypeID type) {
    if (!IsPOSTokenType(type)) return 0x82;
    return kPOSValues[(type - 43) / 2];
}
