// The compiled data of Japanese synthesis (data/transfer/japanese_synthesis.txt): which feature
// letters tell tense and definiteness, the constituent patterns of the topic particle, the
// feature patterns of topic nouns, and the number scale words with their Japanese units.
// Records refer to texts by byte offset into kSynthesisStrings; all texts are Shift-JIS and
// zero-terminated.
#pragma once

#include <cstdint>

// A letter position of a feature text. featureSet kAnyFeatureSet is the row for every set
// without one of its own; position counts from 0.
struct SynthesisLetterRecord {
    std::uint16_t featureSet;
    std::uint16_t position;
    char first;   // tense: the present letter; article: the definite letter
    char second;  // tense: the past letter; article: 0
    std::uint16_t reserved;
};
static_assert(sizeof(SynthesisLetterRecord) == 8);
inline constexpr std::uint16_t kAnyFeatureSet = 0xFFFF;

// One constituent of a topic pattern: a category and whether it must carry the prime mark.
struct SynthesisConstituentRecord {
    std::uint16_t category;
    std::uint16_t primed;
};
static_assert(sizeof(SynthesisConstituentRecord) == 4);

struct SynthesisPatternRecord {
    std::uint16_t firstConstituent;  // index into kTopicConstituents
    std::uint16_t count;
};
static_assert(sizeof(SynthesisPatternRecord) == 4);

// A number scale word: its category name, how far the decimal point moves and which units go
// in; keepNumber leaves the number and the scale word as they are.
struct SynthesisScaleRecord {
    std::uint32_t nameOffset;
    std::int16_t shift;
    std::uint8_t keepNumber;
    std::uint8_t unitCount;
    std::uint16_t firstUnit;  // index into kScaleUnits
    std::uint16_t reserved;
};
static_assert(sizeof(SynthesisScaleRecord) == 12);

// A unit goes in before the last `digits` integer digits (0: at the end).
struct SynthesisUnitRecord {
    std::uint32_t textOffset;
    std::uint16_t digits;
    std::uint16_t reserved;
};
static_assert(sizeof(SynthesisUnitRecord) == 8);

extern const char kSynthesisStrings[];

extern const SynthesisLetterRecord kTenseLetters[];
extern const std::uint16_t kNumTenseLetters;
extern const SynthesisLetterRecord kArticleLetters[];
extern const std::uint16_t kNumArticleLetters;

extern const SynthesisPatternRecord kTopicPatterns[];
extern const std::uint16_t kNumTopicPatterns;
extern const SynthesisConstituentRecord kTopicConstituents[];

// Offsets of the topic-noun feature patterns.
extern const std::uint32_t kNomSpellFeats[];
extern const std::uint16_t kNumNomSpellFeats;

extern const SynthesisScaleRecord kScales[];
extern const std::uint16_t kNumScales;
extern const SynthesisUnitRecord kScaleUnits[];

inline const char* SynthesisString(std::uint32_t offset) { return kSynthesisStrings + offset; }
