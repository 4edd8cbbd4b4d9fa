// Chart entries for words no dictionary holds in the needed reading: numbers, years, ordinals,
// clock times, telephone numbers, internet names, identifiers, initials, capital words and
// hyphenated sequences.
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/parser/MissingWordServices.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Gives the chart readings for words by building temporary dictionary entries and filing them in
// the cells those words span. GenerateMissingWordEntries walks the words left uncovered and offers
// each to the special makers in a fixed order before it falls back on the general missing-word
// service. CreateAllCapWordEntries marks the words it served in their flags, and the walk reads
// that mark, so it has to run earlier for the mark to count. MakeHyphenSeqs only records senses in
// the sentence, and the hyphen entry makers turn such senses into entries over several words.
// SetCellFlags copies what is known of each word's capitals onto its one-word cell.
const char* const kHyphenSeqString = "(hyphenseq)";

namespace {

// A hyphenated sequence gets one entry for each of these rows, so that it can stand in any of
// these grammatical roles. A numeric sequence gets the first alone.
const char* const kHyphenTable[] = {"N_HYPHEN", "VI01_HYPHEN", "VT01_HYPHEN", "ADJ_HYPHEN", "ADV_HYPHEN"};

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAlnum(unsigned char c) { return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z'); }
// Lead bytes of double-byte Shift-JIS characters. The gap from 0xA0 to 0xDF is left out because
// half-width katakana there are single bytes.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whether every character is a digit, white space, one of `extra`, a '-' or '/' inside the
// text, or the double-byte space at its very end. A text without a digit ("." or ",") is no
// number.
bool IsNumberText(const std::string& text, const char* extra) {
    const std::size_t length = text.size();
    if (text.find_first_of("0123456789") == std::string::npos) return false;
    for (std::size_t i = 0; i < length;) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            if (i + 2 == length && c == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40) return true;
            return false;
        }
        // A sign at either edge does not count as inside: "1-2" is a number text, while "-5" and
        // "5-" are not.
        bool inside = i != 0 && i + 1 != length;
        // The test of c before strchr matters: strchr also finds the terminating zero of `extra`,
        // so a zero byte in the text would otherwise be accepted.
        if (!(IsDigit(c) || IsWhite(c) || (c && std::strchr(extra, c)) || ((c == '-' || c == '/') && inside)))
            return false;
        ++i;
    }
    return true;
}

const Dict_Semantics_E_Source& DefaultInitialSequenceSemantics() {
    // Built at the first call and shared from then on, so the atom names are read only once.
    static const Dict_Semantics_E_Source semantics(Semantics_E_Source("N human product organization all"));
    return semantics;
}

}  // namespace

Paraphrase_EX CreateParaphraseInTempDict(const Dictionary<Entry_EX>& dictionary, const std::string& headword,
                                         const std::string& translation, const char* row) {
    Entry_EX entry = MakeOrCreateEntry(dictionary, headword);
    // Every call makes a new fine part of speech, so one headword can carry several rows side by
    // side. "1999" gets N_YEAR from one call and N_DECINUM from another.
    FinePOS_EX finePOS = entry.CreateNewFinePOS();
    Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    GetMissingWordServices().setFromRow(finePOS, paraphrase, headword.c_str(), translation.c_str(), row);
    return paraphrase;
}

void ParseChartCreator::PutParaphraseIntoCell(const Paraphrase_EX& paraphrase, unsigned long index) {
    // What is filed is the paraphrase's whole fine part of speech. The 0 is the number of words
    // beyond the first, so the entry covers the word at index alone.
    FillChartEntry(paraphrase.GetFinePOS(), static_cast<short>(index), 0, false);
}

void ParseChartCreator::ReportMissingWord(const PreparsedWord& word) {
    // The callback is optional. Its text pointer belongs to the word, so it holds only while that
    // word's text is unchanged.
    if (fSentence->fMissingWordCallback)
        fSentence->fMissingWordCallback(word.text.c_str(), word.start, fSentence->fMissingWordUserData);
}

