// Small services on the engine's Japanese word forms, shared by the analysis actions, the
// dictionary-source list and the alternative words: the width conversion of Japanese output,
// the romanised length of a dictionary stem, and where a stem ending sits at the end of a word.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/ParsedNode.h"

#include <cstdint>
#include <string>

class Sentence;

// The width conversion the romaji setting of the translation options asks for.
class RomajiConversionUserOption {
public:
    enum : int { kNone = 0, kHalfWidth = 1, kFullWidth = 2 };

    RomajiConversionUserOption() = default;
    explicit RomajiConversionUserOption(int mode) : fMode(mode) {}
    // From the translation options' setting: 0 full width, 1 half width, 2 (and anything
    // else) no conversion.
    static RomajiConversionUserOption FromRomajiSetting(int setting) {
        return RomajiConversionUserOption(setting == 0 ? kFullWidth : setting == 1 ? kHalfWidth : kNone);
    }
    // The sentence keeps the mode itself (its digit mode is this mode).
    static RomajiConversionUserOption FromSentence(const Sentence& sentence);

    int GetMode() const { return fMode; }
    // Converts the Shift-JIS text in place; true when it changed.
    bool ConvertStringIfNecessary(std::string* text) const;

private:
    int fMode = kNone;
};

// The marker of a cooked translation that asks for the word's own surface form.
inline constexpr char kUseSurfaceFormMarker[] = "zxqUSE_SURFACE_FORM";

// The romanised byte length of the paraphrase's dictionary stem, as the sentence writes it:
// where, in a romanised occurrence of the word, the inflecting part begins.
std::uint16_t FindJDictLen(PARSED_NODE* node, const Paraphrase_EX& paraphrase, const Sentence& sentence);

// Where the stem ending stands at the end of the word. When the word ends with it, the answer is
// its start and *count 0; otherwise the answer is the end of the word, *count the ending's
// character count, and the complaint is left in gErrBuf / gErrDataBuf. The answer is always a
// character boundary of the word. The node is not used.
char* WherePinTail(char* word, const char* stemEnding, unsigned short* count, PARSED_NODE* node);
