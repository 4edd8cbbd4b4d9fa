#include "engine/transfer/SynthesisNumbers.h"

#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"
#include "engine/transfer/Analyzer.h"
#include "engine/transfer/SynthesisTables.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kCatDECINUMBER = 15;
// A number written as a word ("ten", "twenty"): its Japanese is its digits.
constexpr std::uint32_t kCatNUMBER = 930;
// English number texts longer than this are left as they are.
constexpr std::size_t kMaxNumberText = 20;
const char kFullWidthZero[] = "\x82\x4F";
const char kIdeographicComma[] = "\x81\x41";  // 、
const char kFullWidthPoint[] = "\x81\x44";    // ．

// The characters of a Shift-JIS text by their byte offsets.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += IsSJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return starts;
}

bool isDigitAt(const std::string& text, std::size_t at) { return IsDBCSDigit(text.c_str() + at); }
bool isZeroAt(const std::string& text, std::size_t at) { return text.compare(at, 2, kFullWidthZero) == 0; }
bool isPointAt(const std::string& text, std::size_t at) {
    return text[at] == '.' || text.compare(at, 2, kFullWidthPoint) == 0;
}

// The scale row of a word's sense, or null.
const SynthesisScaleRecord* scaleOf(const PARSED_NODE* node) {
    if (node->entry.IsNull()) return nullptr;
    const char* name = POS_E_SourceName(node->entry->finePOS.GetFinePOS());
    if (!name) return nullptr;
    for (std::uint16_t k = 0; k < kNumScales; ++k)
        if (std::strcmp(SynthesisString(kScales[k].nameOffset), name) == 0) return &kScales[k];
    return nullptr;
}

std::string withoutCommas(const std::string& text) {
    std::string out;
    std::vector<std::size_t> starts = characterStarts(text);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t at = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        if (text[at] == ',' || text.compare(at, end - at, kIdeographicComma) == 0) continue;
        out.append(text, at, end - at);
    }
    return out;
}

// The length of the number at the front of a Japanese text (digits, commas, a point); what
// follows is a counter the counting rules put on (１５人, １０つ).
std::size_t numberLength(const std::string& text) {
    std::vector<std::size_t> starts = characterStarts(text);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t at = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        if (isDigitAt(text, at) || isPointAt(text, at) || text[at] == ',' ||
            text.compare(at, end - at, kIdeographicComma) == 0)
            continue;
        return at;
    }
    return text.size();
}

// The length of what the rules put before a number (約 of "about", 合計 of "a total of"): it
// stays in front of the whole number once the scale word joins it (約２００万人).
std::size_t prefixLength(const std::string& text) {
    for (std::size_t at : characterStarts(text))
        if (text[at] == '{' || isDigitAt(text, at)) return at;
    return 0;
}

// The ASCII form of a number written as a word, from its full-width digits: "" when its
// Japanese is no plain number (百, 一つ).
std::string wordNumberText(const PARSED_NODE* node) {
    std::string japanese = node->japanese ? node->japanese : "";
    japanese.erase(0, prefixLength(japanese));
    if (!japanese.empty() && japanese[0] == '{') japanese.erase(0, 1);
    std::size_t length = numberLength(japanese);
    if (length == 0) return "";
    std::string out;
    std::vector<std::size_t> starts = characterStarts(japanese.substr(0, length));
    for (std::size_t at : starts) {
        if (isPointAt(japanese, at))
            out += '.';
        else if (isDigitAt(japanese, at))
            out += static_cast<char>('0' + (static_cast<unsigned char>(japanese[at + 1]) - 0x4F));
    }
    return out;
}

// The English digits of a number: its own text, or for a number word the digits it stands for.
std::string englishNumberText(const PARSED_NODE* node) {
    if (node->category == kCatNUMBER) return wordNumberText(node);
    return node->entry->finePOS.GetOwningEntry().GetSrcText();
}

// What follows the scale's own units in a scale word's Japanese (人 of 千人).
std::string afterScaleUnits(const std::string& text) {
    static const char* const kUnits[] = {"\x90\xE7", "\x95\x53", "\x96\x9C", "\x89\xAD", "\x92\x9B"};  // 千百万億兆
    std::size_t at = !text.empty() && text[0] == '{' ? 1 : 0;
    const std::size_t first = at;
    for (bool more = true; more;) {
        more = false;
        for (const char* unit : kUnits)
            if (text.compare(at, 2, unit) == 0) {
                at += 2;
                more = true;
            }
    }
    if (at == first) return "";
    if (first == 1 && at < text.size() && text[at] == '}') ++at;
    return text.substr(at);
}

}  // namespace

