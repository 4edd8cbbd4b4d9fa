#include "engine/driver/AlternateLearning.h"

#include "engine/driver/AnalysisServices.h"

std::vector<BiggieAltWordInfo> zeAltWords;

void zeAltWordCallback(std::uint16_t id, bool, const std::string& translation, const std::string& wordWithParticles,
                       JPOSID jposID, UDPOS, std::int32_t, std::int32_t, float, CanBeNull<POSAndParaphrase> paraphrase) {
    BiggieAltWordInfo info;
    info.wordWithParticles = wordWithParticles;
    info.translation = translation;
    info.jposID = jposID;
    info.id = id;
    info.paraphrase = paraphrase;
    zeAltWords.push_back(std::move(info));
}

void ZEAlternateLearning::DoLearning(PostIF record, std::string sourceWord, std::string targetWord, std::int32_t index) {
    DICT_SOURCE source;
    source.jposAndMarks = static_cast<std::uint16_t>(record.rPOS);
    source.japaneseDictLength = static_cast<std::uint16_t>(record.bLen);
    source.englishPos = static_cast<std::uint32_t>(record.sPOS);
    AW_SET* set = nullptr;
    try {
        set = GetTranslations(sourceWord, targetWord, source, fOptions, &zeAltWordCallback);
    } catch (...) {
        zeAltWords.clear();
        return;
    }
    // The index comes from the request file: one that names no alternative has nothing to learn.
    if (set && index >= 0 && static_cast<std::size_t>(index) < zeAltWords.size()) {
        try {
            for (int i = Increments(fOptions ? fOptions->strength : 0); i > 0; --i)
                IncStatistics(*set, zeAltWords[static_cast<std::size_t>(index)].paraphrase);
        } catch (...) {
        }
    }
    FreeTranslations(set);
    zeAltWords.clear();
}
