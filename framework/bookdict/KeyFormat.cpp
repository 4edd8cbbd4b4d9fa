/*
 * Turns two-byte JIS keys into the form an index holds, and orders search keys against stored
 * entries one unit at a time. formatIndexKey drops symbols and folds kana and letters as the flag
 * bytes ask, makeContinueKey derives a scan bound from a normalised key, and compareIndexKey does
 * the ordering. The last two share a pass number, which from 1 to 5 lets a long vowel mark stand
 * for one of the five vowels. Nothing is kept between calls.
 */
#include "framework/bookdict/KeyFormat.h"

#include <cstring>

namespace bookdict {
namespace {

constexpr unsigned kLongVowel = 0x213C;
constexpr unsigned kMiddleDot = 0x2126, kApostrophe = 0x2147, kMinus = 0x215D, kSpace = 0x2121;

// Vowel of each kana cell 0x21 to 0x76 (a, i, u, e, o, or n for ん).
constexpr char kVowels[] = "aaiiuueeoo" "aaiiuueeoo" "aaiiuueeoo" "aaiiuuueeoo" "aiueo" "aaaiiiuuueeeooo"
                           "aiueo" "aauuoo" "aiueo" "aaieo" "n" "u" "a" "e";
// The table is indexed by position, so a letter too many or too few would shift the vowels of the
// cells after it; the build stops instead.
static_assert(sizeof(kVowels) - 1 == 0x76 - 0x21 + 1);

// Gives the full-size vowel of a kana cell, and ん for ん itself. The cell must lie in 0x21 to 0x76,
// which the caller ensures with isKana.
unsigned vowelCell(unsigned cell) {
    switch (kVowels[cell - 0x21]) {
    case 'a': return 0x22;
    case 'i': return 0x24;
    case 'u': return 0x26;
    case 'e': return 0x28;
    case 'o': return 0x2A;
    default: return 0x73;
    }
}

bool isDroppedSymbol(unsigned c) {
    bool symbol = (c >= 0x2122 && c <= 0x227E) || (c >= 0x2821 && c <= 0x2F7E);
    if (!symbol) return false;
    // The middle dot, apostrophe, minus and long vowel mark must survive here because
    // formatIndexKey decides on them later by their own flag fields.
    return !(c == kMiddleDot || c == 0x2129 || c == 0x212B || c == 0x212C || (c >= 0x2133 && c <= 0x213A) ||
             c == kLongVowel || c == kApostrophe || c == kMinus);
}

unsigned toUpper(unsigned c) {
    if ((c >= 0x2361 && c <= 0x237A) || (c >= 0x2641 && c <= 0x2658)) return c - 0x20;
    if (c >= 0x2751 && c <= 0x2771) return c - 0x30;
    return c;
}

unsigned toLower(unsigned c) {
    if ((c >= 0x2341 && c <= 0x235A) || (c >= 0x2621 && c <= 0x2638)) return c + 0x20;
    if (c >= 0x2721 && c <= 0x2741) return c + 0x30;
    return c;
}

void put(std::string& out, unsigned c) {
    out.push_back(char(c >> 8));
    out.push_back(char(c & 0xFF));
}

// An empty string gives 0, which is not kana, so a long vowel mark at the start of a key has
// nothing to lengthen and stays as it is.
unsigned lastUnit(const std::string& s) { return s.size() >= 2 ? jisUnit(s, s.size() - 2) : 0; }

std::string reversed(const std::string& s) {
    std::string r;
    for (std::size_t i = s.size(); i >= 2; i -= 2) r.append(s, i - 2, 2);
    return r;
}

}  // namespace

bool isKana(unsigned c) {
    unsigned row = c >> 8, cell = c & 0xFF;
    return (row == 0x24 || row == 0x25) && cell >= 0x21 && cell <= 0x76;
}

bool isSkippableMark(unsigned c) { return c == kSpace || c == kMiddleDot || c == kApostrophe || c == kMinus; }

std::string formatIndexKey(std::string_view raw, uint8_t kind, uint8_t a, uint8_t b, uint8_t cflags) {
    std::string out;
    if (raw.size() > kMaxKeyBytes) return out;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        unsigned c = jisUnit(raw, i);
        if (c == 0) break;
        if (isDroppedSymbol(c)) continue;
        // Katakana lies one row above hiragana: カ 0x252B becomes か 0x242B.
        if ((a & 0xC0) == 0 && c >= 0x2521 && c <= 0x2576) c -= 0x100;
        if ((a & 0x30) == 0) c = toUpper(c);
        if ((a & 0x0C) == 0 && (c == kMiddleDot || c == kApostrophe || c == kMinus)) continue;
        if (c == kLongVowel) {
            unsigned mode = a & 3;
            if (mode == 2) continue;
            // The mark takes the row of the kana already written. With zero flags カー (0x252B
            // 0x213C) first yields 0x242B, whose vowel is a, so the mark becomes 0x2422 and the
            // key reads かあ.
            if (mode == 0 && isKana(lastUnit(out))) {
                unsigned prev = lastUnit(out);
                c = (prev & 0xFF00) | vowelCell(prev & 0xFF);
            }
        }
        if (isKana(c)) {
            unsigned row = c & 0xFF00, cell = c & 0xFF;
            if ((b & 0xC0) == 0 && cell == 0x43) cell = 0x44;
            if ((b & 0x30) == 0) {
                if (cell == 0x63 || cell == 0x65 || cell == 0x67 || cell == 0x6E) cell += 1;
                else if (cell == 0x75) cell = 0x2B;
                else if (cell == 0x76) cell = 0x31;
            }
            if ((b & 0x0C) == 0 && (cell == 0x21 || cell == 0x23 || cell == 0x25 || cell == 0x27 || cell == 0x29))
                cell += 1;
            // A voiced cell directly follows its plain one, so が 0x2C becomes か 0x2B. Cell 0x74
            // has no such neighbour and goes to う.
            if ((b & 0x03) == 0) {
                static constexpr unsigned char voiced[] = {0x2C, 0x2E, 0x30, 0x32, 0x34, 0x36, 0x38, 0x3A, 0x3C, 0x3E,
                                                           0x40, 0x42, 0x45, 0x47, 0x49, 0x50, 0x53, 0x56, 0x59, 0x5C};
                if (std::memchr(voiced, int(cell), sizeof voiced)) cell -= 1;
                else if (cell == 0x74) cell = 0x26;
            }
            // は, ば and ぱ are consecutive, hence two steps back from 0x51 to 0x4F.
            if ((cflags & 0xC0) == 0 && (cell == 0x51 || cell == 0x54 || cell == 0x57 || cell == 0x5A || cell == 0x5D))
                cell -= 2;
            c = row | cell;
        }
        put(out, c);
    }
    // Reversal must come last, because a long vowel mark needs the kana before it in reading
    // order.
    if (kind >= 0x70 && kind <= 0x7F) out = reversed(out);
    return out;
}

