// Forced part-of-speech settings: the user's bracketed spans that force how a stretch of the
// sentence is parsed, snapped to whole words and kept consistent with each other.
#pragma once

#include "engine/parser/sentence.h"

#include <cstdint>

// One setting: code (bits 7-0 the kind, bit 15 literal), start and end position.
using POS_SETTING = SetPOSRecord;

// Kinds.
inline constexpr std::uint16_t kSetPOSNoun = 1;
inline constexpr std::uint16_t kSetPOSVerb = 2;
inline constexpr std::uint16_t kSetPOSAdjective = 3;
inline constexpr std::uint16_t kSetPOSAdverb = 4;
inline constexpr std::uint16_t kSetPOSAuxiliary = 5;
inline constexpr std::uint16_t kSetPOSConjunction = 6;
inline constexpr std::uint16_t kSetPOSNounPhrase = 65;
inline constexpr std::uint16_t kSetPOSVerbPhrase = 66;
inline constexpr std::uint16_t kSetPOSPrepPhrase = 67;
inline constexpr std::uint16_t kSetPOSAdjPhrase = 68;
inline constexpr std::uint16_t kSetPOSAdverbPhrase = 69;
inline constexpr std::uint16_t kSetPOSGroup = 129;
inline constexpr std::uint16_t kSetPOSRemove = 130;
inline constexpr std::uint16_t kSetPOSLiteral = 0x8000;

// Status codes.
inline constexpr std::uint16_t kSetPOSApplied = 0;
inline constexpr std::uint16_t kSetPOSConflict = 131;
inline constexpr std::uint16_t kSetPOSPartialOverlap = 132;
// A sentence without words has no span to snap a setting to.
inline constexpr std::uint16_t kSetPOSNoWords = 133;
inline constexpr std::uint16_t kSetPOSNotFound = 141;

class SetPOSManager {
public:
    explicit SetPOSManager(Sentence& sentence) : fSentence(sentence) {}

    std::uint16_t SetUPS(POS_SETTING* result, const POS_SETTING& request);
    POS_SETTING* MakeNewUPS();
    void ClipEdges(POS_SETTING* setting) const;
    bool GrowSelection(POS_SETTING* setting) const;
    // A copy of the settings the caller frees with delete[]; null and 0 when there are none.
    void GetUPSList(std::uint16_t* count, POS_SETTING** settings) const;

private:
    bool FirstAndLastWord(std::uint16_t* first, std::uint16_t* last) const;
    void Snap(std::uint16_t start, std::uint16_t end, std::uint16_t* snappedStart, std::uint16_t* snappedEnd) const;

    Sentence& fSentence;
};

// Applies one setting to the sentence; the result holds the stored or the conflicting setting.
std::uint16_t CSetPOS(Sentence* sentence, POS_SETTING* result, const POS_SETTING& request);
// Whether a dictionary category satisfies a setting's kind.
bool SetPOSMatch(std::uint16_t kind, std::uint16_t category);
void CGetPOSList(Sentence* sentence, std::uint16_t* count, POS_SETTING** settings);
// The innermost setting containing the request span; 141 when none does.
std::uint16_t GetUPS(POS_SETTING* result, const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings);
std::uint16_t CGetPOS(POS_SETTING* result, const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings);
// The innermost setting containing the span unless it is the span itself, else the first
// setting after the span in order of start, then end; 141 when there is none.
std::uint16_t CFindPOS(POS_SETTING* result, const POS_SETTING& request, std::uint16_t count, const POS_SETTING* settings);
