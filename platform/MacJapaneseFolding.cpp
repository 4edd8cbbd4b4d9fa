/*
 * Turns Unicode text into characters that each have bytes an engine reads, remembering where each
 * one came from. Both foldForEngine overloads split their input into code points with their
 * places, and foldAll passes these with their neighbours to Folder::add, which tries the
 * character's own form, superscripts, the fold table and the decomposition, in that order. The
 * text and its origin entries grow together, and foldAll closes origin with the original's length.
 * The position lookups need that closing entry and rely on origin never decreasing, while bytes
 * and byteOffsets ask engineForm again for each character.
 */
#include "platform/MacJapaneseFolding.h"

#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFoldingTable.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace platform::macjapanese {

namespace {

// What becomes of a character that has no form an engine reads, before its decomposition is
// looked at.
enum class Kind : unsigned char {
    // Also the one kind applied to the parts of a decomposition; a part of another kind is dropped
    // there.
    Replace,  // by the text given
    Vanish,   // by nothing: it has no width and no meaning of its own in running text
    Symbol,   // by nothing, or by a space between two letters or digits
};

// The text ends with a NUL and is never null, since Folder::add reads it up to the terminator.
// Each character of a replacement needs an engine form of its own: emit does not check, and
// bytes() leaves out what has none.
struct Fold {
    // Both ends are included; a single character has from equal to to.
    char32_t from, to;  // a range of characters
    Kind kind;
    const char32_t* text;
};

// In code order; ranges do not overlap.
constexpr Fold kFolds[] = {
    {0x0085, 0x0085, Kind::Replace, U"\n"},
    {0x00A0, 0x00A0, Kind::Replace, U" "},
    {0x00A9, 0x00A9, Kind::Symbol, U""},  // ©
    {0x00AB, 0x00AB, Kind::Replace, U"\""},
    {0x00AD, 0x00AD, Kind::Vanish, U""},  // soft hyphen
    {0x00AE, 0x00AE, Kind::Symbol, U""},  // ®
    {0x00B7, 0x00B7, Kind::Symbol, U""},  // middle dot
    {0x00BB, 0x00BB, Kind::Replace, U"\""},
    {0x00C6, 0x00C6, Kind::Replace, U"AE"},
    {0x00D0, 0x00D0, Kind::Replace, U"D"},
    {0x00D8, 0x00D8, Kind::Replace, U"O"},
    {0x00DE, 0x00DE, Kind::Replace, U"Th"},
    {0x00DF, 0x00DF, Kind::Replace, U"ss"},
    {0x00E6, 0x00E6, Kind::Replace, U"ae"},
    {0x00F0, 0x00F0, Kind::Replace, U"d"},
    {0x00F8, 0x00F8, Kind::Replace, U"o"},
    {0x00FE, 0x00FE, Kind::Replace, U"th"},
    {0x0110, 0x0110, Kind::Replace, U"D"},
    {0x0111, 0x0111, Kind::Replace, U"d"},
    {0x0126, 0x0126, Kind::Replace, U"H"},
    {0x0127, 0x0127, Kind::Replace, U"h"},
    {0x0131, 0x0131, Kind::Replace, U"i"},
    {0x0138, 0x0138, Kind::Replace, U"k"},
    {0x0141, 0x0141, Kind::Replace, U"L"},
    {0x0142, 0x0142, Kind::Replace, U"l"},
    {0x014A, 0x014A, Kind::Replace, U"N"},
    {0x014B, 0x014B, Kind::Replace, U"n"},
    {0x0152, 0x0152, Kind::Replace, U"OE"},
    {0x0153, 0x0153, Kind::Replace, U"oe"},
    {0x0166, 0x0166, Kind::Replace, U"T"},
    {0x0167, 0x0167, Kind::Replace, U"t"},
    {0x0180, 0x0180, Kind::Replace, U"b"},
    {0x0192, 0x0192, Kind::Replace, U"f"},
    {0x0237, 0x0237, Kind::Replace, U"j"},
    {0x02B9, 0x02B9, Kind::Replace, U"'"},
    {0x02BA, 0x02BA, Kind::Replace, U"\""},
    {0x02BC, 0x02BC, Kind::Replace, U"'"},
    {0x02C8, 0x02C8, Kind::Replace, U"'"},
    {0x02CA, 0x02CA, Kind::Replace, U"'"},
    {0x02CB, 0x02CB, Kind::Replace, U"`"},
    {0x034F, 0x034F, Kind::Vanish, U""},
    {0x03C2, 0x03C2, Kind::Replace, U"\u03C3"},  // final sigma
    {0x061C, 0x061C, Kind::Vanish, U""},
    {0x115F, 0x1160, Kind::Vanish, U""},
    {0x1680, 0x1680, Kind::Replace, U" "},
    {0x17B4, 0x17B5, Kind::Vanish, U""},
    {0x180B, 0x180F, Kind::Vanish, U""},
    {0x1E9E, 0x1E9E, Kind::Replace, U"SS"},
    {0x2000, 0x200A, Kind::Replace, U" "},
    {0x200B, 0x200F, Kind::Vanish, U""},  // zero-width spaces and joiners, direction marks
    {0x2010, 0x2013, Kind::Replace, U"-"},  // hyphen, non-breaking hyphen, figure dash, en dash
    {0x2014, 0x2014, Kind::Replace, U"\u2015"},  // em dash
    {0x201A, 0x201B, Kind::Replace, U"'"},
    {0x201E, 0x201F, Kind::Replace, U"\""},
    {0x2022, 0x2023, Kind::Symbol, U""},  // bullets
    {0x2027, 0x2027, Kind::Symbol, U""},
    {0x2028, 0x2029, Kind::Replace, U"\n"},
    {0x202A, 0x202E, Kind::Vanish, U""},
    {0x202F, 0x202F, Kind::Replace, U" "},
    {0x2035, 0x2035, Kind::Replace, U"'"},
    {0x2036, 0x2036, Kind::Replace, U"\""},
    {0x2039, 0x203A, Kind::Replace, U"'"},
    {0x2043, 0x2043, Kind::Replace, U"-"},
    {0x2044, 0x2044, Kind::Replace, U"/"},  // fraction slash
    {0x2053, 0x2053, Kind::Replace, U"~"},
    {0x205F, 0x205F, Kind::Replace, U" "},
    {0x2060, 0x206F, Kind::Vanish, U""},
    {0x2120, 0x2120, Kind::Symbol, U""},  // ℠
    {0x2122, 0x2122, Kind::Symbol, U""},  // ™
    {0x2212, 0x2212, Kind::Replace, U"-"},
    {0x2215, 0x2215, Kind::Replace, U"/"},
    {0x2219, 0x2219, Kind::Symbol, U""},
    {0x223C, 0x223C, Kind::Replace, U"~"},
    {0x2243, 0x2243, Kind::Replace, U"\u2252"},
    {0x2245, 0x2245, Kind::Replace, U"\u2252"},
    {0x2248, 0x2248, Kind::Replace, U"\u2252"},  // ≈ -> ≒
    {0x2264, 0x2264, Kind::Replace, U"\u2266"},  // ≤ -> ≦
    {0x2265, 0x2265, Kind::Replace, U"\u2267"},  // ≥ -> ≧
    {0x22C5, 0x22C5, Kind::Symbol, U""},
    {0x22EF, 0x22EF, Kind::Replace, U"\u2026"},
    {0x25AA, 0x25AB, Kind::Symbol, U""},
    {0x25E6, 0x25E6, Kind::Symbol, U""},
    {0x275B, 0x275C, Kind::Replace, U"'"},
    {0x275D, 0x275E, Kind::Replace, U"\""},
    {0x2A7D, 0x2A7D, Kind::Replace, U"\u2266"},
    {0x2A7E, 0x2A7E, Kind::Replace, U"\u2267"},
    {0x2E3A, 0x2E3B, Kind::Replace, U"\u2015"},
    {0xE000, 0xF8FF, Kind::Symbol, U""},  // private use: meaningless to an engine
    {0xFE00, 0xFE0F, Kind::Vanish, U""},  // variation selectors
    {0xFEFF, 0xFEFF, Kind::Vanish, U""},  // byte-order mark
    {0xFFF9, 0xFFFB, Kind::Vanish, U""},
    {0xFFFC, 0xFFFD, Kind::Symbol, U""},
    {0x1BCA0, 0x1BCA3, Kind::Vanish, U""},
    {0x1D173, 0x1D17A, Kind::Vanish, U""},
    {0x1F3FB, 0x1F3FF, Kind::Vanish, U""},  // skin tones
    {0xE0000, 0xE0FFF, Kind::Vanish, U""},  // tags, variation selectors
};

// Finds the first range that starts after c and steps back one, which is the only range that can
// hold c as long as the table stays sorted and free of overlaps. U+2012 steps back from 0x2014 to
// the range 0x2010-0x2013 and matches; U+2015 steps back to 0x2014 alone, which ends before it, so
// there is no fold.
const Fold* foldOf(char32_t c) {
    auto it = std::upper_bound(std::begin(kFolds), std::end(kFolds), c,
                               [](char32_t v, const Fold& f) { return v < f.from; });
    // Characters below the first range, ASCII among them, have nothing to step back to.
    if (it == std::begin(kFolds)) return nullptr;
    --it;
    return c <= it->to ? &*it : nullptr;
}

// Needs the table in code order for the binary search. The result points into the table's text and
// is empty when c has no entry of its own.
std::u32string_view decompositionOf(char32_t c) {
    using tables::kDecompositions;
    const auto* end = kDecompositions + tables::kDecompositionCount;
    const auto* it = std::lower_bound(kDecompositions, end, c,
                                      [](const tables::Decomposition& d, char32_t v) { return d.code < v; });
    if (it == end || it->code != c) return {};
    return std::u32string_view(tables::kDecompositionText + it->offset, it->length);
}

// Superscript digits and signs, and what they stand for.
char32_t superscriptOf(char32_t c) {
    switch (c) {
    case 0x2070: return U'0';
    case 0x00B9: return U'1';
    case 0x00B2: return U'2';
    case 0x00B3: return U'3';
    case 0x207A: return U'+';
    case 0x207B: return U'-';
    // Six consecutive code points map by distance: 0x2079 gives '4' + 5, which is '9'. The 0 for
    // all others lets callers use the result as a yes or no.
    default: return c >= 0x2074 && c <= 0x2079 ? U'4' + (c - 0x2074) : 0;
    }
}

bool isVulgarFraction(char32_t c) { return (c >= 0x00BC && c <= 0x00BE) || (c >= 0x2150 && c <= 0x215F) || c == 0x2189; }
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isAsciiAlnum(char32_t c) { return isAsciiDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// The NEC-selected pairs (rows 0xED and 0xEE) of the characters CP932 writes in the IBM rows
// (0xFA to 0xFC), whose lead bytes an engine does not take.
const std::unordered_map<char32_t, std::string>& necPairs() {
    // Built on the first call and shared afterwards. Where two pairs decode to one character,
    // emplace keeps the first, so the lower lead and then the lower trail byte wins.
    static const auto pairs = [] {
        std::unordered_map<char32_t, std::string> m;
        for (unsigned lead : {0xEDu, 0xEEu})
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (auto c = decodePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)))
                    m.emplace(*c, std::string{static_cast<char>(lead), static_cast<char>(trail)});
        return m;
    }();
    return pairs;
}

