/*
 * Recognises the form of an inflected Japanese word and gives another word the same form, working
 * on romanised text throughout. FindInflectPattern cuts the word at its dictionary length and lets
 * TestEnding weigh the cells of one class row, primary and variant, keeping the best match in
 * variables the caller owns. The column found is the form, and column 0 holds the dictionary form.
 * CInflectAltword goes the other way: it takes the pattern and tail already recorded in the
 * AW_SET, so these must be there before it is called, and joins stem, cell ending and tail before
 * turning them into kana.
 */
#include "engine/transfer/AltWordInflection.h"

#include "engine/linguistics/pkana.h"
#include "engine/parser/DictType.h"
#include "engine/tokens/dbcsval.h"
#include "engine/transfer/JapaneseWordForms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The JPOS numbers of the w-row classes, whose romanised dictionary form loses its w before a
// vowel (買う is ka-u, not ka-wu): VCw, VCww, ADJRUTAcw, ADJTAcw, ADJTAtecw, ADJTAtecw2, VADJcw.
bool IsWRowClass(JPOSN n) {
    switch (n) {
    case 40: case 41: case 115: case 122: case 130: case 139: case 155: return true;
    default: return false;
    }
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// For any other class the result is null and *which is left as it was, so callers test the result
// before they use *which.
const AWSet* SetForGrossClass(int grossClass, ePOSForAWSet* which) {
    if (grossClass == 3) {
        *which = kAWSetAdjectives;
        return &GetAWSet(kAWSetAdjectives);
    }
    if (grossClass == 2) {
        *which = kAWSetVerbs;
        return &GetAWSet(kAWSetVerbs);
    }
    return nullptr;
}

// The -1 for a class without a row makes recognition fail and makes CInflectAltword fall back to
// the uninflected translation.
int RowOf(const AWSet& set, JPOSN n) {
    if (n == 0) return -1;  // rows without a class are never chosen by a number
    for (int r = 0; r < set.rowCount; ++r)
        if (set.rowJPOSN[r] == n) return r;
    return -1;
}

// The byte positions at which the characters of a Shift-JIS text start; a lead byte before the
// end is a character of its own.
std::vector<std::size_t> CharacterStarts(const char* text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; text[i];) {
        starts.push_back(i);
        // The test of the next byte keeps a final lead byte from carrying i past the terminating
        // zero.
        i += IsSJISLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] ? 2 : 1;
    }
    return starts;
}

// The offset recorded at the largest position not above `limit` that has one, or 0.
int OffsetAtOrBefore(const std::vector<int>& offsets, long limit) {
    // A recorded 0 means that no offset is known there, so the search goes on to the left. A
    // negative limit skips the loop and gives 0.
    for (long k = std::min<long>(limit, static_cast<long>(offsets.size()) - 1); k >= 0; --k)
        if (offsets[static_cast<std::size_t>(k)] != 0) return offsets[static_cast<std::size_t>(k)];
    return 0;
}

using VariantGrid = std::map<std::tuple<int, int, int>, ALTWORD_INFLECT_ATOM>;

// Keys are set, row and form. The set number is stored as the data has it and looked up as the
// integer value of ePOSForAWSet, so the two numberings must agree.
VariantGrid BuildVariantGrid() {
    VariantGrid grid;
    for (int i = 0; i < kAltWordVariantSourceCount; ++i) {
        const AltWordVariantSource& v = kAltWordVariantSources[i];
        const ePOSForAWSet which = v.set == 0 ? kAWSetVerbs : kAWSetAdjectives;
        const AWSet& set = GetAWSet(which);
        const int row = RowOf(set, JPOSStrToN(FindPOS_J_Target(v.rowName)));
        int form = -1;
        for (int f = 0; f < set.formCount; ++f)
            if (set.formNames[f] && std::strcmp(set.formNames[f], v.formName) == 0) form = f;
        if (row < 0 || form < 0) continue;  // the data test reports such a cell
        const std::uint16_t flags =
            v.flags < 0 ? set.cells[row][form].formFlags : static_cast<std::uint16_t>(v.flags);
        // With emplace the first variant for a cell stays and a later one with the same key is
        // ignored.
        grid.emplace(std::make_tuple(v.set, row, form), ALTWORD_INFLECT_ATOM{v.stemEnding, v.suffix, flags});
    }
    return grid;
}

