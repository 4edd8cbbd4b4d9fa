// Which source words of the last translated sentence produced which translated words, from
// which dictionary: the per-word post-edit records of the result.
#pragma once

#include "engine/driver/TranslationOptions.h"
#include "engine/driver/VadoreInterface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A word: offset and length in the sentence's Shift-JIS text (source text for source words,
// translation for target words), its part of speech (EPOSN for source words, the Japanese
// part-of-speech id for target words) and the index of its shared entry.
struct Word_X {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t pos = 0;
    std::uint32_t index = 0;
};

struct SharedWordEntry_X {
    std::int32_t dictionaryID = 0;
    std::uint32_t dictionaryWordLength = 0;
};

class CPostEdit {
public:
    explicit CPostEdit(const BasicTranslationOptions* options) : fOptions(options) {}

    // Forgets the words of the previous sentence.
    void Reset() {
        fShared.clear();
        fSourceWords.clear();
        fTargetWords.clear();
    }

    // One record per source word that lies within the given texts.
    void GetPostInfo(std::vector<PostIF>& records, std::string source, std::string translation) const;

    // Filled by the chains' terminal consumers.
    std::vector<SharedWordEntry_X> fShared;
    std::vector<Word_X> fSourceWords;
    std::vector<Word_X> fTargetWords;

private:
    const BasicTranslationOptions* fOptions;
};

// The alternative translations of one alternate run.
class AltTransSentence {
public:
    virtual ~AltTransSentence() = default;
    std::unique_ptr<CPostEdit> postEdit;  // may be null
    std::string source;                   // Shift-JIS
    std::string translation;              // Shift-JIS
};

class AltTransInfo {
public:
    std::vector<std::unique_ptr<AltTransSentence>> sentences;
};