// Needs a form of at least one byte; engineForm rules out an empty one first. Single bytes pass as
// ASCII or in 0xA1-0xDF, and pairs pass by their lead byte alone, up to 0xEF.
bool engineReads(const std::string& form) {
    const auto b = static_cast<unsigned char>(form[0]);
    if (form.size() == 1) return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

// Appends to an EngineText it does not own, which must outlive it. It keeps no state besides that
// output, so the caller hands in the neighbours of each character.
class Folder {
public:
    explicit Folder(EngineText& out) : out_(out) {}

    // `at` is the character's place in the original; `before` and `after` its neighbours there.
    void add(char32_t c, std::size_t at, char32_t before, char32_t after) {
        // NUL is dropped, and foldAll can therefore pass 0 as the neighbour at either end of the
        // text.
        if (c == 0) return;
        // Comes first so that readable characters pass through unchanged. engineForm refuses
        // whatever the fold table lists, so no fold is skipped here.
        if (engineForm(c)) return emit(c, at);
        if (const char32_t digit = superscriptOf(c)) {
            // The test looks at the original neighbour, not at what was emitted, so a run gets one
            // caret: in "10¹²" the ¹ follows 0 and gives "^1", while the ² follows ¹ and gives a
            // plain "2", making "10^12".
            if (!superscriptOf(before) && (isAsciiDigit(before) || before == U')')) emit(U'^', at);
            return emit(digit, at);
        }
        // Only the space is written here; the fraction itself goes on to its decomposition below.
        // Without the space, 1½ would read as 11/2.
        if (isVulgarFraction(c) && isAsciiDigit(before)) emit(U' ', at);  // 1½ -> 1 1/2
        if (const Fold* f = foldOf(c)) {
            if (f->kind == Kind::Symbol) return symbol(at, after);
            // A Vanish entry has empty text, so the loop emits nothing and the character is gone.
            // Characters of a longer replacement all share one origin.
            for (const char32_t* p = f->text; *p; ++p) emit(*p, at);
            return;
        }
        const std::u32string_view parts = decompositionOf(c);
        // Parts are not decomposed again. For "é" the "e" is emitted and the combining accent,
        // having neither form nor fold, is dropped; for "½" the fraction slash between the digits
        // becomes "/" through the fold table. Only when no part yields anything is the character
        // treated as a symbol.
        bool any = false;
        for (char32_t p : parts) {
            if (engineForm(p)) {
                emit(p, at);
                any = true;
            } else if (const Fold* f = foldOf(p); f && f->kind == Kind::Replace) {
                for (const char32_t* q = f->text; *q; ++q) emit(*q, at);
                any = true;
            }
        }
        if (!any) symbol(at, after);
    }

private:
    // The one place where the text grows, so that text and origin stay the same length until
    // foldAll adds the closing entry.
    void emit(char32_t c, std::size_t at) {
        out_.text.push_back(c);
        out_.origin.push_back(at);
    }
    // A symbol that has no equivalent leaves two words apart, and nothing else.
    void symbol(std::size_t at, char32_t after) {
        // Looks back at the emitted text but ahead at the original, so a run of symbols leaves one
        // space: in "A©©B" the first © sees another © ahead and adds nothing, the second sees "A"
        // behind and "B" ahead.
        if (!out_.text.empty() && isAsciiAlnum(out_.text.back()) && isAsciiAlnum(after)) emit(U' ', at);
    }

    EngineText& out_;
};

// places runs parallel to points, and length is counted in the units of places, which for UTF-16
// input can exceed the number of points.
EngineText foldAll(const std::u32string& points, const std::vector<std::size_t>& places, std::size_t length) {
    EngineText out;
    out.text.reserve(points.size());
    out.origin.reserve(points.size() + 1);
    Folder folder(out);
    for (std::size_t i = 0; i < points.size(); ++i)
        folder.add(points[i], places[i], i > 0 ? points[i - 1] : 0, i + 1 < points.size() ? points[i + 1] : 0);
    out.origin.push_back(length);
    return out;
}

}  // namespace

