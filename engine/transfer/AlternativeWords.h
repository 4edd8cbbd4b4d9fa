// The alternative words of one translated word: every other Japanese its dictionaries hold for
// it, found again from the English word, the Japanese the sentence used and the word's
// dictionary source. The set reports the word's current translation first and the
// alternatives after it in a fixed order; post-edit records and learning requests name an
// alternative by its position in that order, so the order must come out the same every time
// the set is built from the same dictionaries.
//
// The set stays alive after it reported its entries, so that a chosen alternative can be
// inflected into the sentence's form (AltWordInflection.h) and learned (AltWordLearning.h).
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParseForest.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/JapaneseWordForms.h"

#include <cstdint>
#include <string>
#include <vector>

struct BasicTranslationOptions;

// A fine part of speech as the user-dictionary editors class it.
struct UDPOS {
    std::int32_t grossPOS = 0;  // 1 adjective, 2 adverb, 3 noun, 4 verb, 5 conjunction, 6 preposition, 7 PP
    std::int32_t form = 0;      // 0 the base form; noun 1 plural; verb 1 past, 2 past participle, 3 third singular, 4 gerund
    std::int32_t verbSubtype = 0;
    std::int32_t prepositionType = 0;
    std::int32_t adjSubtype = 0;

    bool operator==(const UDPOS&) const = default;
};

// 2 for an always-used idiom of the preferred-always kind, 1 for a preferred-POS idiom, else 0.
using AlwaysUseFlag = std::int32_t;
// 0 the user switched the paraphrase off; any other value enables it.
using ParaphraseEnabledState = std::int32_t;
inline constexpr ParaphraseEnabledState kParaphraseDisabled = 0;
inline constexpr ParaphraseEnabledState kParaphraseEnabled = 1;

// Told about each visible entry of a set, the current translation first: the dictionary id of
// its fine POS, whether that is a user dictionary, its Japanese, its headword with particles
// (empty without), its Japanese POS id, user-dictionary POS, always-use kind, enabled state and
// learning value, and the dictionary paraphrase itself.
using AltWordCallbackType = void (*)(std::uint16_t id, bool userDictionary, const std::string& translation,
                                     const std::string& wordWithParticles, JPOSID jposID, UDPOS udpos,
                                     AlwaysUseFlag alwaysUse, ParaphraseEnabledState enabledState,
                                     float learningValue, CanBeNull<POSAndParaphrase> choice);

// One occurrence of the word in the Japanese, as the inflection of alternatives needs it.
struct JInfl_t {
    std::string japanese;     // the occurrence as the caller gave it
    std::string tail;         // romanised text after the recognised ending
    std::int16_t pattern = -1;  // the recognised form, -1 none
    std::uint16_t jposWord = 0;  // JPOS number in the low byte, form-context flags in bits 10-15
    std::uint16_t dictLength = 0;
};

struct ALTWORD_ENTRY {
    explicit ALTWORD_ENTRY(const POSAndParaphrase& pair) : choice(pair) {}

    POS_E_Source finePOS{};
    std::string translation;  // empty: the entry is hidden
    std::string wordWithParticles;
    std::uint16_t particleOffset = 0;  // where the particles start in wordWithParticles; 0 without
    JPOSID jposID = 0;
    UDPOS udpos;
    POSAndParaphrase choice;  // as the look-up returned it (a rewritten entry's, for a rewritten word)
    AlwaysUseFlag alwaysUse = 0;
    std::int16_t grossJPOS = 0;
    ParaphraseEnabledState enabledState = kParaphraseEnabled;
    float learningValue = 0;
    std::vector<POSAndParaphrase> piggybacked;  // the same readings hidden behind this entry

    bool HasParticles() const { return !wordWithParticles.empty(); }
    std::string ParticleText() const {
        return particleOffset < wordWithParticles.size() ? wordWithParticles.substr(particleOffset) : std::string();
    }
};

