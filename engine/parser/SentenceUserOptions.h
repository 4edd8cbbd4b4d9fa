// The options every sentence of a chain run is analysed with; the chain base fills them from
// the translation options and each sentence record copies them.
#pragma once

#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/parser/UserOptions.h"

#include <array>
#include <cstdint>

struct SentenceUserOptions {
    DictionaryPriorityMap fPriorityMap;
    LearningStrengthUserOption fLearningStrength;
    std::uint16_t fMaxSavedParses = 1;
    // The dialog option and the two option bytes after it.
    std::array<std::uint8_t, 3> fDialogBytes{0, 0, 0};
    std::uint8_t fOptionByte1 = 1;
    std::uint16_t fSpeedLevel = 10;  // 0 to 100
    std::int32_t fStyleCode = 13;    // 11, 12 or 13: the proper-noun option
    std::uint8_t fOptionByte2 = 1;
    TheyTransUserOption fTheyTrans;
    std::uint8_t fTheOption = 0;
    PolitenessLevelUserOption fPoliteness;
    std::int32_t fYouOption = 0;  // 0 or 1
    std::int32_t fDigitMode = 0;  // 0 leave digits, 1 half-width, 2 full-width
    // 112 bytes of option records, 4 option bytes and 16 further option bytes.
    std::array<std::uint8_t, 132> fOptionBlock = [] {
        std::array<std::uint8_t, 132> block{};
        block[122] = 1;
        return block;
    }();
};
