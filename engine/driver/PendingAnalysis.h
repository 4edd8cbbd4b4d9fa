// The analysis services the translator calls: graph parsing, tree extraction, transfer,
// synthesis, text extraction and dictionary sources from their own headers; alternative words
// and the alternative translator declared here with neutral definitions beside this header
// (empty sets, the source sentence once) until their own implementations replace them.
#pragma once

#include "engine/driver/EtoJTranslator.h"
#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/ParsedNode.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/GraphWalker.h"
#include "engine/parser/ParseTreeCreator.h"
#include "engine/tokens/sentence.h"
#include "engine/transfer/AnalysisCodes.h"
#include "engine/transfer/AnalysisCodesOptions.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/GenerationOptions.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/JapaneseSynthesis.h"
#include "engine/transfer/StructureConversion.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct BasicTranslationOptions;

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
