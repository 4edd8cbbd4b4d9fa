#include "engine/tokens/QKEJFlexLexer.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstdint>
#include <cwctype>

namespace {

using Ch = int32_t;
constexpr Ch kEnd = -1;  // beyond the window

// A window over the input. Reading past its end notes that the match may depend on input not
// yet read, unless the window holds the rest of the input.
struct Window {
    const wchar_t* p;
    std::size_t n;
    bool atEnd;
    mutable bool needMore = false;
    mutable std::size_t addressRunMemo = SIZE_MAX;  // shared by the internet-name rules
    mutable bool addressHasMarks = false;  // an "@", ":" or "/" in that run

    Ch at(std::size_t i) const {
        // Characters are classified by their low 16 bits; dropping the sign bit keeps a
        // character such as 0xFFFFFFFF from reading as the end of the window.
        if (i < n) return static_cast<Ch>(static_cast<uint32_t>(p[i]) & 0x7FFFFFFFu);
        if (!atEnd) needMore = true;
        return kEnd;
    }
    // True when position i is the end of the input (asking may need more input).
    bool endAt(std::size_t i) const { return at(i) == kEnd && atEnd; }
};

// Characters are classified by their low 16 bits.
inline unsigned lo(Ch c) { return static_cast<unsigned>(c) & 0xFFFF; }
inline bool in(Ch c, unsigned a, unsigned b) { return c != kEnd && lo(c) >= a && lo(c) <= b; }
inline bool is(Ch c, unsigned x) { return c != kEnd && lo(c) == x; }

bool isFullWidthMark(unsigned c) {
    switch (c) {
    case 0xFF01: case 0xFF02: case 0xFF07: case 0xFF08: case 0xFF09: case 0xFF0C: case 0xFF0D: case 0xFF0E:
    case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3B: case 0xFF3D: case 0xFF40: case 0xFF5B: case 0xFF5D:
        return true;
    default:
        return false;
    }
}

bool isCJK(Ch c) {
    if (c == kEnd) return false;
    unsigned u = lo(c);
    return ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3190 && u <= 0x319F) || (u >= 0x3200 && u <= 0x33FF) ||
            (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
            u >= 0xFF00) &&
           !isFullWidthMark(u);
}

// Scripts whose runs make one word each.
constexpr unsigned kBlocks[][2] = {
    {0x0250, 0x02AF}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x0530, 0x058F}, {0x0590, 0x05FF}, {0x0600, 0x06FF},
    {0x0900, 0x097F}, {0x0980, 0x09FF}, {0x0A00, 0x0A7F}, {0x0A80, 0x0AFF}, {0x0B00, 0x0B7F}, {0x0B80, 0x0BFF},
    {0x0C00, 0x0C7F}, {0x0C80, 0x0CFF}, {0x0D00, 0x0D7F}, {0x0E00, 0x0E7F}, {0x0E80, 0x0EFF}, {0x0F00, 0x0FBF},
    {0x10A0, 0x10FF}, {0x1F00, 0x1FFF}, {0x3100, 0x312F}, {0x3130, 0x318F}, {0xAC00, 0xD7A3}, {0xFB50, 0xFDFF},
    {0xFE20, 0xFE2F}, {0xFE50, 0xFE6F}, {0xFE70, 0xFEFF}, {0xD800, 0xDFFF}, {0xE000, 0xF8FF},
};

bool inBlock(Ch c) {
    for (const auto& b : kBlocks)
        if (in(c, b[0], b[1])) return true;
    return false;
}