// `first` must point to at least as many words as the sentence counts. The result is the number of
// words that went to the general service; those taken by a special maker are not in it.
short ParseChartCreator::GenerateMissingWordEntries(PreparsedWord* first, const Dictionary_EX& special,
                                                    const Dictionary_EX& missing) {
    const unsigned long n = fSentence->fNumWords;
    short counted = 0;
    for (unsigned long w = 0; w < n; ++w) {
        PreparsedWord* word = first + w;
        if (AnyParseChartEntriesCoveringWord(w)) {
            // A covered word may still be a name, so one with a capital first letter gets extra
            // readings. Words that already had capital entries or matched in upper case are left
            // alone, and so are common grammatical words, which would otherwise gain a name
            // reading at the start of a sentence.
            if (!(word->flags & (PreparsedWord::kHasCapitalWordEntries | PreparsedWord::kUpperCaseMatch)) &&
                !word->text.empty() && IsUpper(static_cast<unsigned char>(word->text[0])) &&
                !CommonGrammaticalWord(word->text.c_str()))
                CreateUppercaseTemporaryEntries(word, w, missing);
            continue;
        }
        const PreparsedWord* next = w + 1 < n ? word + 1 : nullptr;
        // The first maker that returns true ends the search. These must come before
        // CreateIdentifier, which takes any text with a digit and would turn "3rd" or a clock time
        // into an identifier.
        if (CreateInitialSequenceEntries(word, w, next, missing) || CreateNumericEntries(word, w, special) ||
            CreateInternetName(word, w, special) || CreatePhoneNumber(word, w, special))
            continue;
        // The report comes before the identifier attempt, so a word that becomes an identifier is
        // reported although it is not counted.
        ReportMissingWord(*word);
        if (CreateIdentifier(word, w, special)) continue;
        std::vector<Paraphrase_EX> paraphrases;
        GetMissingWordServices().createEntries(&paraphrases, word->text.c_str(), false, missing);
        for (const auto& paraphrase : paraphrases) PutParaphraseIntoCell(paraphrase, w);
        // Counted even when the service returned no paraphrase.
        ++counted;
    }
    return counted;
}

bool ParseChartCreator::CreateIdentifier(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary) {
    // One digit anywhere is enough: "B52" is an identifier, "Bob" is not.
    if (word->text.find_first_of("0123456789") == std::string::npos) return false;
    PutParaphraseIntoCell(CreateParaphraseInTempDict(dictionary, word->text, kUseSurfaceForm, "N_IDENTIFIER"), index);
    return true;
}

bool ParseChartCreator::CreateUppercaseTemporaryEntries(PreparsedWord* word, unsigned long index,
                                                        const Dictionary_EX& dictionary) {
    // A capital word with a digit becomes an identifier only; the service is not asked for name
    // readings as well.
    if (CreateIdentifier(word, index, dictionary)) return true;
    std::vector<Paraphrase_EX> paraphrases;
    GetMissingWordServices().createEntries(&paraphrases, word->text.c_str(), true, dictionary);
    for (const auto& paraphrase : paraphrases) PutParaphraseIntoCell(paraphrase, index);
    return !paraphrases.empty();
}

