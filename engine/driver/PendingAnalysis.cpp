/*
 * The alternative-word functions give out nothing: no set, no callback call, no inflected text.
 * The translator reads one sentence in EnsureQueueNotEmpty and passes it to ProduceTokens, and
 * fDone turns each later call that finds the queue empty into an end token.
 */
#include "engine/driver/PendingAnalysis.h"

#include "engine/parser/ChartParser.h"

#include <algorithm>

AW_SET* GetTranslations(std::string, const std::string&, const DICT_SOURCE&, BasicTranslationOptions*,
                        AltWordCallbackType) {
    return nullptr;
}
void FreeTranslations(AW_SET*) {}
void CInflectAltword(char** out, DICT_SOURCE*, const char*, const DICT_SOURCE*, const AW_SET*,
                     CanBeNull<POSAndParaphrase>) {
    *out = nullptr;
}
void IncStatistics(const AW_SET&, CanBeNull<POSAndParaphrase>) {}

// Without alternatives to offer, the first sentence comes back once as it came, then the end.
bool EtoJAltTranslator::HandleSpecialToken(Token t, std::uint32_t) {
    return TokenType(t) == kStartSelectionRegion || TokenType(t) == kEndSelectionRegion;
}

void EtoJAltTranslator::EnsureQueueNotEmpty() {
    if (!fQueue.empty()) return;
    if (fDone) {
        fQueue.push_back(fTokenCreator->NewToken(kEOF));
        return;
    }
    fDone = true;
    TokenList tokens;
    bool translatable = false, quick = false;
    ConsumeSentenceTokens(&tokens, &translatable, &quick);
    // all_of is also true for an empty list, so tokens.back() below is reached only when there is
    // at least one token.
    if (std::all_of(tokens.begin(), tokens.end(), [this](Token t) {
            return !EnglishTokens::IsTextToken(TokenType(t)) || IsWhiteToken(t);
        })) {
        fQueue.push_back(fTokenCreator->NewToken(kEOF));
        return;
    }
    SetDictionarySources(tokens.back(), {});
    ProduceTokens(tokens);
}
