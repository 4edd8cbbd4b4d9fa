// The analysis services the translator calls that stand elsewhere: graph parsing, tree
// extraction, transfer, synthesis, text extraction, dictionary sources, alternative words and
// the alternative translator. Each is declared here as it is called; the definitions beside
// this header are neutral (no parse is found, lists are empty, sets are null), so a sentence
// passes through untranslated until the real services are linked in their place.
#pragma once

#include "engine/driver/EtoJTranslator.h"
#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/ParsedNode.h"
#include "engine/tokens/sentence.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct BasicTranslationOptions;

// ---- parser ----------------------------------------------------------------------------

class ParseTreeCreator {
public:
    explicit ParseTreeCreator(Sentence* sentence) : fSentence(sentence) {}
    PARSED_NODE* ExtractForTrans();

private:
    Sentence* fSentence;
};

void CCommitChoices(Sentence* sentence);
void TopToExtent(ALLP_TOP* top, EXTENT* extent, const Sentence& sentence);

// ---- transfer and synthesis ------------------------------------------------------------

struct TranslationOfYouUserOption {
    std::int32_t value = 0;
};
struct CapSequenceUserOption {
    std::int32_t value = 13;
};
struct ShowArticlesUserOption {
    std::uint8_t value = 0;
};
struct AuxiliaryVerbsUserOption_J {
    std::array<std::int32_t, 33> fields{};
};

// One translated word: its span in the Japanese and in the English, and where it came from.
struct DICT_SOURCE {
    std::uint16_t targetStart = 0;
    std::uint16_t targetLength = 0;
    std::uint16_t sourceStart = 0;
    std::uint16_t sourceLength = 0;
    std::uint16_t dictionaryId = 0;
    std::uint16_t jposAndMarks = 0;
    std::uint16_t japaneseDictLength = 0;
    std::uint32_t englishPos = 0;
    std::uint16_t sourceKind = 0;
};

bool RemoveTempCats(PARSED_NODE* root);
bool InsertVirtCats(PARSED_NODE* root);
bool ReconstructTraces(PARSED_NODE* root, bool flag);
bool UseGenericCCodes(PARSED_NODE* root, Sentence* sentence);
bool UseJapaneseCCodes(PARSED_NODE* root, Sentence* sentence);
bool PerformJSynthesis(PARSED_NODE* root, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you,
                       AuxiliaryVerbsUserOption_J auxiliaries, bool barMark);
void QuickSynthesis(PARSED_NODE* root, bool barMark);
void AnalyzeCodes(PARSED_NODE* root, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you,
                  AuxiliaryVerbsUserOption_J auxiliaries, bool barMark, bool singleNode);
std::string ExtractTranslation(PARSED_NODE* root, const CapSequenceUserOption& capSequence,
                               const std::vector<PreparsedWord>& words, const ShowArticlesUserOption& showArticles,
                               const AuxiliaryVerbsUserOption_J& auxiliaries);
std::vector<DICT_SOURCE> CreateDictSourceList(PARSED_NODE* root, Sentence* sentence);

// ---- alternative words -----------------------------------------------------------------

struct AW_SET;
struct UDPOS {
    std::int32_t grossPOS = 0;
    std::int32_t form = 0;
    std::int32_t verbSubtype = 0;
    std::int32_t prepositionType = 0;
    std::int32_t adjSubtype = 0;
};
using AlwaysUseFlag = std::int32_t;
using ParaphraseEnabledState = std::int32_t;
using AltWordCallbackType = void (*)(std::uint16_t id, bool userDictionary, const std::string& translation,
                                     const std::string& wordWithParticles, JPOSID jposID, UDPOS udpos,
                                     AlwaysUseFlag alwaysUse, ParaphraseEnabledState enabledState,
                                     float learningValue, CanBeNull<POSAndParaphrase> choice);

AW_SET* GetTranslations(std::string word, const std::string& japanese, const DICT_SOURCE& source,
                        BasicTranslationOptions* options, AltWordCallbackType callback);
void FreeTranslations(AW_SET* set);
void CInflectAltword(char** out, DICT_SOURCE* outSource, const char* japanese, const DICT_SOURCE* source,
                     const AW_SET* set, CanBeNull<POSAndParaphrase> choice);
void IncStatistics(const AW_SET& set, CanBeNull<POSAndParaphrase> choice);

// ---- alternative translation -----------------------------------------------------------

class EtoJAltTranslator : public EtoJTranslator {
public:
    void EnsureQueueNotEmpty() override;
    bool HandleSpecialToken(Token t, std::uint32_t offset) override;

private:
    bool fDone = false;
};
