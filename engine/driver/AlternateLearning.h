// Learning from the user's choice among a word's alternatives: the alternative-word search is
// repeated for the word, the chosen alternative found by its place in the search's order, and
// its learning value raised once to three times as the learning strength asks.
#pragma once

#include "engine/driver/PostEdit.h"
#include "engine/driver/TranslationOptions.h"
#include "engine/driver/VadoreInterface.h"

#include <cstdint>
#include <string>
#include <vector>

// The alternatives of the learning search in progress; emptied after every call.
extern std::vector<BiggieAltWordInfo> zeAltWords;

void zeAltWordCallback(std::uint16_t id, bool userDictionary, const std::string& translation,
                       const std::string& wordWithParticles, JPOSID jposID, UDPOS udpos, std::int32_t alwaysUse,
                       std::int32_t enabledState, float learningValue, CanBeNull<POSAndParaphrase> paraphrase);

class ZEAlternateLearning {
public:
    explicit ZEAlternateLearning(BasicTranslationOptions* options) : fOptions(options) {}
    virtual ~ZEAlternateLearning() = default;
    // An index that names no alternative of the search learns nothing.
    virtual void DoLearning(PostIF record, std::string sourceWord, std::string targetWord, std::int32_t index);

    // How many times the chosen alternative is raised for a learning strength (0 to 2).
    static int Increments(std::int32_t strength) { return strength == 1 ? 2 : strength == 2 ? 3 : 1; }

private:
    BasicTranslationOptions* fOptions;
};