struct BestMatch_t {
    std::uint16_t index = 0;  // into the set's entries
    std::vector<std::string> tokens;  // that entry's particle words
};

class SpanLookupCache;

struct AW_SET {
    // Builds the set and reports its visible entries to the callback (which may be null).
    // Exceptions from the dictionaries or the callback leave the constructor; nothing is kept.
    AW_SET(std::string word, const std::string& japanese, const DICT_SOURCE& source, BasicTranslationOptions* options,
           AltWordCallbackType callback);
    AW_SET(const AW_SET&) = delete;
    AW_SET& operator=(const AW_SET&) = delete;

    std::int16_t inflectPattern = -1;
    std::string tail;
    std::int16_t grossJPOS = 0;
    std::vector<std::string> surfaceForms;
    std::string baseForm;
    std::vector<JInfl_t> inflections;
    std::vector<ALTWORD_ENTRY> entries;
    RewritingCompositeDictionary_XX lookupDictionary;
    RomajiConversionUserOption romajiOption;
    std::int16_t inflectGrossJPOS = -1;
    std::int16_t grossEPOS = -1;

    void AddToListIfGoodFinePOSOrDisabled(std::vector<ALTWORD_ENTRY>* list, const FinePOS_EX& finePOS) const;

private:
    std::string fWord;  // normalised
    // The answers the translation keeps for look-up texts over the same dictionaries, or null.
    SpanLookupCache* fSpanLookups = nullptr;
    void Construct(const DICT_SOURCE& source, AltWordCallbackType callback);
};

// The set of the word, built and reported; free it with FreeTranslations.
AW_SET* GetTranslations(std::string word, const std::string& japanese, const DICT_SOURCE& source,
                        BasicTranslationOptions* options, AltWordCallbackType callback);
void FreeTranslations(AW_SET* set);

// Whether another occurrence with this source can take the set's replacement without a look:
// forced, or its Japanese POS is of the set's gross class.
bool CAltWordReplaceQuickMatch(const DICT_SOURCE& source, bool force, AW_SET* set);
// Whether another occurrence of the word in the text can take the same replacement; when it
// can, the occurrence is recorded in the set so that a chosen alternative can be inflected for
// it too.
bool CAltWordReplaceMatch(std::string word, const std::string& japanese, const DICT_SOURCE& source, bool ignoreBaseForm,
                          bool exactCase, const char* givenWord, AW_SET* set);

// Overwrites the recognised form and the tail of the set.
void PokeAWSet(AW_SET* set, short pattern, const char* tail);
// Writes the recognised form and the tail for a developer, to standard error: standard output
// belongs to the engine's callers, who read it.
void PeekAWSet(const AW_SET* set);

// The dictionary's own fine POS and paraphrase behind a choice that may belong to a rewritten
// entry; the choice itself when it does not, or when the dictionary entry has no paraphrase of
// the same ParaID.
POSAndParaphrase MapToOriginalEntryIfNecessary(const POSAndParaphrase& choice, const AW_SET& set);

// The user-dictionary class of a fine POS.
UDPOS POSToEType(const FinePOS_EX& finePOS);

// The module's pieces, exposed for their tests.
std::vector<std::string> GetTokens(const std::string& text);
// The first element of the list whose tokens hold the particle text's words in order; -1 none.
std::int16_t FindBestMatchWhichParticlesAreASubsetOf(const std::string& particles, const std::vector<BestMatch_t>& list);
void AddToBestMatchList(std::vector<BestMatch_t>* list, std::uint16_t index, const std::vector<ALTWORD_ENTRY>& entries);
void PiggybackHiddenEntries(ALTWORD_ENTRY* target, ALTWORD_ENTRY* hidden);
// Puts the entries in the order they are reported in: visible ones first; among them those with
// particles (by how well their particles follow the current entry's, see the source), then the
// others by their Japanese. A strict weak order, stable for entries it does not separate.
void SortAltWordEntries(std::vector<ALTWORD_ENTRY>* entries, const std::vector<BestMatch_t>& bestMatches);
