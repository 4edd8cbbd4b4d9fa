/*
 * Names, numbers and classifies English parts of speech, and orders and matches English dictionary
 * keys. Classification goes from a code to its name and on through constant tables: the external
 * number by binary search, category membership by a sorted list backed by a few rules on names,
 * the gross class by rows that ask for a prefix or for membership. Static memos around the Compute
 * functions keep answers already worked out. The comparisons, the folded prefix and the folded key
 * share one rule for letter case and double-byte characters and must change together, or sorted
 * data and look-ups would disagree.
 */
#include "engine/linguistics/linguistics_e_source.h"

#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/NumberMemo.h"
#include "engine/tokens/ModuleInit.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

// The English modules use block allocation and shared counters from the start.
BlockAllocation_ModuleInit sSourceTablesBlockAllocationInit;
Shared_ModuleInit sSourceTablesSharedInit;

bool isUpper(unsigned char b) { return b >= 'A' && b <= 'Z'; }
bool isWhite(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
// Folds ASCII only and ignores the locale, so bytes from 0x80 up pass through unchanged.
unsigned char lower(unsigned char b) { return isUpper(b) ? static_cast<unsigned char>(b + ('a' - 'A')) : b; }
unsigned char upper(unsigned char b) {
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - ('a' - 'A')) : b;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

using ascii_letters::startsWith;

// A name made of the prefix and two decimal digits, perhaps followed by more characters.
bool prefixAndTwoDigits(const char* name, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    // A name shorter than the prefix already fails strncmp, and name[n + 1] is read only when
    // name[n] is a digit, so the test does not run past the NUL.
    return std::strncmp(name, prefix, n) == 0 && isDigit(name[n]) && isDigit(name[n + 1]);
}

bool isVerbClassName(const char* name) { return prefixAndTwoDigits(name, "VI") || prefixAndTwoDigits(name, "VT"); }
bool isAdjectiveClassName(const char* name) {
    return prefixAndTwoDigits(name, "ADJ") || prefixAndTwoDigits(name, "HOWADJ") || prefixAndTwoDigits(name, "HOW2ADJ");
}

}  // namespace

// The generator checks the count, so the database is ready before any static initialiser runs.
const NameTable gSourcePOSDatabase{kE_Source_POSNames, kNumSourcePOS};

// FindGrossEPOS takes the first row that fits, so the order matters: ADJUNCT with -1 stands before
// ADJ, or names starting with ADJUNCT would come out as 29.
const GPOSMatcherRow fGPOSMatcher[kNumGPOSMatcherRows] = {
    {27, nullptr}, {28, nullptr}, {-1, "ADJUNCT"}, {29, "ADJ"},    {30, "AUX"},
    {31, nullptr}, {32, "ADV"},   {33, "PREP"},    {34, "CONJ"},   {35, "INTERJ"},
};

const char* POS_E_SourceName(unsigned code) { return gSourcePOSDatabase.Name(code); }

POS_E_Source FindPOS_E_Source(const char* name) {
    const NameIndex index{gSourcePOSDatabase, kE_Source_POSNameSlots, NameSlotCount(kNumSourcePOS)};
    return POS_E_Source(index.Find(name));
}

std::ostream& operator<<(std::ostream& out, POS_E_Source pos) {
    if (const char* name = POS_E_SourceName(pos))
        out << name;
    else
        out.setstate(std::ios_base::badbit);
    return out;
}