bool RemoveLeadingZeroesAtEnd(std::string* text) {
    std::vector<std::size_t> starts = characterStarts(*text);
    std::size_t run = starts.size();
    while (run > 0 && (isDigitAt(*text, starts[run - 1]) || isPointAt(*text, starts[run - 1]))) --run;
    if (run == starts.size()) return false;
    bool nonZero = false;
    for (std::size_t k = run; k < starts.size(); ++k)
        if (isDigitAt(*text, starts[k]) && !isZeroAt(*text, starts[k])) nonZero = true;
    if (!nonZero) {
        if (run != 0) text->erase(starts[run]);
        return false;
    }
    // A zero right before the decimal point stays: 0.5, not .5.
    std::size_t keep = run;
    while (keep + 1 < starts.size() && isZeroAt(*text, starts[keep]) && isDigitAt(*text, starts[keep + 1])) ++keep;
    text->erase(starts[run], starts[keep] - starts[run]);
    return true;
}

void InsertJNumberUnit(unsigned digits, std::string* japanese, const char* unit) {
    std::vector<std::size_t> starts = characterStarts(*japanese);
    std::vector<std::size_t> integerDigits;
    for (std::size_t at : starts) {
        if (isPointAt(*japanese, at)) break;
        if (isDigitAt(*japanese, at)) integerDigits.push_back(at);
    }
    if (digits != 0 && integerDigits.size() <= digits) return;
    std::size_t split = digits == 0 ? japanese->size() : integerDigits[integerDigits.size() - digits];
    std::string front = japanese->substr(0, split);
    std::string rest = japanese->substr(split);
    if (RemoveLeadingZeroesAtEnd(&front)) front += unit;
    *japanese = front + rest;
}

bool ShiftNumber(std::string* japanese, const std::string& english, unsigned shift) {
    std::string whole, fraction;
    bool afterPoint = false;
    for (char c : english) {
        if (c == '.')
            afterPoint = true;
        else if (c >= '0' && c <= '9')
            (afterPoint ? fraction : whole) += c;
    }
    for (unsigned k = 0; k < shift; ++k) {
        whole += fraction.empty() ? '0' : fraction[0];
        if (!fraction.empty()) fraction.erase(0, 1);
    }
    std::size_t significant = whole.find_first_not_of('0');
    whole = significant == std::string::npos ? "0" : whole.substr(significant);
    // Zeros at the end of the fraction say nothing: 2.500 million is 250万.
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    *japanese = MakeJNum(fraction.empty() ? whole : whole + "." + fraction);
    return true;
}

int DecAdjustMatcherActor::Match(PARSED_NODE* node, unsigned index) {
    if (index == 0) {
        if ((node->category != kCatDECINUMBER && node->category != kCatNUMBER) || node->entry.IsNull()) return 0;
        std::string text = englishNumberText(node);
        if (text.empty()) return 0;
        // Ranges and fractions are not one number.
        return text.find_first_of("-/") == std::string::npos ? 2 : 0;
    }
    return index == 1 && scaleOf(node) ? 1 : 0;
}

void DecAdjustMatcherActor::PerformActions(PARSED_NODE** slots) {
    PARSED_NODE* number = slots[0];
    PARSED_NODE* scaleWord = slots[1];
    const SynthesisScaleRecord* scale = scaleOf(scaleWord);
    if (!scale) return;
    std::string english = englishNumberText(number);
    if (english.size() > kMaxNumberText) return;
    std::string whole = number->japanese ? number->japanese : "";
    const std::string prefix = whole.substr(0, prefixLength(whole));
    whole.erase(0, prefix.size());
    // A dictionary's Japanese comes in braces ({１０}); they stay around the number.
    std::string brace = !whole.empty() && whole[0] == '{' ? "{" : "";
    whole.erase(0, brace.size());
    std::size_t length = numberLength(whole);
    // A counter the counting rules put on the number stays after the units: １万５千人.
    std::string counter = whole.substr(length);
    std::string japanese = withoutCommas(whole.substr(0, length));
    if (!scale->keepNumber) {
        if (scale->shift > 0) ShiftNumber(&japanese, english, static_cast<unsigned>(scale->shift));
        for (std::uint8_t u = 0; u < scale->unitCount; ++u) {
            const SynthesisUnitRecord& unit = kScaleUnits[scale->firstUnit + u];
            InsertJNumberUnit(unit.digits, &japanese, SynthesisString(unit.textOffset));
        }
        // The counter may sit on the scale word, the last word of the number (２０千人).
        std::string scaleJapanese = scaleWord->japanese ? scaleWord->japanese : "";
        counter += afterScaleUnits(scaleJapanese);
        FillOutString(&scaleWord->japanese, "");
    }
    japanese = prefix + brace + japanese + counter;
    FillOutString(&number->japanese, japanese.c_str());
}

void AdjustNumberUnits(PARSED_NODE* root) {
    Analyzer<DecAdjustMatcherActor> analyzer{DecAdjustMatcherActor()};
    analyzer.MatchFirstConstit(root);
}