// The occurrence a chosen alternative is inflected for: the recorded one with the same Japanese
// POS word, dictionary length and text, else the last one recorded.
const JInfl_t* OccurrenceOf(const AW_SET& set, const char* japanese, const DICT_SOURCE& source) {
    // Null comes back only when nothing is recorded. The pointer leads into set.inflections and
    // holds only as long as that list is unchanged.
    if (set.inflections.empty()) return nullptr;
    for (const JInfl_t& known : set.inflections)
        if (known.jposWord == source.jposAndMarks && known.dictLength == source.japaneseDictLength &&
            known.japanese == (japanese ? japanese : ""))
            return &known;
    return &set.inflections.back();
}

char* NewText(const std::string& text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy.release();
}

}  // namespace

const ALTWORD_INFLECT_ATOM* AltWordVariantCell(ePOSForAWSet set, int row, int form) {
    // Built on the first call and constant from then on, so the returned pointers stay valid until
    // the program ends.
    static const VariantGrid grid = BuildVariantGrid();
    auto it = grid.find(std::make_tuple(static_cast<int>(set), row, form));
    return it == grid.end() ? nullptr : &it->second;
}

bool KEndsWith(const char* text, const char* ending) {
    const std::vector<std::size_t> textStarts = CharacterStarts(text);
    const std::vector<std::size_t> endingStarts = CharacterStarts(ending);
    if (textStarts.size() < endingStarts.size()) return false;
    // Takes as many characters from the end as the ending has and compares them whole. The text 83
    // 5C does not end with the single byte 5C, because its last character starts at 83. An empty
    // ending compares the empty rest and matches any text.
    const std::size_t from = endingStarts.empty() ? std::strlen(text) : textStarts[textStarts.size() - endingStarts.size()];
    return std::strcmp(text + from, ending) == 0;
}

// Preference runs from stem priority through suffix length and context flags to the length of the
// matching stem ending. For the remainder "tari", a prefix cell "ta" loses to a cell "tari" in
// either order of testing, unless "ta" has priority. The best-match variables change only on
// acceptance; the caller starts the lengths at -1 and the flags at false.
bool TestEnding(const ALTWORD_INFLECT_ATOM* cell, std::uint16_t jposWord, const char* remainder, const char* text,
                int* bestLength, int* bestStemLength, bool* bestContext, bool* bestPriority) {
    const std::string& suffix = cell->ending;
    // A cell without a suffix cannot be recognised, so an empty remainder matches nothing.
    if (suffix.empty()) return false;
    const std::uint16_t context = cell->formFlags & kAWContextMask;
    // Every context bit of the cell must be set in the word; a cell without such bits fits any
    // word.
    if ((jposWord & context) != context) return false;
    const std::size_t restLength = std::strlen(remainder);
    if (cell->formFlags & kAWPrefixSuffix) {
        if (restLength < suffix.size() || std::memcmp(remainder, suffix.data(), suffix.size()) != 0) return false;
    } else if (suffix != remainder) {
        return false;
    }
    const int length = static_cast<int>(suffix.size());
    const bool priorityCell = (cell->formFlags & kAWStemPriority) != 0;
    // A shorter suffix can win only by bringing in priority that the best match lacks, so all
    // others leave here.
    if (length < *bestLength && !(priorityCell && !*bestPriority)) return false;

    const std::string stem(text, static_cast<std::size_t>(remainder - text));
    // A stem ending that is missing does not reject the cell; it only scores 0 and takes away any
    // claim to priority.
    const int stemLength = KEndsWith(stem.c_str(), cell->stemReplacement.c_str())
                               ? static_cast<int>(cell->stemReplacement.size())
                               : 0;
    const bool priority = priorityCell && stemLength > 0;

    bool accept;
    if (priority && !*bestPriority) {
        accept = true;
    } else if (!priority && *bestPriority) {
        accept = false;
    } else if (length != *bestLength) {
        accept = length > *bestLength;
    } else {
        // The same test as against kAWContextMask, since its bits are all those from 0x0400 up in
        // a 16-bit value.
        const bool hasContext = cell->formFlags >= 0x0400;
        if (hasContext && !*bestContext) accept = true;
        else if (!hasContext && *bestContext) accept = false;
        else accept = stemLength > *bestStemLength;
    }
    if (!accept) return false;
    *bestPriority = priority;
    *bestLength = length;
    *bestStemLength = stemLength;
    *bestContext = cell->formFlags > 0x03FF;
    return true;
}