std::string makeContinueKey(std::string_view normalised, int pass) {
    std::string out;
    for (std::size_t i = 0; i + 1 < normalised.size(); i += 2) {
        unsigned c = jisUnit(normalised, i);
        if (isSkippableMark(c)) continue;
        c = toLower(c);
        // Pass 1 gives ア 0x2522 and pass 5 gives オ 0x252A; pass 0 keeps the mark.
        if (pass > 0 && c == kLongVowel) c = 0x2520 + 2 * unsigned(pass);
        put(out, c);
    }
    return out;
}

KeyCompare compareIndexKey(std::string_view search, std::span<const uint8_t> entry, int pass, int mode,
                           int prefixMatch) {
    std::size_t sEnd = search.size() & ~std::size_t(1);
    std::size_t eEnd = entry.size() & ~std::size_t(1);
    for (std::size_t i = 0; i < sEnd; i += 2)
        if (jisUnit(search, i) == 0) {
            sEnd = i;
            break;
        }
    for (std::size_t j = 0; j < eEnd; j += 2)
        if ((entry[j] | entry[j + 1]) == 0) {
            eEnd = j;
            break;
        }
    auto entryUnit = [&](std::size_t j) { return unsigned(entry[j]) << 8 | entry[j + 1]; };
    std::size_t i = 0, j = 0;
    for (;;) {
        if (mode & kSkipMarksInSearch)
            while (i < sEnd && isSkippableMark(jisUnit(search, i))) i += 2;
        if (mode & kSkipMarksInEntry)
            while (j < eEnd && isSkippableMark(entryUnit(j))) j += 2;
        // The search key is used up. With prefixMatch 1 a longer entry still gives 0, a match;
        // with 0 it gives -1, so the search key sorts first.
        if (i >= sEnd) return {j >= eEnd ? 0 : prefixMatch - 1, false};
        if (j >= eEnd) return {1, true};
        unsigned s = jisUnit(search, i), e = entryUnit(j);
        // Applies to a mark in the final unit of the search key, and borrows the entry's row so
        // that hiragana and katakana entries both can match.
        if (pass > 0 && s == kLongVowel && i + 2 >= sEnd && isKana(e)) s = (e & 0xFF00) | (0x20 + 2 * unsigned(pass));
        if (mode & kKanaAlike) {
            if ((s >> 8) == 0x24) s += 0x100;
            if ((e >> 8) == 0x24) e += 0x100;
        }
        if (mode & kFoldCase) {
            s = toLower(s);
            e = toLower(e);
        }
        if (s != e) return {int(s) - int(e), false};
        i += 2;
        j += 2;
    }
}

}  // namespace bookdict