inline bool isDigit(Ch c) { return c >= '0' && c <= '9'; }
inline bool isAsciiLetter(Ch c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isAsciiAlnum(Ch c) { return isDigit(c) || isAsciiLetter(c); }
inline bool isLatinLetter(Ch c) {
    return isAsciiLetter(c) || in(c, 0x00C0, 0x00FF) || in(c, 0x0100, 0x024F) || in(c, 0x0300, 0x036F) ||
           in(c, 0x1E00, 0x1EFF) || in(c, 0xFB00, 0xFB4F);
}
inline bool isLatinAlnum(Ch c) { return isDigit(c) || isLatinLetter(c); }
inline bool isDashChar(Ch c) { return is(c, 0x2D) || is(c, 0x96) || is(c, 0x97) || in(c, 0x2010, 0x2015); }
inline bool isBlank(Ch c) { return is(c, ' ') || is(c, '\t') || is(c, 0x3000); }
inline bool isAddressChar(Ch c) {
    if (c == kEnd) return false;
    unsigned u = lo(c);
    return !(u == 1 || (u >= 9 && u <= 13) || u == ' ' || (u >= 0x81 && u <= 0xFF));
}
// Marks an internet name never begins or ends with; brackets too, so that a name written in
// parentheses leaves them to the sentence.
inline bool isAddressEdgeMark(Ch c, bool atStart) {
    switch (lo(c)) {
    case '!': case '"': case '\'': case ',': case '.': case ';': case '?': case '`':
        return true;
    case '(': case '[': case '{': case '<':
        return atStart;
    case ')': case ']': case '}': case '>':
        return !atStart;
    default:
        return false;
    }
}

// A candidate: how much the rule matched (counting look-ahead and given-back characters) and
// how much of that forms the token.
struct Cand {
    std::size_t counted = 0;
    std::size_t taken = 0;
};
inline Cand whole(std::size_t n) { return {n, n}; }

std::size_t runOf(const Window& w, std::size_t i, bool (*pred)(Ch)) {
    while (pred(w.at(i))) ++i;
    return i;
}

std::size_t digitsFrom(const Window& w, std::size_t i) { return runOf(w, i, isDigit); }

// Rules 61-68: digits with single commas, ending in two digits, then the ordinal suffix that
// fits the last digit.
Cand ordinal(const Window& w) {
    if (!isDigit(w.at(0))) return {};
    std::size_t i = 1;
    for (;;) {
        if (isDigit(w.at(i))) ++i;
        else if (is(w.at(i), ',') && isDigit(w.at(i + 1))) i += 2;
        else break;
    }
    if (i < 2 || !isDigit(w.at(i - 2))) return {};
    Ch last = w.at(i - 1);
    const char* suffix = last == '1' ? "st" : last == '2' ? "nd" : last == '3' ? "rd" : "th";
    for (int k = 0; k < 2; ++k)
        if (std::towlower(static_cast<wint_t>(lo(w.at(i + k)))) != static_cast<wint_t>(suffix[k]) ||
            w.at(i + k) == kEnd)
            return {};
    return whole(i + 2);
}

// Rules 71, 72: a Latin word, single "." or "_" allowed between two letters or digits.
Cand latinWord(const Window& w, bool startsWithDigit) {
    Ch first = w.at(0);
    if (startsWithDigit ? !isDigit(first) : !isLatinLetter(first)) return {};
    std::size_t i = 1;
    for (;;) {
        if (isLatinAlnum(w.at(i))) ++i;
        else if ((is(w.at(i), '.') || is(w.at(i), '_')) && isLatinAlnum(w.at(i + 1))) i += 2;
        else break;
    }
    return whole(i);
}

// Rule 70: digits, then groups of "." or "," and digits.
Cand number(const Window& w) {
    std::size_t i = digitsFrom(w, 0);
    if (i == 0) return {};
    while ((is(w.at(i), '.') || is(w.at(i), ',')) && isDigit(w.at(i + 1))) i = digitsFrom(w, i + 1);
    return whole(i);
}

// Rule 60: a separator line.
Cand separator(const Window& w) {
    std::size_t i = 0;
    Ch a = w.at(0), b = w.at(1), c = w.at(2);
    if ((is(a, '#') && is(b, '#')) || (is(a, '=') && is(b, '=')) || (is(a, '_') && is(b, '_')))
        i = 2;
    else if (isDashChar(a) && isDashChar(b) && isDashChar(c))
        i = 3;
    else if ((is(a, '/') && is(b, '/') && is(c, '/')) || (is(a, '+') && is(b, '+') && is(c, '+')))
        i = 3;
    else
        return {};
    for (;;) {
        Ch x = w.at(i);
        if (is(x, ' ') || is(x, '#') || is(x, '*') || is(x, '+') || is(x, '.') || is(x, '/') || is(x, '=') ||
            is(x, '_') || isDashChar(x))
            ++i;
        else
            break;
    }
    return whole(i);
}

// The joints of rule 84: "-" or "/" with blanks allowed around the "/".
std::size_t joint(const Window& w, std::size_t i) {
    if (is(w.at(i), '-')) return i + 1;
    std::size_t j = i;
    while (isBlank(w.at(j))) ++j;
    if (!is(w.at(j), '/')) return 0;
    ++j;
    while (isBlank(w.at(j))) ++j;
    return j;
}

// Ends of the forms of rule 84: after two runs and after three runs (0 where there is none).
void numberSequenceEnds(const Window& w, std::size_t ends[2]) {
    ends[0] = ends[1] = 0;
    std::size_t i = digitsFrom(w, 0);
    if (i == 0) return;
    for (int runs = 2; runs <= 3; ++runs) {
        std::size_t j = joint(w, i);
        if (j == 0) return;
        std::size_t k = digitsFrom(w, j);
        if (k == j) return;
        ends[runs - 2] = i = k;
    }
}

// The end of the form of rule 86, or 0.
std::size_t phoneEnd(const Window& w) {
    if (!is(w.at(0), '(')) return 0;
    if (digitsFrom(w, 1) != 4 || !is(w.at(4), ')')) return 0;
    std::size_t i = 5;
    while (isBlank(w.at(i))) ++i;
    if (digitsFrom(w, i) != i + 3 || !is(w.at(i + 3), '-')) return 0;
    if (digitsFrom(w, i + 4) != i + 8) return 0;
    return i + 8;
}

// Rules 91-93: the address run without the edge marks at its ends.
// Runs longer than any real address are not looked at, so a long line of address characters
// costs linear time, not quadratic.
constexpr std::size_t kMaxAddress = 256;

std::size_t addressRunOf(const Window& w) {
    if (!isAddressChar(w.at(0)) || isAddressEdgeMark(w.at(0), true)) return 0;
    std::size_t end = 0;
    bool marks = false;
    for (Ch c; end <= kMaxAddress && isAddressChar(c = w.at(end)); ++end)
        marks = marks || is(c, '@') || is(c, ':') || is(c, '/');
    if (end > kMaxAddress) return 0;
    w.addressHasMarks = marks;
    while (end > 0 && isAddressEdgeMark(w.at(end - 1), false)) --end;
    return end;
}

std::size_t addressRun(const Window& w) {
    if (w.addressRunMemo == SIZE_MAX) w.addressRunMemo = addressRunOf(w);
    return w.addressRunMemo;
}

Cand internetName(const Window& w, int rule) {
    std::size_t n = addressRun(w);
    // Each form needs an "@", a ":" or a "/": a plain word is none of them.
    if (n == 0 || !w.addressHasMarks) return {};
    if (rule == 91) {
        for (std::size_t i = 1; i < n; ++i)
            if (is(w.at(i), '@') || (is(w.at(i), ':') && i + 1 < n && is(w.at(i + 1), '/'))) return whole(n);
        return {};
    }
    if (!isLatinLetter(w.at(0))) return {};
    // 92: a "." and later a "/" with something after it; 93: a "/", then after at least one
    // character a "." with something after it.
    Ch first = rule == 92 ? '.' : '/';
    Ch second = rule == 92 ? '/' : '.';
    for (std::size_t i = 0; i < n; ++i) {
        if (!is(w.at(i), static_cast<unsigned>(first))) continue;
        for (std::size_t j = i + (rule == 92 ? 1 : 2); j + 1 < n; ++j)
            if (is(w.at(j), static_cast<unsigned>(second))) return whole(n);
        return {};
    }
    return {};
}

Cand angleName(const Window& w) {
    if (!is(w.at(0), '<') || !isAsciiLetter(w.at(1)) || !isBlank(w.at(2)) || !is(w.at(3), '#')) return {};
    std::size_t i = 4;
    while (isAddressChar(w.at(i)) && !is(w.at(i), '>')) ++i;
    if (i == 4 || !is(w.at(i), '>')) return {};
    return whole(i + 1);
}

bool matchesNoCase(const Window& w, const char* word) {
    for (std::size_t i = 0; word[i]; ++i) {
        Ch c = w.at(i);
        if (c == kEnd || std::towupper(static_cast<wint_t>(lo(c))) != static_cast<wint_t>(word[i])) return false;
    }
    return true;
}

struct Rule {
    int number;
    TokenTypeID type;
    bool endOnly;
    // Whether the rule can match at all with this first character; a rule it rules out reads no
    // further than that character.
    bool (*starts)(Ch);
    Cand (*match)(const Window&);
};

Cand single(const Window& w, bool (*pred)(Ch)) { return pred(w.at(0)) ? whole(1) : Cand{}; }

const Rule kRules[] = {
    {1, kWord, false, [](Ch c) { return isCJK(c); }, [](const Window& w) { return whole(runOf(w, 0, isCJK)); }},
    {2, kWord, false, [](Ch c) { return inBlock(c); },
     [](const Window& w) {
         Ch c = w.at(0);
         for (const auto& b : kBlocks)
             if (in(c, b[0], b[1])) {
                 std::size_t i = 1;
                 while (in(w.at(i), b[0], b[1])) ++i;
                 return whole(i);
             }
         return Cand{};
     }},
    {31, kWord, false, [](Ch c) { return in(c, 0x02B0, 0x02BB) || in(c, 0x02BD, 0x02FF); }, [](const Window& w) { return single(w, [](Ch c) { return in(c, 0x02B0, 0x02BB) || in(c, 0x02BD, 0x02FF); }); }},
    {32, kWord, false, [](Ch c) { return in(c, 0x00BF, 0x00FF); }, [](const Window& w) { return single(w, [](Ch c) { return in(c, 0x00BF, 0x00FF); }); }},
    {33, kWord, false, [](Ch c) { return in(c, 0x201A, 0x201B) || in(c, 0x201E, 0x2021) || in(c, 0x2024, 0x2FFF); },
     [](const Window& w) {
         return single(w, [](Ch c) { return in(c, 0x201A, 0x201B) || in(c, 0x201E, 0x2021) || in(c, 0x2024, 0x2FFF); });
     }},
    {34, kWord, false, [](Ch c) { return in(c, 0x3001, 0x303F); }, [](const Window& w) { return single(w, [](Ch c) { return in(c, 0x3001, 0x303F); }); }},
    {35, kPeriod, false, [](Ch c) { return is(c, '.') || is(c, 0xFF0E); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '.') || is(c, 0xFF0E); }); }},
    {36, kQuestionMark, false, [](Ch c) { return is(c, '?') || is(c, 0xFF1F); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '?') || is(c, 0xFF1F); }); }},
    {37, kExclamationMark, false, [](Ch c) { return is(c, '!') || is(c, 0xFF01); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '!') || is(c, 0xFF01); }); }},
    {38, kColon, false, [](Ch c) { return is(c, ':') || is(c, 0xFF1A); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, ':') || is(c, 0xFF1A); }); }},
    {39, kSemicolon, false, [](Ch c) { return is(c, ';') || is(c, 0xFF1B); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, ';') || is(c, 0xFF1B); }); }},
    {40, kOpenParen, false, [](Ch c) { return is(c, '(') || is(c, 0xFF08); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '(') || is(c, 0xFF08); }); }},
    {41, kCloseParen, false, [](Ch c) { return is(c, ')') || is(c, 0xFF09); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, ')') || is(c, 0xFF09); }); }},
    {42, kOpenBracket, false, [](Ch c) { return is(c, '[') || is(c, 0xFF3B); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '[') || is(c, 0xFF3B); }); }},
    {43, kCloseBracket, false, [](Ch c) { return is(c, ']') || is(c, 0xFF3D); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, ']') || is(c, 0xFF3D); }); }},
    {44, kOpenBrace, false, [](Ch c) { return is(c, '{') || is(c, 0xFF5B); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '{') || is(c, 0xFF5B); }); }},
    {45, kCloseBrace, false, [](Ch c) { return is(c, '}') || is(c, 0xFF5D); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '}') || is(c, 0xFF5D); }); }},
    {46, kOpenQuote, false, [](Ch c) { return is(c, '\''); }, [](const Window& w) { return is(w.at(0), '\'') && is(w.at(1), '\'') ? whole(2) : Cand{}; }},
    {47, kSingleOpenQuote, false, [](Ch c) { return is(c, '\'') || is(c, 0x02BC); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '\'') || is(c, 0x02BC); }); }},
    {48, kSingleOpenQuote, false, [](Ch c) { return is(c, 0x2018) || is(c, 0xFF07); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, 0x2018) || is(c, 0xFF07); }); }},
    {49, kSingleCloseQuote, false, [](Ch c) { return is(c, 0x2019); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, 0x2019); }); }},
    {50, kOpenQuote, false, [](Ch c) { return is(c, '`'); }, [](const Window& w) { return is(w.at(0), '`') && is(w.at(1), '`') ? whole(2) : Cand{}; }},
    {51, kSingleOpenQuote, false, [](Ch c) { return is(c, '`'); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '`'); }); }},
    {52, kSingleOpenQuote, false, [](Ch c) { return is(c, 0xFF40); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, 0xFF40); }); }},
    {53, kOpenQuote, false, [](Ch c) { return is(c, '"') || is(c, 0x201C) || is(c, 0xFF02); },
     [](const Window& w) { return single(w, [](Ch c) { return is(c, '"') || is(c, 0x201C) || is(c, 0xFF02); }); }},
    {54, kCloseQuote, false, [](Ch c) { return is(c, 0x201D); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, 0x201D); }); }},
    {55, kDash, false, [](Ch c) { return isDashChar(c); },
     [](const Window& w) { return isDashChar(w.at(0)) ? whole(isDashChar(w.at(1)) ? 2 : 1) : Cand{}; }},
    {56, kDash, false, [](Ch c) { return is(c, 0xFF0D); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, 0xFF0D); }); }},
    {57, kDash, false, [](Ch c) { return is(c, 0x95) || is(c, 0xB7) || is(c, 0x2022) || is(c, 0x2023); },
     [](const Window& w) {
         return single(w, [](Ch c) { return is(c, 0x95) || is(c, 0xB7) || is(c, 0x2022) || is(c, 0x2023); });
     }},
    {58, kWord, false, [](Ch c) { return is(c, '+'); }, [](const Window& w) { return is(w.at(0), '+') && is(w.at(1), '+') ? whole(2) : Cand{}; }},
    {59, kPlus, false, [](Ch c) { return is(c, '+'); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, '+'); }); }},
    {60, kSeparator, false, [](Ch c) { return is(c, '#') || is(c, '=') || is(c, '_') || isDashChar(c) || is(c, '/') || is(c, '+'); }, separator},
    {61, kWord, false, [](Ch c) { return isDigit(c); }, ordinal},
    {69, kNumber, false, [](Ch c) { return is(c, '.'); },
     [](const Window& w) {
         if (!is(w.at(0), '.') || !isDigit(w.at(1))) return Cand{};
         return whole(digitsFrom(w, 1));
     }},
    {70, kNumber, false, [](Ch c) { return isDigit(c); }, number},
    {71, kWord, false, [](Ch c) { return isLatinLetter(c); }, [](const Window& w) { return latinWord(w, false); }},
    {72, kWord, false, [](Ch c) { return isDigit(c); }, [](const Window& w) { return latinWord(w, true); }},
    {73, kWord, false, [](Ch c) { return is(c, '#') || is(c, ',') || is(c, '=') || is(c, '_') || is(c, 0xFF0C); },
     [](const Window& w) {
         return single(w, [](Ch c) { return is(c, '#') || is(c, ',') || is(c, '=') || is(c, '_') || is(c, 0xFF0C); });
     }},
    {74, kBullet, false, [](Ch c) { return is(c, '*'); },
     [](const Window& w) {
         Ch next = w.at(1);
         return is(w.at(0), '*') && next != kEnd && !is(next, '*') ? Cand{2, 1} : Cand{};
     }},
    {75, kSpace, false, [](Ch c) { return isBlank(c); }, [](const Window& w) { return whole(runOf(w, 0, isBlank)); }},
    {76, kNewline, false, [](Ch c) { return is(c, '\r') || is(c, '\n') || is(c, '\f'); },
     [](const Window& w) {
         Ch c = w.at(0);
         if (is(c, '\r')) return whole(is(w.at(1), '\n') ? 2 : 1);
         return (is(c, '\n') || is(c, '\f')) ? whole(1) : Cand{};
     }},
    {77, kTokenBreak, false, [](Ch c) { return is(c, 1); }, [](const Window& w) { return single(w, [](Ch c) { return is(c, 1); }); }},
    {78, kWord, false, [](Ch c) { return c != kEnd; }, [](const Window& w) { return w.at(0) != kEnd ? whole(1) : Cand{}; }},
    {79, kEndOfSentence, false, [](Ch c) { return is(c, '%'); }, [](const Window& w) { return matchesNoCase(w, "%END%") ? whole(5) : Cand{}; }},
    {80, kContinueSentence, false, [](Ch c) { return is(c, '%'); }, [](const Window& w) { return matchesNoCase(w, "%CONT%") ? whole(6) : Cand{}; }},
    {81, kWord, false, [](Ch c) { return is(c, '$'); },
     [](const Window& w) {
         return is(w.at(0), '$') && isAsciiLetter(w.at(1)) && isDigit(w.at(2)) ? Cand{3, 2} : Cand{};
     }},
    {82, kWord, false, [](Ch c) { return is(c, '$'); },
     [](const Window& w) {
         if (!is(w.at(0), '$') || !isAsciiLetter(w.at(1)) || !isAsciiLetter(w.at(2))) return Cand{};
         if (isAsciiLetter(w.at(3)) && isDigit(w.at(4))) return Cand{5, 4};
         return isDigit(w.at(3)) ? Cand{4, 3} : Cand{};
     }},
    {83, kNumberSequence, false, [](Ch c) { return isDigit(c); },
     [](const Window& w) {
         std::size_t i = digitsFrom(w, 0);
         const char joints[] = {'/', '-', '/'};
         if (i == 0) return Cand{};
         for (char j : joints) {
             if (!is(w.at(i), static_cast<unsigned>(j))) return Cand{};
             std::size_t k = digitsFrom(w, i + 1);
             if (k == i + 1) return Cand{};
             i = k;
         }
         return whole(i);
     }},
    {84, kNumberSequence, false, [](Ch c) { return isDigit(c); },
     [](const Window& w) {
         std::size_t ends[2];
         numberSequenceEnds(w, ends);
         for (std::size_t e : {ends[1], ends[0]}) {
             Ch next = w.at(e);
             if (e && next != kEnd && !isAsciiAlnum(next)) return Cand{e + 1, e};
         }
         return Cand{};
     }},
    {85, kNumberSequence, false, [](Ch c) { return isDigit(c); },
     [](const Window& w) {
         std::size_t i = digitsFrom(w, 0);
         int runs = i ? 1 : 0;
         while (runs && is(w.at(i), '-') && isDigit(w.at(i + 1))) {
             i = digitsFrom(w, i + 1);
             ++runs;
         }
         return runs >= 4 ? whole(i) : Cand{};
     }},
    {86, kPhoneNumber, false, [](Ch c) { return is(c, '('); },
     [](const Window& w) {
         std::size_t e = phoneEnd(w);
         Ch next = w.at(e);
         return e && next != kEnd && !isAsciiAlnum(next) ? Cand{e + 1, e} : Cand{};
     }},
    {87, kNumberSequence, true, [](Ch c) { return isDigit(c); },
     [](const Window& w) {
         std::size_t ends[2];
         numberSequenceEnds(w, ends);
         for (std::size_t e : {ends[1], ends[0]})
             if (e && (is(w.at(e), ',') || is(w.at(e), '.'))) return Cand{e + 1, e};
         return Cand{};
     }},
    {88, kPhoneNumber, true, [](Ch c) { return is(c, '('); },
     [](const Window& w) {
         std::size_t e = phoneEnd(w);
         return e && (is(w.at(e), ',') || is(w.at(e), '.')) ? Cand{e + 1, e} : Cand{};
     }},
    {89, kNumberSequence, true, [](Ch c) { return isDigit(c); },
     [](const Window& w) {
         std::size_t ends[2];
         numberSequenceEnds(w, ends);
         return whole(ends[1] ? ends[1] : ends[0]);
     }},
    {90, kPhoneNumber, true, [](Ch c) { return is(c, '('); }, [](const Window& w) { return whole(phoneEnd(w)); }},
    {91, kInternetName, false, [](Ch c) { return isAddressChar(c) && !isAddressEdgeMark(c, true); }, [](const Window& w) { return internetName(w, 91); }},
    {92, kInternetName, false, [](Ch c) { return isLatinLetter(c); }, [](const Window& w) { return internetName(w, 92); }},
    {93, kInternetName, false, [](Ch c) { return isLatinLetter(c); }, [](const Window& w) { return internetName(w, 93); }},
    {94, kInternetName, false, [](Ch c) { return is(c, '<'); }, angleName},
};