std::int16_t FindInflectPattern(std::string* base, std::string* tail, const std::string& japanese,
                                const DICT_SOURCE& source, short grossClass) {
    tail->clear();
    // Leaves the outputs usable on failure: the base is the word itself and the tail is empty.
    auto fail = [&]() -> std::int16_t {
        *base = japanese;
        tail->clear();
        return -1;
    };
    // The low byte is the class number; the context flags that TestEnding reads sit in the high
    // bits of the same word.
    const JPOSN n = source.jposAndMarks & 0xFF;
    const std::size_t dictLength = source.japaneseDictLength;
    ePOSForAWSet which{};
    const AWSet* set = SetForGrossClass(grossClass, &which);
    if (!set) return fail();
    const int row = RowOf(*set, n);
    // A length of 0xFFFF stands for no dictionary stem; CInflectAltword writes it when there is no
    // choice.
    if (row < 0 || source.japaneseDictLength == 0xFFFF) return fail();

    std::vector<int> offsets;
    std::string romaji = SyllableAwareKanaToRomaji(japanese, &offsets);
    // The offsets lead from romanised positions to kana bytes, so once the romanised text has
    // changed they are measured again.
    if (MaybeVCrFromSurface(romaji, n)) {
        offsets.clear();
        romaji = SyllableAwareKanaToRomaji(RomajiToKana(romaji, true), &offsets);
    }

    // The number of leading bytes of the Japanese that belong to the stem, to be put back into the
    // base at the end.
    long cut;
    if (dictLength < romaji.size())
        cut = OffsetAtOrBefore(offsets, static_cast<long>(dictLength));
    else
        cut = static_cast<long>(japanese.size());
    // Must come before the next step, which reads romaji[dictLength - 1], and before the remainder
    // is taken at dictLength.
    if (romaji.size() < dictLength) return fail();

    // Puts back the w that kana does not show. With "kau" and a length of 3, position 2 holds u,
    // so the text becomes "kawu" with the stem "kaw" and the remainder "u". The kana of that vowel
    // now belongs to the ending, so cut goes back by its two bytes.
    if (dictLength >= 1 && IsVowel(romaji[dictLength - 1]) && IsWRowClass(n)) {
        romaji.insert(dictLength - 1, 1, 'w');
        cut -= 2;
    }

    // Both pointers lead into romaji, which must not change until the remainder has been copied;
    // the base is built in a copy for that reason.
    const char* text = romaji.c_str();
    const char* remainder = text + dictLength;
    int bestLength = -1, bestStemLength = -1;
    bool bestContext = false, bestPriority = false;
    int form = -1;
    const ALTWORD_INFLECT_ATOM* recognised = nullptr;
    // All columns are tried, since a later one may match better. On a full tie the primary cell
    // stays ahead of its variant and an earlier column ahead of a later one.
    for (int u = 0; u < set->formCount; ++u) {
        const ALTWORD_INFLECT_ATOM* primary = &set->cells[row][u];
        if (TestEnding(primary, source.jposAndMarks, remainder, text, &bestLength, &bestStemLength, &bestContext,
                       &bestPriority)) {
            form = u;
            recognised = primary;
        }
        if (const ALTWORD_INFLECT_ATOM* variant = AltWordVariantCell(which, row, u)) {
            if (TestEnding(variant, source.jposAndMarks, remainder, text, &bestLength, &bestStemLength, &bestContext,
                           &bestPriority)) {
                form = u;
                recognised = variant;
            }
        }
    }
    if (form < 0) return fail();

    const std::string rest(remainder);
    // Only a cell with kAWPrefixSuffix can leave a tail: "ta" recognised in "tari" leaves "ri".
    if (rest.size() > static_cast<std::size_t>(bestLength)) *tail = rest.substr(static_cast<std::size_t>(bestLength));

    // The dictionary form: the stem with the class's own stem ending and dictionary suffix.
    std::string w = romaji;
    std::size_t stemEnd = dictLength;
    const std::string& ending = recognised->stemReplacement;
    if (!ending.empty()) {
        const std::string& dictionaryEnding = set->cells[row][0].stemReplacement;
        // Swaps the form's stem ending for that of column 0. If these are "t" and "w", "kat"
        // becomes "kaw" and stemEnd is 3 - 1 + 1 = 3.
        if (KEndsWith(w.substr(0, stemEnd).c_str(), ending.c_str())) {
            w.replace(stemEnd - ending.size(), ending.size(), dictionaryEnding);
            stemEnd = stemEnd - ending.size() + dictionaryEnding.size();
        }
        // The stem ending may have changed, so the part copied back from the sentence has to stop
        // before it; otherwise the inflected kana would overwrite the dictionary form.
        cut = std::min<long>(cut, OffsetAtOrBefore(offsets, static_cast<long>(dictLength) -
                                                                 static_cast<long>(ending.size())));
    }
    // Drops the inflected remainder, so that only the stem is left to take the dictionary suffix.
    w.resize(stemEnd);
    w += "-" + set->cells[row][0].ending;
    *base = RomajiToKana(w, false);

    // The part before the inflecting kana stays as the sentence wrote it.
    if (cut > 0 && static_cast<std::size_t>(cut) <= japanese.size() && base->size() >= static_cast<std::size_t>(cut) &&
        BytesToChars(base->c_str(), static_cast<unsigned long>(cut), nullptr))
        base->replace(0, static_cast<std::size_t>(cut), japanese, 0, static_cast<std::size_t>(cut));
    return static_cast<std::int16_t>(form);
}

