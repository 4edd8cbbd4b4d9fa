/*
 * Finds the user's chosen alternative by running the word's search again and counting to its
 * place. The search reports through a plain callback, so its results gather in the global
 * zeAltWords, which DoLearning empties before it returns.
 */
#include "engine/driver/AlternateLearning.h"

#include "engine/driver/AnalysisServices.h"

std::vector<BiggieAltWordInfo> zeAltWords;

void zeAltWordCallback(std::uint16_t id, bool, const std::string& translation, const std::string& wordWithParticles,
                       JPOSID jposID, UDPOS, std::int32_t, std::int32_t, float, CanBeNull<POSAndParaphrase> paraphrase) {
    zeAltWords.push_back(MakeAltWordInfo(id, translation, wordWithParticles, jposID, paraphrase));
}

void ZEAlternateLearning::DoLearning(PostIF record, std::string sourceWord, std::string targetWord, std::int32_t index) {
    AW_SET* set = nullptr;
    try {
        set = GetTranslations(sourceWord, targetWord, AltWordSteering(record), fOptions, &zeAltWordCallback);
    } catch (...) {
        zeAltWords.clear();
        return;
    }
    // The index comes from the request file: one that names no alternative has nothing to learn.
    if (set && index >= 0 && static_cast<std::size_t>(index) < zeAltWords.size()) {
        // A failure while learning is swallowed here, so that the set is still freed below.
        try {
            // Strengths 0, 1 and 2 give one, two and three raises; null options count as strength
            // 0.
            for (int i = Increments(fOptions ? fOptions->strength : 0); i > 0; --i)
                IncStatistics(*set, zeAltWords[static_cast<std::size_t>(index)].paraphrase);
        } catch (...) {
        }
    }
    FreeTranslations(set);
    zeAltWords.clear();
}