constexpr std::size_t kRuleCount = std::size(kRules);
static_assert(kRuleCount <= 64, "the rules that may start with a character are kept in one 64-bit set");

// The rules that may match with this first character, in priority order.
uint64_t RulesStartingWith(Ch c) {
    uint64_t set = 0;
    for (std::size_t r = 0; r < kRuleCount; ++r)
        if (kRules[r].starts(c)) set |= uint64_t{1} << r;
    return set;
}

// Most text is ASCII: its sets are worked out once; the few other characters work theirs out
// as they come.
struct StartTable {
    uint64_t sets[128];
    StartTable() {
        for (Ch c = 0; c < 128; ++c) sets[c] = RulesStartingWith(c);
    }
};
const StartTable& StartTableOf() {
    static const StartTable table;
    return table;
}

}  // namespace

QKEJFlexLexer::Match QKEJFlexLexer::MatchRules(const wchar_t* chars, std::size_t count, bool atEnd) {
    return MatchRulesFrom(chars, count, atEnd, true);
}

QKEJFlexLexer::Match QKEJFlexLexer::MatchRulesFrom(const wchar_t* chars, std::size_t count, bool atEnd,
                                                   bool byFirstCharacter) {
    Window w{chars, count, atEnd};
    // Every rule is tried only where some rule reads past the first characters whatever they
    // are, so that a match is held back for more input exactly where trying them all would.
    uint64_t candidates = ~uint64_t{0} >> (64 - kRuleCount);
    if (byFirstCharacter && (count >= 3 || atEnd)) {
        const Ch first = w.at(0);
        candidates = first >= 0 && first < 128 ? StartTableOf().sets[first] : RulesStartingWith(first);
    }
    Match best;
    std::size_t bestCounted = 0;
    for (; candidates; candidates &= candidates - 1) {
        const Rule& rule = kRules[std::countr_zero(candidates)];
        Cand c = rule.match(w);
        if (c.counted == 0 || c.counted <= bestCounted) continue;
        // End-only rules stand only where their match reaches the end of the input; otherwise
        // the next candidate is taken.
        if (rule.endOnly && !w.endAt(c.counted)) continue;
        bestCounted = c.counted;
        best = {rule.type, c.taken, rule.number};
    }
    if (w.needMore) return {};
    if (best.rule == 75) {
        // One or two blanks make a Space; three or more, or any tab, a Tab.
        bool tab = std::find(chars, chars + best.taken, L'\t') != chars + best.taken;
        best.type = (best.taken < 3 && !tab) ? kSpace : kTab;
    }
    return best;
}

