#include "engine/driver/PendingAnalysis.h"

#include "engine/parser/ChartParser.h"

#include <algorithm>

std::uint16_t Parser::CParse() { return 61; }

PARSED_NODE* ParseTreeCreator::ExtractForTrans() { return nullptr; }

void CCommitChoices(Sentence*) {}

void TopToExtent(ALLP_TOP*, EXTENT* extent, const Sentence&) { *extent = EXTENT{}; }

bool RemoveTempCats(PARSED_NODE*) { return true; }
bool InsertVirtCats(PARSED_NODE*) { return true; }
bool ReconstructTraces(PARSED_NODE*, bool) { return true; }
bool UseGenericCCodes(PARSED_NODE*, Sentence*) { return true; }
bool UseJapaneseCCodes(PARSED_NODE*, Sentence*) { return true; }
bool PerformJSynthesis(PARSED_NODE*, PolitenessLevelUserOption, TranslationOfYouUserOption, AuxiliaryVerbsUserOption_J,
                       bool) {
    return true;
}
void QuickSynthesis(PARSED_NODE*, bool) {}
void AnalyzeCodes(PARSED_NODE*, PolitenessLevelUserOption, TranslationOfYouUserOption, AuxiliaryVerbsUserOption_J, bool,
                  bool) {}
std::string ExtractTranslation(PARSED_NODE*, const CapSequenceUserOption&, const std::vector<PreparsedWord>&,
                               const ShowArticlesUserOption&, const AuxiliaryVerbsUserOption_J&) {
    return {};
}
std::vector<DICT_SOURCE> CreateDictSourceList(PARSED_NODE*, Sentence*) { return {}; }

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
    if (std::all_of(tokens.begin(), tokens.end(), [this](Token t) {
            return !EnglishTokens::IsTextToken(TokenType(t)) || IsWhiteToken(t);
        })) {
        fQueue.push_back(fTokenCreator->NewToken(kEOF));
        return;
    }
    SetDictionarySources(tokens.back(), {});
    ProduceTokens(tokens);
}