namespace {

// Gets the number by name: the name is first replaced by that of its family, then looked up. A
// name starting with CHAPT, for instance, is searched as "N". A code without a name, or a name
// without a row, gives kNoEPOSN.
EPOSN ComputePOS_E_SourceToEPOSN(POS_E_Source pos) {
    const char* name = POS_E_SourceName(pos);
    if (!name) return kNoEPOSN;
    // Whole families leave the engine under one number. "CONJas" keeps the number of its own
    // that it was given later.
    if (startsWith(name, "ADJUNCT"))
        name = "ADV";
    else if (startsWith(name, "CHAPT") || startsWith(name, "N_") || startsWith(name, "SIZE") || startsWith(name, "TITLE"))
        name = "N";
    else if (startsWith(name, "CONJ") && std::strcmp(name, "CONJas") != 0)
        name = "CONJ";
    const EPOSNMapRow* end = fEPOSMap + kNumEPOSNRows;
    // The binary search relies on fEPOSMap being sorted by name in strcmp order; a row added out
    // of place could make itself or others impossible to find.
    const EPOSNMapRow* row = std::lower_bound(fEPOSMap, end, name, [](const EPOSNMapRow& r, const char* n) {
        return std::strcmp(r.name, n) < 0;
    });
    return row != end && std::strcmp(row->name, name) == 0 ? row->number : kNoEPOSN;
}

// The table is sorted by name, not number, so this is a linear scan and the first row with the
// number wins. Since families share a number, going from a code to its number and back need not
// return the same code. An unknown number gives code 0.
POS_E_Source ComputeEPOSNToPOS_E_Source(EPOSN number) {
    for (const EPOSNMapRow& row : fEPOSMap)
        if (row.number == number) return FindPOS_E_Source(row.name);
    return POS_E_Source(0);
}

std::int16_t ComputeFindGrossEPOS(POS_E_Source pos);

}  // namespace

EPOSN POS_E_SourceToEPOSN(POS_E_Source pos) {
    static NumberMemo<kNumSourcePOS> memo;
    return memo.Get(pos, [pos] { return ComputePOS_E_SourceToEPOSN(pos); });
}

POS_E_Source EPOSNToPOS_E_Source(EPOSN number) {
    static NumberMemo<4096> memo;
    return POS_E_Source(memo.Get(number, [number] { return static_cast<std::int32_t>(ComputeEPOSNToPOS_E_Source(number)); }));
}

namespace {

bool ComputeCatMatch(int category, std::uint16_t code, bool honourFlag, bool flagged);

}  // namespace

bool CatMatch(int category, std::uint16_t code, bool honourFlag, bool flagged) {
    // The limits are checked first because category indexes kCatLists and is part of the memo's
    // key below.
    if (code >= kFirstIntermediateCategory || category < 0 || category >= kNumCategoryLists) return false;
    // The parser and the transfer ask the same few lists of the same codes hundreds of
    // thousands of times a text; the lists and the names are constant.
    if (code >= kNumSourcePOS) return ComputeCatMatch(category, code, honourFlag, flagged);
    static NumberMemo<kNumCategoryLists * 3 * kNumSourcePOS, std::uint8_t> memo;
    // flagged counts only when honourFlag is set, so the two switches make three cases, not four.
    const int mode = honourFlag ? (flagged ? 2 : 1) : 0;
    // Category, mode and code are packed into one number without overlap: category 2 in mode 1
    // starts at 7 * kNumSourcePOS, and its codes end just before 8 * kNumSourcePOS.
    return memo.Get((category * 3 + mode) * kNumSourcePOS + code, [&] {
        return static_cast<std::int32_t>(ComputeCatMatch(category, code, honourFlag, flagged));
    }) != 0;
}

namespace {

// The category's own list decides when it holds the code. Only for a code that is not in the list
// do the rules on names at the end apply, and only for the five categories that have one.
bool ComputeCatMatch(int category, std::uint16_t code, bool honourFlag, bool flagged) {
    const CategoryListEntry* begin = kCatLists[category];
    // Only the low 16 bits of the count are the list's length.
    const CategoryListEntry* end = begin + (kNumCats[category] & 0xFFFF);
    // Needs the list sorted by code. One code may have several entries that differ in flag, hence
    // a range and not a single hit.
    auto [first, last] = std::equal_range(begin, end, CategoryListEntry{code, 0, 0},
                                          [](const CategoryListEntry& a, const CategoryListEntry& b) { return a.code < b.code; });
    for (const CategoryListEntry* e = first; e != last; ++e)
        if (!honourFlag || (e->flag != 0) == flagged) return true;
    // The code is listed, but not with the wanted flag: that is a final no, and the name is not
    // consulted.
    if (first != last) return false;

    const char* name = POS_E_SourceName(code);
    if (!name) return false;
    switch (category) {
    case 14:
    case 19: return isVerbClassName(name);
    case 15: return isAdjectiveClassName(name);
    case 37: return startsWith(name, "AUX");
    case 38: return startsWith(name, "CONJ");
    default: return false;
    }
}

}  // namespace