bool ParseChartCreator::CreateNumericEntries(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary) {
    const std::string& text = word->text;
    if (text.empty()) return false;
    // The headword stays the word as written, while the number to convert may differ from it: an
    // ordinal passes its stem without the suffix.
    auto make = [&](const char* row, const std::string& number) {
        PutParaphraseIntoCell(CreateParaphraseInTempDict(dictionary, text, MakeJNum(number), row), index);
    };
    if (TokenType(word->token) == kNumberSequence) {
        // Takes "555-1234" whole. "1-2-3" has a second hyphen, so it goes on to the tests below
        // and, unless it is part of a clock time, ends as N_DECINUM.
        std::size_t hyphen = text.find('-');
        bool digitsAndOneHyphen = hyphen != std::string::npos && hyphen != 0 && hyphen + 1 != text.size() &&
                                  text.find('-', hyphen + 1) == std::string::npos &&
                                  std::all_of(text.begin(), text.end(), [](char c) {
                                      return c == '-' || IsDigit(static_cast<unsigned char>(c));
                                  });
        if (digitsAndOneHyphen) {
            make("DECIHYPHENDECI", text);
            return true;
        }
    }
    const bool hour = word->flags2 & PreparsedWord::kClockHour;
    const bool minute = word->flags2 & PreparsedWord::kClockMinutes;
    // A word marked as part of a clock time skips the ordinal, year and plain number readings
    // altogether.
    if (!hour && !minute) {
        // The shortest ordinal is one digit and two letters.
        if (text.size() >= 3) {
            std::string suffix = text.substr(text.size() - 2);
            // Folding the suffix lets "3RD" pass like "3rd".
            for (auto& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            char before = text[text.size() - 3];
            bool ordinal = suffix == "th" || (suffix == "rd" && before == '3') || (suffix == "nd" && before == '2') ||
                           (suffix == "st" && before == '1');
            std::string stem = text.substr(0, text.size() - 2);
            // The stem must be digits and commas with at least one digit. "21st" leaves "21" and
            // is made from that, whereas "North" ends in "th" but leaves "Nor" and is refused.
            if (ordinal && stem.find_first_of("0123456789") != std::string::npos &&
                std::all_of(stem.begin(), stem.end(), [](char c) {
                    return c == ',' || IsDigit(static_cast<unsigned char>(c));
                })) {
                make("N_ORDNUM", stem);
                return true;
            }
        }
        bool year = false;
        if (IsNumberText(text, "")) {
            // atoi stops at the first character that is no digit, so "1999-2000" is judged by 1999
            // and gets the year reading. "1,999" never comes here, because no comma is allowed in
            // the test above.
            int value = std::atoi(text.c_str());
            if (value >= 1001 && value <= 2200) {
                make("N_YEAR", text);
                year = true;
            }
        }
        // Whatever passed the stricter test passes this one too, so a year also gets the plain
        // number reading and the parser can choose between them.
        if (IsNumberText(text, ",.")) {
            make("N_DECINUM", text);
            return true;
        }
        return year;
    }
    // A word carrying both marks gets both readings.
    if (hour) make("N_HOURNUM", text);
    if (minute) make("N_MINNUM", text);
    return true;
}

bool ParseChartCreator::CreateInternetName(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary) {
    // The token type alone decides; the text itself is not examined.
    if (TokenType(word->token) != kInternetName) return false;
    PutParaphraseIntoCell(CreateParaphraseInTempDict(dictionary, word->text, kUseSurfaceForm, "N_INTERNET_ADDRESS"),
                          index);
    return true;
}

// In the walk over missing words this is tried after CreateNumericEntries, so it sees only texts
// refused there, such as one with parentheses.
bool ParseChartCreator::CreatePhoneNumber(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary) {
    if (TokenType(word->token) != kPhoneNumber) return false;
    PutParaphraseIntoCell(CreateParaphraseInTempDict(dictionary, word->text, MakeJNum(word->text), "N_PHONENUM"), index);
    return true;
}

bool ParseChartCreator::CreateInitialSequenceEntries(const PreparsedWord* word, unsigned long index,
                                                     const PreparsedWord* next, const Dictionary_EX& dictionary) {
    const std::string& text = word->text;
    if (text.size() < 3) return false;
    // Steps over pairs of capital and period. "U.S." ends with i at 4, its full length; "U.S"
    // stops at 2 with one capital left, which is accepted only if the next word is the period.
    std::size_t i = 0;
    while (i + 1 < text.size() && IsUpper(static_cast<unsigned char>(text[i])) && text[i + 1] == '.') i += 2;
    if (i != text.size()) {
        // One capital may remain when the period after it was split off into the next word.
        bool splitPeriod = i + 1 == text.size() && IsUpper(static_cast<unsigned char>(text[i])) && next &&
                           next->text == "." && !(word->flags2 & PreparsedWord::kTakesNoPeriod);
        if (!splitPeriod) return false;
    }
    Paraphrase_EX paraphrase = CreateParaphraseInTempDict(dictionary, text, kUseSurfaceForm, "INITIALSEQUENCE");
    paraphrase.SetSemantics(DefaultInitialSequenceSemantics());
    PutParaphraseIntoCell(paraphrase, index);
    return true;
}

void ParseChartCreator::CreateAllCapWordEntries(std::vector<PreparsedWord>* words, const Dictionary_EX& dictionary) {
    const std::size_t n = std::min<std::size_t>(words->size(), fSentence->fNumWords);
    // False past the end, so the look-ahead to w + 1 and w + 2 needs no bounds test of its own.
    auto capitals = [&](std::size_t w) { return w < n && ((*words)[w].flags & PreparsedWord::kAllCapitals); };
    bool skipping = false;
    for (std::size_t w = 0; w < n; ++w) {
        PreparsedWord& word = (*words)[w];
        if (!capitals(w)) {
            skipping = false;
            continue;
        }
        if (skipping) continue;
        // Three or more capital words in a row are a heading, not a row of acronyms.
        if (capitals(w + 1) && capitals(w + 2)) {
            // Stays set until a word without the mark. Without it the last two words of a run of
            // three would look like a pair and get entries.
            skipping = true;
            continue;
        }
        std::string surface = WideToSJIS(fSentence->MakeETrans(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(w)));
        Paraphrase_EX paraphrase = CreateParaphraseInTempDict(dictionary, word.text, surface, "N_ALLCAPWORD");
        // Coverage has to be asked before the new entry is filed, since afterwards the word would
        // always count as covered.
        if (!AnyParseChartEntriesCoveringWord(w)) ReportMissingWord(word);
        PutParaphraseIntoCell(paraphrase, w);
        // Keeps GenerateMissingWordEntries from adding upper-case readings to the same word.
        word.flags |= PreparsedWord::kHasCapitalWordEntries;
    }
}

void ParseChartCreator::MakeHyphenSeqs(std::vector<PreparsedWord>* words) {
    const std::size_t n = std::min<std::size_t>(words->size(), fSentence->fNumWords);
    long start = -1;
    int digits = 0;
    for (std::size_t w = 0; w < n; ++w) {
        const PreparsedWord& word = (*words)[w];
        // A new start abandons a sequence still open and its digit count.
        if (word.hyphenSeqStart) {
            start = static_cast<long>(w);
            digits = 0;
        }
        if (start >= 0)
            digits += static_cast<int>(std::count_if(word.text.begin(), word.text.end(),
                                                     [](char c) { return IsDigit(static_cast<unsigned char>(c)); }));
        // An end with no open start is ignored. One word may be both start and end.
        if (!word.hyphenSeqEnd || start < 0) continue;
        const PreparsedWord& first = (*words)[start];
        // A sequence whose first or last word begins with punctuation or a double-byte character
        // gives no sense, but it is still closed below.
        if (!first.text.empty() && !word.text.empty() && IsAlnum(static_cast<unsigned char>(first.text[0])) &&
            IsAlnum(static_cast<unsigned char>(word.text[0]))) {
            PreparseSense sense;
            // Two digits anywhere make it numeric, as in "mid-30s". With a single digit the first
            // word must begin with it and the last be at most two bytes: "3-D" is numeric,
            // "4-door" is not.
            bool numeric = digits >= 2 || (IsDigit(static_cast<unsigned char>(first.text[0])) && word.text.size() <= 2);
            sense.kind = numeric ? PreparseSense::kNumericHyphenSequence : PreparseSense::kHyphenSequence;
            for (long i = start; i <= static_cast<long>(w); ++i) {
                // Rebuilds the text as written, with a blank only where white space stood between
                // two words, and none after the last.
                sense.text += (*words)[i].text;
                if (i < static_cast<long>(w) && (*words)[i].whiteSpaceFollows) sense.text += ' ';
            }
            sense.first = static_cast<std::uint16_t>(start);
            sense.last = static_cast<std::uint16_t>(w);
            fSentence->fSenses.push_back(sense);
        }
        start = -1;
    }
}

void ParseChartCreator::MakeOneHyphenSequenceEntryAndPutIntoChart(const PreparseSense& sense, const char* row,
                                                                  const Dictionary_EX& dictionary) {
    // The sequence's English stands in the Japanese as literal text: in braces, so that
    // extraction does not read its letters as romaji.
    FinePOS_EX finePOS =
        CreateParaphraseInTempDict(dictionary, kHyphenSeqString, "{" + sense.text + "}", row).GetFinePOS();
    // The P value grows with the number of words covered: words 4 to 6 multiply it by 3. The
    // product is worked out as a long and clamped, because 12000 times 3 would not fit the 16 bits
    // it is stored in.
    long p = static_cast<long>(finePOS.GetPValue()) * (sense.last - sense.first + 1);
    finePOS.SetPValue(static_cast<std::int16_t>(std::clamp<long>(p, -32768, 32767)));
    // The length is again counted in words beyond the first, so words 4 to 6 give 2.
    FillChartEntry(finePOS, static_cast<short>(sense.first), static_cast<std::uint16_t>(sense.last - sense.first), false);
}

void ParseChartCreator::MakeHyphenSequenceEntries(const PreparseSense& sense, const Dictionary_EX& dictionary) {
    for (const char* row : kHyphenTable) MakeOneHyphenSequenceEntryAndPutIntoChart(sense, row, dictionary);
}

void ParseChartCreator::MakeNumericHyphenSequenceEntries(const PreparseSense& sense, const Dictionary_EX& dictionary) {
    MakeOneHyphenSequenceEntryAndPutIntoChart(sense, "N_HYPHEN", dictionary);
}

void ParseChartCreator::SetCellFlags(const std::vector<PreparsedWord>& words) {
    const std::size_t n = std::min<std::size_t>(words.size(), fSentence->fNumWords);
    for (std::size_t w = 0; w < n; ++w) {
        // Row 0 holds the one-word spans. The flags are added to those the cell already has, never
        // cleared.
        PCHART_CELL& cell = fSentence->Cell(0, w);
        if (!words[w].text.empty() && IsUpper(static_cast<unsigned char>(words[w].text[0]))) cell.flags |= kCellUpperInitial;
        if (words[w].flags & PreparsedWord::kTrueCapital) cell.flags |= kCellTrueCapital;
        if (words[w].flags & PreparsedWord::kUpperCaseMatch) cell.flags |= kCellUpperCaseMatch;
        if (words[w].flags & PreparsedWord::kLowerCaseMatch) cell.flags |= kCellLowerCaseMatch;
    }
}
