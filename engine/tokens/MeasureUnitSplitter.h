// Splits a number run together with a unit ("10kg", "3pm") or a currency word run together
// with an amount ("EUR100") into two tokens, so the dictionaries see the unit as a word.
#pragma once

#include "engine/tokens/TokenStringDatabase.h"

#include <deque>

class MeasureUnitSplitter : public Filter {
public:
    MeasureUnitSplitter(Producer* upstream = nullptr, TokenStringDatabase* strings = nullptr,
                        TokenCreator* creator = nullptr);
    Token Produce() override;

    struct SeparableUnit {
        char unit[51];
        char replacement[51];       // after any amount but "1"
        char replacementAfter1[51];  // after the amount "1"
    };
    static const SeparableUnit kSeparableUnits[44];

private:
    Token MakeToken(TokenTypeID type, const std::wstring& text);
    std::deque<Token> fQueue;
};