std::string GetJapaneseBaseForm(const std::string& japanese, const DICT_SOURCE& source) {
    const JPOSN n = source.jposAndMarks & 0xFF;
    // Class 0 gets -1, for which there is no set, so the word comes back unchanged.
    const short gross = n == 0 ? -1 : static_cast<short>(FindGrossJPOS(JPOSNToStr(n)));
    std::string base, tail;
    FindInflectPattern(&base, &tail, japanese, source, gross);
    return base;
}

void CInflectAltword(char** out, DICT_SOURCE* outSource, const char* japanese, const DICT_SOURCE* source,
                     const AW_SET* set, CanBeNull<POSAndParaphrase> choice) {
    *outSource = *source;
    if (choice.IsNull()) {
        // This length makes FindInflectPattern refuse the source, and the mask drops the context
        // flags but keeps the class.
        outSource->japaneseDictLength = 0xFFFF;
        outSource->jposAndMarks &= 0x00FF;
        outSource->dictionaryId = kDictSourceSpecialDictionaryID;
        *out = nullptr;
        return;
    }
    const POSAndParaphrase& pair = *choice;
    const std::string cooked = pair.paraphrase.GetCookedTranslation();
    std::string kana = RomajiToKana(cooked, true);
    set->romajiOption.ConvertStringIfNecessary(&kana);
    // FindInflectPattern cuts romanised kana at this length, so it is measured on the converted
    // kana and not on the cooked translation.
    outSource->japaneseDictLength = static_cast<std::uint16_t>(SyllableAwareKanaToRomaji(kana).size());

    JPOSN m = JPOSStrToN(pair.paraphrase.GetTransPOS());
    // A number outside one byte leaves the copied class word as it was; m = 0 then selects no set,
    // and the raw translation is used.
    if (m >= 0 && m <= 0xFF)
        outSource->jposAndMarks = static_cast<std::uint16_t>(m);
    else
        m = 0;
    outSource->englishPos = static_cast<std::uint32_t>(POS_E_SourceToEPOSN(pair.finePOS.GetFinePOS()));
    switch (GetDictType(pair.finePOS.GetOwningEntry().GetDictionary())) {
    case kSystemDict:
    case kUserDict:
    case kTechnicalDict: outSource->dictionaryId = pair.finePOS.GetOwningEntry().GetDictionary().GetID(); break;
    case kSpecialDict: outSource->dictionaryId = kDictSourceSpecialDictionaryID; break;
    // Keeps the dictionary id copied from the source.
    case kMissingWordDict: break;
    }

    ePOSForAWSet which{};
    const AWSet* inflectionSet = m != 0 ? SetForGrossClass(FindGrossJPOS(JPOSNToStr(m)), &which) : nullptr;
    const JInfl_t* occurrence = OccurrenceOf(*set, japanese, *source);
    const int row = inflectionSet ? RowOf(*inflectionSet, m) : -1;
    std::string text;
    // The set follows from the replacement's class but the pattern comes from the occurrence, so
    // the pattern is checked against this set's own formCount before it is used as a column.
    if (row >= 0 && occurrence && occurrence->pattern >= 0 && occurrence->pattern < inflectionSet->formCount) {
        const ALTWORD_INFLECT_ATOM& cell = inflectionSet->cells[row][occurrence->pattern];
        // Cells with context flags match only a word that carries them, so the replacement's word
        // takes over those of its form.
        outSource->jposAndMarks |= cell.formFlags & kAWContextMask;
        std::string w = cooked;
        if (!cell.stemReplacement.empty() && !w.empty()) {
            // The romanised end of the word: the letters, blanks and hyphens after its last
            // other byte. Its hyphens go, so that the dictionary stem ending is last.
            std::size_t start = 0;
            // Runs down to 1, so start stays 0 when no other byte is found. The check for an empty
            // w above keeps size() - 1 from wrapping round.
            for (std::size_t i = w.size() - 1; i >= 1; --i) {
                const auto c = static_cast<unsigned char>(w[i]);
                if (c == ' ' || c == '-' || IsAsciiLetter(c)) continue;
                start = i;
                break;
            }
            w.erase(std::remove(w.begin() + static_cast<std::ptrdiff_t>(start), w.end(), '-'), w.end());
            unsigned short count = 0;
            char* at = WherePinTail(w.data(), inflectionSet->cells[row][0].stemReplacement.c_str(), &count, nullptr);
            // Kept as an index, because the replacement below may move the buffer that at points
            // into.
            const std::size_t position = static_cast<std::size_t>(at - w.data());
            const std::string& stem = cell.stemReplacement;
            // Everything from position on gives way to the cell's stem ending without its first
            // count characters; if count covers the whole ending, the text is only cut.
            w.replace(position, std::string::npos, count < stem.size() ? stem.substr(count) : std::string());
        }
        w += "-" + cell.ending;
        w += occurrence->tail;
        // Works on the romanised word, so it has to come before the conversion to kana. It is the
        // counterpart of MaybeVCrFromSurface in FindInflectPattern.
        MaybeVCrToSurface(w, m);
        text = RomajiToKana(w, false);
    } else {
        text = pair.paraphrase.GetRawTranslation();
    }
    // Applies to both branches, so an uninflected translation follows the same option as an
    // inflected one.
    set->romajiOption.ConvertStringIfNecessary(&text);
    *out = NewText(text);
}