std::optional<std::string> engineForm(char32_t c) {
    // Must come before the encoding: some listed characters do have a Mac Japanese form, and
    // folding is to win over it.
    if (foldOf(c)) return std::nullopt;
    std::optional<std::string> form = encodeChar(c);
    if (!form || form->empty() || (form->size() == 1 && (*form)[0] == '\0')) return std::nullopt;
    if (engineReads(*form)) return form;
    // A pair refused for its lead byte, such as 0xFA, may have a twin under 0xED or 0xEE that
    // stands for the same character.
    if (form->size() == 2) {
        auto it = necPairs().find(c);
        if (it != necPairs().end()) return it->second;
    }
    return std::nullopt;
}

// A character without an engine form adds no bytes, and byteOffsets counts it as zero, so the two
// agree even on text set by hand.
std::string EngineText::bytes() const {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text)
        if (auto form = engineForm(c)) out += *form;
    return out;
}

// For "aあ" the offsets are 0, 1 and 3: one byte, then a pair, then the total.
std::vector<std::size_t> EngineText::byteOffsets() const {
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    std::size_t at = 0;
    for (char32_t c : text) {
        offsets.push_back(at);
        if (auto form = engineForm(c)) at += form->size();
    }
    offsets.push_back(at);
    return offsets;
}

