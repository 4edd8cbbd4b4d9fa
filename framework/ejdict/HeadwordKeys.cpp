/*
 * Checks text that callers hand in and turns headwords into index keys. The Chk functions answer 1
 * or 0 by strict rules for each sort of text, while CheckInput is looser and, like the key
 * builders, returns a status. Keys lose case, punctuation and the difference between katakana and
 * hiragana, so one key can cover several spellings. No state is kept between calls.
 */
#include "framework/ejdict/HeadwordKeys.h"

#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/MbcClass.h"

#include <cstring>

namespace ejdict {

namespace {

unsigned byteAt(const char* s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool lengthOk(const char* s, std::size_t& n) {
    n = std::strlen(s);
    return n >= 1 && n <= kMaxKeyLength;
}

// strchr also matches the terminating NUL, so a zero byte is ruled out separately.
bool isHeadwordPunctuation(unsigned b) { return std::strchr(" &',-./_", static_cast<int>(b)) && b != 0; }

// The kana checks share everything but what an unconverted character may be.
int checkKana(const char* s, bool allowKanji) {
    std::size_t n;
    if (!s || !lengthOk(s, n)) return 0;
    for (std::size_t i = 0; i < n; i += 2) {
        // Each step takes two bytes, so a single-byte character or an odd length fails.
        if (!_ismbblead(byteAt(s, i)) || i + 1 >= n) return 0;
        unsigned c = byteAt(s, i) << 8 | byteAt(s, i + 1);
        // Characters without a single-byte form pass only as 0x8163 or, where allowed, as level 1
        // or 2 kanji. Those with one must be kana, 0x815B or 0x817C, which keeps out full-width
        // letters.
        if (_mbctombb(c) == c) {
            if (c != 0x8163 && !(allowKanji && (_ismbcl1(c) || _ismbcl2(c)))) return 0;
        } else if (!_ismbchira(c) && !_ismbckata(c) && c != 0x815B && c != 0x817C) {
            return 0;
        }
    }
    return 1;
}

int checkPairs(unsigned count, yourei* const* pairs) {
    // A count of 0 passes even with a null array; otherwise both texts of each pair must be
    // present and not empty.
    if (count == 0) return 1;
    if (!pairs) return 0;
    for (unsigned i = 0; i < count; ++i) {
        const yourei* p = pairs[i];
        if (!p || !p->english || !p->japanese) return 0;
        if (!Chk1ByteStr(p->english) || !ChkMixStr(p->japanese)) return 0;
    }
    return 1;
}

}  // namespace

int ChkMidasiStrE(const char* s) {
    std::size_t n;
    if (!s || !lengthOk(s, n)) return 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned b = byteAt(s, i);
        if (_ismbblead(b)) return 0;
        if (!_isalpha(b) && !isHeadwordPunctuation(b)) return 0;
    }
    return 1;
}

int Chk1ByteStr(const char* s) {
    std::size_t n;
    if (!s || !lengthOk(s, n)) return 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!_isprint(byteAt(s, i))) return 0;
    return 1;
}

int ChkMixStr(const char* s) {
    std::size_t n;
    if (!s || !lengthOk(s, n)) return 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned b = byteAt(s, i);
        if (_ismbblead(b)) {
            // A lead byte at the very end has no partner and fails the whole text.
            if (i + 1 >= n || !_ismbcprint(b << 8 | byteAt(s, i + 1))) return 0;
            ++i;
        } else if (!_isprint(b)) {
            return 0;
        }
    }
    return 1;
}

int ChkMidasiStrJ(const char* s) { return checkKana(s, false); }

// A null string is accepted here, unlike in ChkMidasiStrJ, while an empty one still fails the
// length check.
int ChkMidasiStrK(const char* s) { return s ? checkKana(s, true) : 1; }

int ChkYurei(unsigned count, yourei* const* pairs) { return checkPairs(count, pairs); }
int ChkKurei(unsigned count, kurei* const* pairs) { return checkPairs(count, pairs); }
int ChkBunrei(unsigned count, bunrei* const* pairs) { return checkPairs(count, pairs); }

