// The sentence options that reach the extraction of the Japanese text (the "you" and
// auxiliary-verb options live with the analysis codes'). Each pass takes them by value from the
// sentence it works for, so a pass never sees an option change half way through a sentence.
#pragma once

#include "engine/transfer/AnalysisCodesOptions.h"

#include <cstdint>

// How capitalised words and names come out: in English only, in Japanese only, or as the
// Japanese followed by the English in parentheses.
class CapSequenceUserOption {
public:
    enum : std::int32_t { kEnglishOnly = 11, kJapaneseOnly = 12, kJapaneseThenEnglish = 13 };

    CapSequenceUserOption() = default;
    explicit CapSequenceUserOption(std::int32_t value) : fValue(value) {}
    std::int32_t Get() const { return fValue; }

private:
    std::int32_t fValue = kJapaneseThenEnglish;
};

// Whether "the" is written as その or left out.
class ShowArticlesUserOption {
public:
    ShowArticlesUserOption() = default;
    explicit ShowArticlesUserOption(std::uint8_t value) : fValue(value) {}
    std::uint8_t Get() const { return fValue; }

private:
    std::uint8_t fValue = 0;
};
