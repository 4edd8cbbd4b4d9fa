// Kana and romaji. Inside the engine Japanese is spelled in Nihon-shiki romaji (si, ti, tu, hu,
// zi, zya, tya, wo) with the engine's own marks: N is the moraic nasal, Q the small tsu, upper-case
// vowels the small vowels, a hyphen an inflection boundary that is not written, and text between
// braces Japanese script taken over unchanged. All narrow text is Shift-JIS.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Romaji to kana, fed a little at a time. Letters wait until they make a syllable.
class KanaConverter {
public:
    // With trimLeadingBlanks the output never starts with blanks.
    explicit KanaConverter(bool trimLeadingBlanks);

    // Converts romaji and appends it; returns the output's byte count.
    std::size_t ConvertToKana(const char* romaji);
    // Appends text that needs no conversion; returns the output's byte count.
    std::size_t AddKanaString(const char* text);
    std::size_t AddKanaN(const char* text, std::size_t length);
    // Appends the kana of one syllable, or its letters when no kana has that spelling.
    void LookupKanaString(const char* syllable, bool afterHyphen);
    // The letters still waiting when there is at most one of them, else an empty text.
    std::string GetKanaLeftovers() const;

    const std::string& Output() const { return fOutput; }

private:
    void flush();

    std::string fOutput;
    bool fLastWasDoubleBar = false;
    std::string fPending;  // at most a few letters
    bool fHyphenInPending = false;
    bool fTrimLeadingBlanks;
    bool fLastEndedWithOpenParen = false;
};

// Romaji to kana; with appendLeftovers a single letter still waiting at the end is kept.
std::string RomajiToKana(const std::string& romaji, bool appendLeftovers);
// The same into a new array of the output length plus 4 bytes.
void RomajiToKana(std::unique_ptr<char[]>* out, const char* romaji, bool appendLeftovers);

// Kana to romaji. offsets receives, for each romaji byte, the byte offset in the kana text of the
// character it came from at the first byte of each converted unit, and 0 elsewhere.
// KanaToRomaji reads every kana by itself (きゃ gives kia); the syllable-aware form reads the
// contracted syllables whole (きゃ gives kya).
std::string KanaToRomaji(const std::string& kana, std::vector<int>* offsets = nullptr);
std::string SyllableAwareKanaToRomaji(const std::string& kana, std::vector<int>* offsets = nullptr);
std::string AmbiKanaToRomaji(const std::string& kana, std::vector<int>* offsets, bool syllables);
// The array forms: romaji of room twice the input length plus 1, offsets of twice the input
// length plus 2 entries.
void KanaToRomaji(const char* kana, std::unique_ptr<char[]>* romaji, std::unique_ptr<int[]>* offsets);
void SyllableAwareKanaToRomaji(const char* kana, std::unique_ptr<char[]>* romaji, std::unique_ptr<int[]>* offsets);
// Only hiragana is converted; everything else is copied.
std::string HiraganaToRomaji(const std::string& text);

// Whether the text starts with a braced part that begins with single-byte romaji (an ASCII
// letter, digit or punctuation mark), not a "zxj" placeholder.
bool StartsWithSingleByteRomaji(const char* text);
// Whether the text ends with a braced part that ends with such a character, not a "zxj" part.
bool EndsWithSingleByteRomaji(const char* text);
// The start of the Shift-JIS character that ends at byte offset length.
const char* PrevCharStart(const char* text, std::size_t length);
// 1 to 4: how many leading letters are consonants, plus one.
int RomajiSyllableLen(const char* text);
