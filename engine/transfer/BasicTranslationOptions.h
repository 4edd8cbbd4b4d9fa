// The option values every translation chain is built from. The transfer reads the dictionaries
// and the digit width of its alternatives from them; the engine facade keeps the one record of
// the process (engine/driver/TranslationOptions.h).
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/lookup/TBEDictionary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class SpanLookupCache;

// Internal option values: the facade's setters turn the callers' menu numbers into these.
struct BasicTranslationOptions {
    std::vector<Dictionary_EX> dictionaries;        // in the order added
    std::vector<TBE_Archive> translationMemories;
    std::int32_t speed = 50;                        // 0..100
    bool userDictPreferred = false;
    bool translationPOS = false;
    bool theOption = false;
    bool dialogOption = false;
    std::array<std::uint8_t, 2> dialogBytes{};      // passed on unchanged
    std::int32_t style = 1;                         // politeness 0..2
    std::array<std::uint8_t, 112> optionBlock{};    // passed on unchanged
    std::int32_t document = 1;
    std::int32_t proper = 1;                        // 0..2
    std::int32_t strength = 1;                      // learning strength 0..2
    std::int32_t they = 0;                          // 0..3
    std::int32_t numeric = 2;                       // digit width 0..2
    std::int32_t you = 0;                           // 0 or 1
    std::uint8_t youByte = 0;                       // passed on unchanged
    bool useFuzzy = true;
    bool anyPoliteness = true;
    std::int16_t fuzziness = 60;                    // 50..100
    std::array<std::uint8_t, 4> optionBytes4{};     // passed on unchanged
    std::array<std::uint8_t, 16> optionBytes16{0, 0, 0, 0, 0, 0, 1};
    // The dictionaries' answers for chart spans that the facade keeps across its runs (null:
    // none are kept).
    std::shared_ptr<SpanLookupCache> spanLookups;
};