std::int16_t FindGrossEPOS(POS_E_Source pos) {
    static NumberMemo<kNumSourcePOS> memo;
    return static_cast<std::int16_t>(memo.Get(pos, [pos] { return static_cast<std::int32_t>(ComputeFindGrossEPOS(pos)); }));
}

namespace {

std::int16_t ComputeFindGrossEPOS(POS_E_Source pos) {
    const char* name = POS_E_SourceName(pos);
    if (!name) return -1;
    // A row's gross class doubles as the number of the category list to ask. The prefix is tried
    // before the list, and a prefix hit is final even when its class is -1.
    for (const GPOSMatcherRow& row : fGPOSMatcher) {
        if (row.prefix && startsWith(name, row.prefix)) return row.grossClass;
        if (row.grossClass != -1 && CatMatch(row.grossClass, pos, false, false)) return row.grossClass;
    }
    // Reached when no row took the code, so a numbered verb name missing from list 28 still counts
    // as a verb.
    if (isVerbClassName(name)) return 28;
    // Names starting with ADJ were caught by the prefix row, so this serves the HOWADJ and HOW2ADJ
    // names.
    if (isAdjectiveClassName(name)) return 29;
    return -1;
}

}  // namespace

namespace {

// One byte pair of the key order; both forms walk their bytes through it. The second byte of a
// double-byte character compares exactly, everything else with ASCII letters folded.
class KeyOrder {
public:
    // Sets difference and returns true when the pair decides the order.
    bool Step(unsigned char a, unsigned char b, int* difference) {
        // Equal bytes decide nothing but still move the state. After a second byte the next one
        // starts a new character, so a second byte whose value lies in the lead range does not
        // open another.
        if (a == b) {
            fTrail = fTrail ? false : IsSJISLeadByte(a);
            return false;
        }
        // Both sides are inside a double-byte character here, because all bytes before were equal
        // or differed only in case. So 0x41 against 0x61 gives -32 rather than a match.
        if (fTrail) {
            *difference = a - b;
            return true;
        }
        if (lower(a) != lower(b)) {
            *difference = lower(a) - lower(b);
            return true;
        }
        fTrail = IsSJISLeadByte(a);
        return false;
    }

private:
    // Carries over from one Step to the next, so each comparison needs a fresh object and must
    // feed its bytes in order from a character's start.
    bool fTrail = false;
};

}  // namespace

int StringCompare_E_Source(const char* lhsBegin, const char* lhsEnd, const char* rhsBegin, const char* rhsEnd) {
    KeyOrder order;
    int difference = 0;
    const char* r = rhsBegin;
    for (const char* l = lhsBegin; l != lhsEnd; ++l, ++r) {
        // The left key goes on where the right one ended, so it sorts after its own prefix.
        if (r == rhsEnd) return 1;
        if (order.Step(static_cast<unsigned char>(*l), static_cast<unsigned char>(*r), &difference)) return difference;
    }
    return r == rhsEnd ? 0 : -1;
}

int StringCompare_E_Source(const char* lhs, const char* rhs, std::size_t count) {
    KeyOrder order;
    int difference = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto a = static_cast<unsigned char>(lhs[i]);
        auto b = static_cast<unsigned char>(rhs[i]);
        // Covers both endings of lhs: 0 when rhs ends here too, negative when it goes on. If only
        // rhs ends, Step sees a zero byte against a non-zero one and returns a positive
        // difference.
        if (a == 0) return -static_cast<int>(b);
        if (order.Step(a, b, &difference)) return difference;
    }
    return 0;
}