void GetInflectionsFromAltWordID(const AW_SET& set, std::vector<InflectionAndUDPOSID>* out,
                                 CanBeNull<POSAndParaphrase> choice) {
    out->clear();
    if (choice.IsNull()) return;
    const POSAndParaphrase mapped = MapToOriginalEntryIfNecessary(*choice, set);
    const FinePOS_EX base = mapped.finePOS.GetBaseForm();
    for (auto form = base.GetCFIterator_start(); !form.IsAtEnd(); ++form) {
        const FinePOS_EX finePOS = *form;
        const UDPOS udpos = POSToEType(finePOS);
        // The first form found for a class is kept and later ones are skipped, so the order of the
        // iterator decides which text is listed.
        if (std::any_of(out->begin(), out->end(), [&](const InflectionAndUDPOSID& known) { return known.udpos == udpos; }))
            continue;
        const Entry_EX entry = finePOS.GetOwningEntry();
        const char* peeked = entry.PeekSrcText();
        // A null from PeekSrcText falls back to GetSrcText; otherwise the peeked text is copied,
        // so the list owns its strings.
        out->push_back({udpos, peeked ? std::string(peeked) : entry.GetSrcText()});
    }
}

// Translates one class numbering into another: gross class 27 gives 3 and 32 gives 2. A source
// without an English POS and a class not listed both give 0.
std::int32_t GetGrossPOSFromDictSource(const DICT_SOURCE& source) {
    const POS_E_Source pos = EPOSNToPOS_E_Source(static_cast<EPOSN>(source.englishPos));
    if (pos == 0) return 0;
    switch (FindGrossEPOS(pos)) {
    case 27: return 3;
    case 28: return 4;
    case 29: return 1;
    case 31: return 7;
    case 32: return 2;
    case 33: return 6;
    case 34: return 5;
    default: return 0;
    }
}