// Looks only at byte classes, not at length or at which characters they form, and accepts an empty
// key. Kinds other than the English and the two Japanese ones give kNotSetUp.
int CheckInput(const char* key, int kind) {
    if (!key) return kNotSetUp;
    std::size_t n = std::strlen(key);
    if (n == 0) return kOk;
    if (kind == kKindEJ) {
        for (std::size_t i = 0; i < n; ++i)
            if (_ismbblead(byteAt(key, i))) return kBadArgument;
        return kOk;
    }
    if (kind == kKindKNA || kind == kKindKJI) {
        for (std::size_t i = 0; i < n; i += 2)
            if (!_ismbblead(byteAt(key, i))) return kBadArgument;
        return kOk;
    }
    return kNotSetUp;
}

// "R & B" becomes "randb"; digits and other unlisted bytes stay. A key over the limit is refused
// and left empty, never shortened, since a cut key could match other words.
int ChangeMidasiStrE(const char* headword, std::string& key) {
    key.clear();
    for (const char* p = headword; *p; ++p) {
        unsigned b = static_cast<unsigned char>(*p);
        if (b >= 'A' && b <= 'Z') {
            key += static_cast<char>(b + 0x20);
        } else if (b == '&') {
            key += "and";
        } else if (!std::strchr(" ',-./_", static_cast<int>(b))) {
            key += static_cast<char>(b);
        }
        if (key.size() > kMaxKeyLength) {
            key.clear();
            return kBadArgument;
        }
    }
    return kOk;
}

// Kana mode stores only the low byte of each character and kanji mode both: 0x8341 becomes 0x82A0
// and is stored as A0 or as 82 A0.
int ChangeMidasiStrJ(const char* headword, bool kanjiMode, std::string& key) {
    key.clear();
    std::size_t n = std::strlen(headword), chars = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        unsigned lead = byteAt(headword, i);
        if (!_ismbblead(lead) || i + 1 >= n) {
            key.clear();
            return kBadArgument;
        }
        unsigned c = lead << 8 | byteAt(headword, i + 1);
        if (c == 0x815B || c == 0x817C || c == 0x8163) continue;  // long vowels and ellipsis
        // Only characters that enter the key are counted, so a skipped mark does not use up one of
        // the first two places.
        if (chars < 2) {
            if (c == 0x8394 || c == 0x8868) c = 0x82A4;
            else if (c == 0x8395) c = 0x82A9;
            else if (c == 0x8396) c = 0x82AF;
        }
        if (_ismbckata(c)) c = _mbctohira(c);
        if (kanjiMode) key += static_cast<char>(HIBYTE(c));
        key += static_cast<char>(LOBYTE(c));
        ++chars;
    }
    // The limit counts bytes, so kanji mode has room for half as many characters as kana mode.
    if (key.size() > kMaxKeyLength) {
        key.clear();
        return kBadArgument;
    }
    return kOk;
}

int ChangeMidasi(const char* headword, int kind, std::string& key) {
    if (!headword) return kNotSetUp;
    switch (kind) {
    case kKindEJ: return ChangeMidasiStrE(headword, key);
    case kKindKNA: return ChangeMidasiStrJ(headword, false, key);
    case kKindKJI: return ChangeMidasiStrJ(headword, true, key);
    default: return kNotSetUp;
    }
}

// Accepts just the listed second bytes for each lead. The combined code is written only on a
// match, and a null pointer for it is allowed.
int IsTag(unsigned first, unsigned second, unsigned* code) {
    static constexpr unsigned char k4[] = {0xA4, 0xB5, 0xD0};
    static constexpr unsigned char k5[] = {0xA7, 0xB1, 0xB6, 0xB7, 0xB8, 0xB9, 0xBD, 0xC1, 0xC2, 0xD0, 0xD1, 0xD2, 0xD3,
                                           0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9};
    bool found = false;
    if (first == kTag4) {
        for (auto b : k4) found = found || b == second;
    } else if (first == kTag5) {
        for (auto b : k5) found = found || b == second;
    }
    if (!found) return 0;
    if (code) *code = first << 8 | second;
    return 1;
}

}  // namespace ejdict
