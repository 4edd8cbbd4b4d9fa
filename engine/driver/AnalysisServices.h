// The analysis services the translator calls, from their own headers: graph parsing, tree
// extraction, transfer, synthesis, text extraction, dictionary sources, alternative words and
// the alternative translator.
#pragma once

#include "engine/driver/EtoJAltTranslator.h"
#include "engine/driver/EtoJTranslator.h"
#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/GraphWalker.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/ParsedNode.h"
#include "engine/parser/sentence.h"
#include "engine/transfer/AltWordInflection.h"
#include "engine/transfer/AltWordLearning.h"
#include "engine/transfer/AlternativeWords.h"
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