int StringCompare_E_Source(const char* lhs, const char* rhs) {
    KeyOrder order;
    int difference = 0;
    for (;; ++lhs, ++rhs) {
        auto a = static_cast<unsigned char>(*lhs);
        auto b = static_cast<unsigned char>(*rhs);
        if (a == 0) return b == 0 ? 0 : -1;
        if (b == 0) return 1;
        if (order.Step(a, b, &difference)) return difference;
    }
}

int StringCompareText_E_Source(const char* text, std::size_t textMax, std::string_view key) {
    // Equal single-byte characters other than NUL decide nothing and leave no double-byte
    // character open: pass over them eight, then one at a time, before walking the order.
    const std::size_t common = std::min(textMax, key.size());
    std::size_t i = 0;
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t t, k;
        std::memcpy(&t, text + i, 8);
        std::memcpy(&k, key.data() + i, 8);
        // Beyond inequality, this stops at a byte with its high bit set or at a NUL: subtracting 1
        // from 0x00 borrows and sets the high bit, while bytes 0x01 to 0x7F leave it clear.
        // Stopping early is harmless, as the byte loop takes over from the same place.
        if (t != k || ((t | (t - kOnes)) & kHighs) != 0) break;
    }
    for (; i < common; ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        if (a != static_cast<unsigned char>(key[i]) || a == 0 || a >= 0x80) break;
    }
    // Starting with a fresh state in mid-text is right only because no byte from 0x80 up was
    // passed over, so i stands at the start of a character.
    KeyOrder order;
    int difference = 0;
    for (; i < textMax && text[i] != 0; ++i) {
        // Must come before key[i] is read: the text is longer than the key and sorts after it.
        if (i == key.size()) return 1;
        if (order.Step(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(key[i]), &difference))
            return difference;
    }
    return i == key.size() ? 0 : -1;
}

std::uint64_t FoldedPrefix_E_Source(const char* text, std::size_t length) {
    std::uint64_t prefix = 0;
    bool trail = false;
    std::size_t i = 0;
    for (; i < 8 && i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == 0) break;
        // Follows the same steps as KeyOrder: a second byte goes in unfolded and cannot open a new
        // character.
        if (trail) {
            trail = false;
        } else {
            trail = IsSJISLeadByte(b);
            b = lower(b);
        }
        prefix = prefix << 8 | b;
    }
    // The bytes after the end are zeros.
    if (i == 0) return 0;
    // Moves a short key up to the top bytes: "Cat" collects 0x636174 and is shifted by 40 bits to
    // 0x6361740000000000.
    return i == 8 ? prefix : prefix << (8 * (8 - i));
}

std::string FoldedKey_E_Source(const char* text, std::size_t length) {
    // Unlike FoldedPrefix_E_Source this does not stop at a NUL: all length bytes are taken.
    std::string key(text, length);
    bool trail = false;
    for (char& c : key) {
        auto b = static_cast<unsigned char>(c);
        if (trail) {
            trail = false;
        } else {
            c = static_cast<char>(lower(b));
            trail = IsSJISLeadByte(b);
        }
    }
    return key;
}

bool WordCompare_ESource::operator()(const std::string& lhs, const std::string& rhs) const {
    return StringCompare_E_Source(lhs.data(), lhs.data() + lhs.size(), rhs.data(), rhs.data() + rhs.size()) < 0;
}