// The closing entry is left out of the search, so the result is at most the text's length. With a
// soft hyphen between "a" and "b", origin is 0, 2, 3, and position 1 gives index 1, the "b".
std::size_t EngineText::indexOfOriginal(std::size_t position) const {
    return static_cast<std::size_t>(std::lower_bound(origin.begin(), origin.end() - 1, position) - origin.begin());
}

std::pair<std::size_t, std::size_t> EngineText::originalRange(std::size_t start, std::size_t length) const {
    const std::size_t n = text.size();
    start = std::min(start, n);
    // Limiting length to what remains before adding keeps a huge length from wrapping around.
    std::size_t end = std::min(n, start + std::min(length, n - start));
    const std::size_t from = origin[start];
    // The end moves on to the first character made from a later original character.
    while (end < n && end > start && origin[end] == origin[end - 1]) ++end;
    // This is the place of the next surviving character, so characters that vanished just after
    // the range are counted in it.
    const std::size_t to = origin[end];
    return {from, to >= from ? to - from : 0};
}

EngineText foldForEngine(std::u32string_view text) {
    std::u32string points(text);
    std::vector<std::size_t> places(points.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    return foldAll(points, places, points.size());
}

EngineText foldForEngine(std::u16string_view text) {
    std::u32string points;
    std::vector<std::size_t> places;
    points.reserve(text.size());
    places.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Recorded before the low surrogate is skipped, so a pair's place is that of its first
        // unit.
        places.push_back(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacementCharacter;
        }
        points.push_back(c);
    }
    // The length is in UTF-16 units like the places, not in code points.
    return foldAll(points, places, text.size());
}

std::string engineBytes(std::u16string_view text) { return foldForEngine(text).bytes(); }
std::string engineBytesFromUtf8(std::string_view utf8) { return foldForEngine(std::u32string_view(utf8ToUtf32(utf8))).bytes(); }

}  // namespace platform::macjapanese