QKEJFlexLexer::QKEJFlexLexer() { ResetScanner(); }

void QKEJFlexLexer::ResetScanner() {
    fBuffer.clear();
    fStart = 0;
    fInputEnded = false;
}

bool QKEJFlexLexer::Fill(std::size_t atLeast) {
    if (fInputEnded) return false;
    // Drop what has been scanned before reading more.
    if (fStart > 0) {
        fBuffer.erase(fBuffer.begin(), fBuffer.begin() + static_cast<std::ptrdiff_t>(fStart));
        fStart = 0;
    }
    // The source may hand over as little as one character per call: read on until there is
    // enough to decide most matches, so a long token is not rescanned character by character.
    constexpr int kChunk = 4096;
    if (!fChunk) fChunk.reset(new wchar_t[kChunk]);
    std::size_t before = fBuffer.size();
    while (fBuffer.size() - before < atLeast) {
        const std::size_t wanted = atLeast - (fBuffer.size() - before);
        int got = LexerInputUpTo(fChunk.get(), kChunk, static_cast<int>(std::min<std::size_t>(wanted, kChunk)));
        if (got <= 0) {
            fInputEnded = true;
            break;
        }
        fBuffer.insert(fBuffer.end(), fChunk.get(), fChunk.get() + got);
    }
    return fBuffer.size() > before;
}

QKEJFlexLexer::Scanned QKEJFlexLexer::Scan() {
    constexpr std::size_t kReadAhead = 1024;
    for (;;) {
        std::size_t avail = fBuffer.size() - fStart;
        if (avail == 0) {
            if (!Fill(kReadAhead)) return {};
            continue;
        }
        Match m = MatchRules(fBuffer.data() + fStart, avail, fInputEnded);
        if (m.type == kBad) {
            // The match may reach past what has been read.
            const bool hadAllInput = fInputEnded;
            if (Fill(std::max(kReadAhead, avail)) || !hadAllInput) continue;
            // Nothing more will come and still no rule decides: never spin, take one character.
            m = {kWord, 1, 78};
        }
        fText.assign(fBuffer.begin() + static_cast<std::ptrdiff_t>(fStart),
                     fBuffer.begin() + static_cast<std::ptrdiff_t>(fStart + m.taken));
        fText.push_back(0);
        fStart += m.taken;
        return {m.type, fText.data(), m.taken};
    }
}
