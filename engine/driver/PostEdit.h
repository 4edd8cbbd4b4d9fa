// Which source words of the last translated sentence produced which translated words, from
// which dictionary: the per-word post-edit records of the result, each with the other Japanese
// words the dictionaries offer for the word, already inflected to fit the sentence.
#pragma once

#include "engine/driver/AlternativesCache.h"
#include "engine/driver/TranslationOptions.h"
#include "engine/driver/VadoreInterface.h"
#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParseForest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AW_SET;
struct DICT_SOURCE;
struct UDPOS;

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

// One word as the alternative-word search is asked about it.
struct AltWordInfo {
    std::string sourceText;  // Shift-JIS
    std::string targetText;  // Shift-JIS
    std::uint32_t eposn = 0;
    std::uint32_t jposID = 0;
    std::uint32_t dictionaryWordLength = 0;
    std::uint32_t dictionaryID = 0;
};

// One alternative as the search reports it.
struct BiggieAltWordInfo {
    std::string wordWithParticles;
    std::string translation;
    std::uint32_t unused1 = 0;
    std::uint32_t jposID = 0;
    std::uint32_t unused2 = 0;
    std::uint32_t id = 0;  // the dictionary's
    CanBeNull<POSAndParaphrase> paraphrase;
};

// The alternatives of the search in progress; emptied after every search.
extern std::vector<BiggieAltWordInfo> sAltWords;

// One alternative as the search reports it to its callback.
BiggieAltWordInfo MakeAltWordInfo(std::uint16_t id, const std::string& translation,
                                  const std::string& wordWithParticles, JPOSID jposID,
                                  CanBeNull<POSAndParaphrase> paraphrase);

// The dictionary source that steers the search for a word's alternatives: what a post-edit
// record keeps of the word (its Japanese part of speech, its length in the dictionary and its
// English part of speech).
DICT_SOURCE AltWordSteering(std::uint32_t jposID, std::uint32_t dictionaryWordLength, std::uint32_t eposn);
DICT_SOURCE AltWordSteering(const PostIF& record);

class CPostEdit {
public:
    // The options are copied: the records are read after the chain that made them is gone.
    // With a cache, a word asked about before under the same dictionaries is not searched again.
    explicit CPostEdit(const BasicTranslationOptions& options, std::shared_ptr<AlternativesCache> cache = nullptr)
        : fOptions(options), fCache(std::move(cache)) {}

    // Forgets the words of the previous sentence.
    void Reset() {
        fShared.clear();
        fSourceWords.clear();
        fTargetWords.clear();
    }

    // Appends one record per source word. A word that lies beyond the given texts is cut to
    // them (its record stays, with the part that lies inside), a word without a shared entry
    // reports dictionary 0 and length 0, and a word whose alternatives cannot be searched
    // reports none.
    void GetPostInfo(std::vector<PostIF>& records, std::string source, std::string translation) const;
    // Asks the dictionaries for the word's alternatives. The caller frees the set with
    // FreeTranslations. A failing search raises the integer 0, with nothing left to free.
    void GenerateAlternateWordsList(const AltWordInfo& info, std::vector<BiggieAltWordInfo>* list, AW_SET** set) const;
    static void AltWordCallback(std::uint16_t id, bool userDictionary, const std::string& translation,
                                const std::string& wordWithParticles,
                                JPOSID jposID, UDPOS udpos, std::int32_t alwaysUse, std::int32_t enabledState,
                                float learningValue, CanBeNull<POSAndParaphrase> paraphrase);
    const BasicTranslationOptions& Options() const { return fOptions; }

    // Filled by the chains' terminal consumers.
    std::vector<SharedWordEntry_X> fShared;
    std::vector<Word_X> fSourceWords;
    std::vector<Word_X> fTargetWords;

private:
    // The word's alternatives, each inflected to the sentence's form, appended to `out`;
    // false when the search or an inflection failed (what was found before stays).
    bool InflectedAlternatives(const AltWordInfo& info, const DICT_SOURCE& current, std::vector<AltInfo>* out) const;

    // The alternatives' search takes them by pointer.
    mutable BasicTranslationOptions fOptions;
    std::shared_ptr<AlternativesCache> fCache;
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
    std::shared_ptr<AlternativesCache> cache;  // handed to the sentences' post-edit records; may be null
};
