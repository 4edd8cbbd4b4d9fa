#include "engine/transfer/JapaneseWordForms.h"

#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/pkana.h"
#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/dbcsval.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool isLead(unsigned char b) { return IsSJISLeadByte(b); }

// The byte offsets at which the characters of a text start; a lead byte just before the end
// is a character of its own.
std::vector<std::size_t> characterStarts(const char* text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; text[i];) {
        starts.push_back(i);
        i += isLead(static_cast<unsigned char>(text[i])) && text[i + 1] ? 2 : 1;
    }
    return starts;
}

}  // namespace

RomajiConversionUserOption RomajiConversionUserOption::FromSentence(const Sentence& sentence) {
    return RomajiConversionUserOption(sentence.fDigitMode);
}

bool RomajiConversionUserOption::ConvertStringIfNecessary(std::string* text) const {
    if (!text || (fMode != kHalfWidth && fMode != kFullWidth)) return false;
    const std::wstring before = SJISToWide(*text);
    std::wstring wide = before;
    if (fMode == kHalfWidth)
        ConvertToHalfWidthChars(&wide);
    else
        ConvertToFullWidthChars(&wide);
    // The width converters do not say whether they changed anything; the texts do.
    if (wide == before) return false;
    *text = WideToSJIS(wide);
    return true;
}

std::uint16_t FindJDictLen(PARSED_NODE* node, const Paraphrase_EX& paraphrase, const Sentence& sentence) {
    std::string cooked = paraphrase.GetCookedTranslation();
    if (cooked.compare(0, sizeof kUseSurfaceFormMarker - 1, kUseSurfaceFormMarker) == 0)
        cooked = ParseTreeCreator::MakeJForUseSurfaceForm(node, paraphrase, sentence);
    std::string kana = RomajiToKana(cooked, true);
    RomajiConversionUserOption::FromSentence(sentence).ConvertStringIfNecessary(&kana);
    return static_cast<std::uint16_t>(SyllableAwareKanaToRomaji(kana).size());
}

char* WherePinTail(char* word, const char* stemEnding, unsigned short* count, PARSED_NODE*) {
    const std::vector<std::size_t> wordStarts = characterStarts(word);
    const std::vector<std::size_t> endingStarts = characterStarts(stemEnding);
    const std::size_t i = endingStarts.size();
    const std::size_t j = wordStarts.size();
    char* end = word + std::strlen(word);
    auto notThere = [&](const char* found) {
        std::snprintf(gErrBuf, sizeof gErrBuf, "In synthesis, word %s should end with %s but ends with %s", word,
                      stemEnding, found);
        std::snprintf(gErrDataBuf, sizeof gErrDataBuf, "%s, %s, %s", word, stemEnding, found);
        *count = static_cast<unsigned short>(i);
        return end;
    };
    if (j < i) {
        *count = static_cast<unsigned short>(i);
        return end;
    }
    // With a single-byte ending and a two-byte character among the word's last i characters,
    // the i-th character from the end would be a two-byte one that the ending can never
    // equal; stepping back i characters by bytes could land inside it. The word does not end
    // with the ending: the end of the word is a boundary after its last two-byte character.
    bool endingSingleByte = std::strlen(stemEnding) == i;
    std::size_t lastDouble = j;
    for (std::size_t k = 0; k < j; ++k)
        if (static_cast<unsigned char>(word[wordStarts[k]]) >= 0x80) lastDouble = k;
    if (endingSingleByte && lastDouble < j && j - lastDouble < i) return notThere(word + wordStarts[lastDouble]);
    char* candidate = i == 0 ? end : word + wordStarts[j - i];
    if (std::strcmp(candidate, stemEnding) == 0) {
        *count = 0;
        return candidate;
    }
    return notThere(candidate);
}