bool Linguistics_E_Source_LookupStringMatcher(const char* textBegin, const char* textEnd, const char* keyBegin,
                                              const char* keyEnd) {
    // A permitted difference in case never changes the length. Equal lengths also let the loop
    // watch only the end of the text.
    if (textEnd - textBegin != keyEnd - keyBegin) return false;
    bool caseMismatch = false;
    for (const char *t = textBegin, *k = keyBegin; t != textEnd;) {
        auto tb = static_cast<unsigned char>(*t);
        auto kb = static_cast<unsigned char>(*k);
        // A double-byte character must match in both bytes exactly. A lead byte standing last has
        // no partner and is compared as a single byte below.
        if (IsSJISLeadByte(tb) && t + 1 != textEnd) {
            if (tb != kb || t[1] != k[1]) return false;
            t += 2;
            k += 2;
            continue;
        }
        if (tb != kb) {
            // The match has a direction: "May" in the text may meet the key "may", but "may" does
            // not meet the key "May".
            if (!isUpper(tb) || lower(tb) != kb) return false;
            caseMismatch = true;
        }
        ++t;
        ++k;
    }
    std::string key(keyBegin, keyEnd);
    if (!caseMismatch) {
        if (dictlookdump) *dictlookdump << "FOUND string in dictionary |" << key << "|\n";
        return true;
    }
    // "CDs" is the plural of the abbreviation CD, not the word "cds".
    std::ptrdiff_t length = textEnd - textBegin;
    // Only a match with a case mismatch gets here, so "CDs" still finds a key spelled "CDs". "Cds"
    // has a small letter before the s and is accepted for "cds".
    if (length >= 3 && length <= 6 && textEnd[-1] == 's' &&
        std::all_of(textBegin, textEnd - 1, [](char c) { return isUpper(static_cast<unsigned char>(c)); })) {
        if (dictlookdump) *dictlookdump << "REJECTING lookup due to XXXXs acronym parse\n";
        return false;
    }
    if (dictlookdump)
        *dictlookdump << "      Accepting cap mismatch from |" << std::string(textBegin, textEnd) << "|"
                      << " to dictionary |" << key << "|\n";
    return true;
}

bool Linguistics_E_Source_LookupStringMatcher(const char* text, const char* key) {
    return Linguistics_E_Source_LookupStringMatcher(text, text + std::strlen(text), key, key + std::strlen(key));
}

bool Linguistics_E_Source_LookupStringMatcher(const std::string& text, const char* key) {
    return Linguistics_E_Source_LookupStringMatcher(text.data(), text.data() + text.size(), key, key + std::strlen(key));
}

bool Linguistics_E_Source_LookupStringMatcher(const char* text, const std::string& key) {
    return Linguistics_E_Source_LookupStringMatcher(text, text + std::strlen(text), key.data(), key.data() + key.size());
}

bool Linguistics_E_Source_LookupStringMatcher(const std::string& text, const std::string& key) {
    return Linguistics_E_Source_LookupStringMatcher(text.data(), text.data() + text.size(), key.data(),
                                                    key.data() + key.size());
}

bool WordMatch(const char* word, const char* key) {
    for (std::size_t i = 0;; ++i) {
        auto w = static_cast<unsigned char>(word[i]);
        auto k = static_cast<unsigned char>(key[i]);
        bool match = w == k || lower(w) == k;
        // The word has ended, so the key must end here too, by a NUL or white space: "The cat"
        // matches "the", while "the" does not match "then".
        if (w == 0 || isWhite(w)) return match || k == 0 || isWhite(k);
        // This also stops the loop at the key's NUL, since a non-zero byte of the word cannot
        // match it.
        if (!match) return false;
    }
}

bool CommonGrammaticalWord(const char* word) {
    std::size_t length = std::strlen(word);
    for (const char* common : pcCommon) {
        // The cheap length test comes first; it also keeps the byte loop inside both strings.
        if (std::strlen(common) != length) continue;
        bool equal = true;
        for (std::size_t i = 0; i < length && equal; ++i)
            equal = upper(static_cast<unsigned char>(word[i])) == upper(static_cast<unsigned char>(common[i]));
        if (equal) return true;
    }
    return false;
}

bool CommonGrammaticalWord(const std::wstring& word) {
    std::vector<char> buffer(word.size() * 2 + 2);
    // Goes in as the room available, one byte less than the buffer so that the terminator fits,
    // and is then used as the length of the result.
    unsigned long produced = buffer.size() - 1;
    mapUnicodeToSJIS(word.c_str(), word.size() * sizeof(wchar_t), buffer.data(), &produced);
    buffer[std::min<std::size_t>(produced, buffer.size() - 1)] = '\0';
    return CommonGrammaticalWord(buffer.data());
}
