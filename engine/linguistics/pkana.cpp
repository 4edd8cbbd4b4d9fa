/*
 * Converts romaji to Shift-JIS kana and back. Constant UTF-8 rows are turned at compile time into
 * Shift-JIS rows with hash indexes by kana or by romaji, and both directions look their syllables
 * up there. KanaConverter collects letters until they form a syllable, flushes them through the
 * romaji index and appends the result by AddKanaString, which also tidies blanks, parentheses and
 * double bars; its state lasts from one call to the next. The way back walks the kana one
 * character, or one contracted pair, at a time and can report where each piece came from. The last
 * functions examine literal groups in braces and find character and syllable bounds.
 */
#include "engine/linguistics/pkana.h"

#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

struct KanaRow {
    const char* romaji;
    const char* kana;  // UTF-8 here; Shift-JIS in the tables made from the rows
};

// Romaji to hiragana: vowels, small vowels, the k to m rows each with their contracted
// syllables, y, the r row, w, N and Q.
constexpr KanaRow kKana[] = {
    {"a", "あ"}, {"i", "い"}, {"u", "う"}, {"e", "え"}, {"o", "お"}, {"A", "ぁ"}, {"I", "ぃ"}, {"U", "ぅ"},
    {"E", "ぇ"}, {"O", "ぉ"}, {"ka", "か"}, {"ki", "き"}, {"ku", "く"}, {"ke", "け"}, {"ko", "こ"},
    {"kya", "きゃ"}, {"kyu", "きゅ"}, {"kyo", "きょ"}, {"ga", "が"}, {"gi", "ぎ"}, {"gu", "ぐ"}, {"ge", "げ"},
    {"go", "ご"}, {"gya", "ぎゃ"}, {"gyu", "ぎゅ"}, {"gyo", "ぎょ"}, {"sa", "さ"}, {"si", "し"}, {"su", "す"},
    {"se", "せ"}, {"so", "そ"}, {"sya", "しゃ"}, {"syu", "しゅ"}, {"syo", "しょ"}, {"za", "ざ"}, {"zi", "じ"},
    {"zu", "ず"}, {"ze", "ぜ"}, {"zo", "ぞ"}, {"zya", "じゃ"}, {"zyu", "じゅ"}, {"zyo", "じょ"}, {"ta", "た"},
    {"ti", "ち"}, {"tu", "つ"}, {"te", "て"}, {"to", "と"}, {"tya", "ちゃ"}, {"tyu", "ちゅ"}, {"tyo", "ちょ"},
    {"da", "だ"}, {"di", "ぢ"}, {"du", "づ"}, {"de", "で"}, {"do", "ど"}, {"dya", "ぢゃ"}, {"dyu", "ぢゅ"},
    {"dyo", "ぢょ"}, {"na", "な"}, {"ni", "に"}, {"nu", "ぬ"}, {"ne", "ね"}, {"no", "の"}, {"nya", "にゃ"},
    {"nyu", "にゅ"}, {"nyo", "にょ"}, {"ha", "は"}, {"hi", "ひ"}, {"hu", "ふ"}, {"he", "へ"}, {"ho", "ほ"},
    {"hya", "ひゃ"}, {"hyu", "ひゅ"}, {"hyo", "ひょ"}, {"ba", "ば"}, {"bi", "び"}, {"bu", "ぶ"}, {"be", "べ"},
    {"bo", "ぼ"}, {"bya", "びゃ"}, {"byu", "びゅ"}, {"byo", "びょ"}, {"pa", "ぱ"}, {"pi", "ぴ"}, {"pu", "ぷ"},
    {"pe", "ぺ"}, {"po", "ぽ"}, {"pya", "ぴゃ"}, {"pyu", "ぴゅ"}, {"pyo", "ぴょ"}, {"ma", "ま"}, {"mi", "み"},
    {"mu", "む"}, {"me", "め"}, {"mo", "も"}, {"mya", "みゃ"}, {"myu", "みゅ"}, {"myo", "みょ"}, {"ya", "や"},
    {"yu", "ゆ"}, {"yo", "よ"}, {"ra", "ら"}, {"ri", "り"}, {"ru", "る"}, {"re", "れ"}, {"ro", "ろ"},
    {"rya", "りゃ"}, {"ryu", "りゅ"}, {"ryo", "りょ"}, {"wa", "わ"}, {"wi", "い"}, {"wu", "う"}, {"we", "え"},
    {"wo", "を"}, {"N", "ん"}, {"Q", "っ"},
};

// Used only from kana to romaji, one character at a time, so the contracted syllables are missing
// and a small ゃ reads as plain "a". い, う and え have second rows as wi, wu and we, but the first
// rows win and they read as i, u and e.
constexpr KanaRow kHiragana[] = {
    {"a", "ゃ"}, {"u", "ゅ"}, {"o", "ょ"}, {"a", "あ"}, {"i", "い"}, {"u", "う"}, {"e", "え"}, {"o", "お"},
    {"A", "ぁ"}, {"I", "ぃ"}, {"U", "ぅ"}, {"E", "ぇ"}, {"O", "ぉ"}, {"ka", "か"}, {"ki", "き"},
    {"ku", "く"}, {"ke", "け"}, {"ko", "こ"}, {"ga", "が"}, {"gi", "ぎ"}, {"gu", "ぐ"}, {"ge", "げ"},
    {"go", "ご"}, {"sa", "さ"}, {"si", "し"}, {"su", "す"}, {"se", "せ"}, {"so", "そ"}, {"za", "ざ"},
    {"zi", "じ"}, {"zu", "ず"}, {"ze", "ぜ"}, {"zo", "ぞ"}, {"ta", "た"}, {"ti", "ち"}, {"tu", "つ"},
    {"te", "て"}, {"to", "と"}, {"da", "だ"}, {"di", "ぢ"}, {"du", "づ"}, {"de", "で"}, {"do", "ど"},
    {"na", "な"}, {"ni", "に"}, {"nu", "ぬ"}, {"ne", "ね"}, {"no", "の"}, {"ha", "は"}, {"hi", "ひ"},
    {"hu", "ふ"}, {"he", "へ"}, {"ho", "ほ"}, {"ba", "ば"}, {"bi", "び"}, {"bu", "ぶ"}, {"be", "べ"},
    {"bo", "ぼ"}, {"pa", "ぱ"}, {"pi", "ぴ"}, {"pu", "ぷ"}, {"pe", "ぺ"}, {"po", "ぽ"}, {"ma", "ま"},
    {"mi", "み"}, {"mu", "む"}, {"me", "め"}, {"mo", "も"}, {"ya", "や"}, {"yu", "ゆ"}, {"yo", "よ"},
    {"ra", "ら"}, {"ri", "り"}, {"ru", "る"}, {"re", "れ"}, {"ro", "ろ"}, {"wa", "わ"}, {"wi", "い"},
    {"wu", "う"}, {"we", "え"}, {"wo", "を"}, {"N", "ん"}, {"Q", "っ"},
};

// フ stands as hu before fu and so reads as "hu"; in the same way ゥ reads as "U", not "WU".
constexpr KanaRow kKatakana[] = {
    {"a", "ア"}, {"i", "イ"}, {"u", "ウ"}, {"e", "エ"}, {"o", "オ"}, {"A", "ァ"}, {"I", "ィ"}, {"U", "ゥ"},
    {"E", "ェ"}, {"O", "ォ"}, {"ka", "カ"}, {"ki", "キ"}, {"ku", "ク"}, {"ke", "ケ"}, {"ko", "コ"},
    {"ga", "ガ"}, {"gi", "ギ"}, {"gu", "グ"}, {"ge", "ゲ"}, {"go", "ゴ"}, {"sa", "サ"}, {"si", "シ"},
    {"su", "ス"}, {"se", "セ"}, {"so", "ソ"}, {"za", "ザ"}, {"zi", "ジ"}, {"zu", "ズ"}, {"ze", "ゼ"},
    {"zo", "ゾ"}, {"ta", "タ"}, {"ti", "チ"}, {"tu", "ツ"}, {"te", "テ"}, {"to", "ト"}, {"da", "ダ"},
    {"di", "ヂ"}, {"du", "ヅ"}, {"de", "デ"}, {"do", "ド"}, {"na", "ナ"}, {"ni", "ニ"}, {"nu", "ヌ"},
    {"ne", "ネ"}, {"no", "ノ"}, {"ha", "ハ"}, {"hi", "ヒ"}, {"hu", "フ"}, {"he", "ヘ"}, {"ho", "ホ"},
    {"ba", "バ"}, {"bi", "ビ"}, {"bu", "ブ"}, {"be", "ベ"}, {"bo", "ボ"}, {"pa", "パ"}, {"pi", "ピ"},
    {"pu", "プ"}, {"pe", "ペ"}, {"po", "ポ"}, {"ma", "マ"}, {"mi", "ミ"}, {"mu", "ム"}, {"me", "メ"},
    {"mo", "モ"}, {"ya", "ヤ"}, {"yu", "ユ"}, {"yo", "ヨ"}, {"ra", "ラ"}, {"ri", "リ"}, {"ru", "ル"},
    {"re", "レ"}, {"ro", "ロ"}, {"wa", "ワ"}, {"wu", "ウ"}, {"N", "ン"}, {"Q", "ッ"}, {"vu", "ヴ"},
    {"fu", "フ"}, {"KA", "ヵ"}, {"KE", "ヶ"}, {"YA", "ャ"}, {"YU", "ュ"}, {"YO", "ョ"}, {"WA", "ヮ"},
    {"WU", "ゥ"}, {":", "ー"},
};

static_assert(std::size(kKana) == 116 && std::size(kHiragana) == 83 && std::size(kKatakana) == 87);

// Wherever a kana appears twice the first row wins. Rows and indexes are made when the program
// is compiled and hold no pointers: nothing of them is built at start-up, and the loader has
// nothing in them to relocate.
struct Row {
    char romaji[4];  // ended by a NUL
    char kana[5];    // Shift-JIS, at most two characters, ended by a NUL
    std::uint8_t romajiLength;
    std::uint8_t kanaLength;

    constexpr std::string_view Romaji() const { return {romaji, romajiLength}; }
    constexpr std::string_view Kana() const { return {kana, kanaLength}; }
};

// The Shift-JIS (Mac Japanese) code of a kana, as the encoding lays them out: hiragana in one run
// from 0x829F, katakana from 0x8340 stepping over 0x837F, the long-vowel mark apart.
constexpr unsigned shiftJISOfKana(char32_t c) {
    // か is 10 places after ぁ, which gives 0x829F + 0x0A = 0x82A9.
    if (c >= U'ぁ' && c <= U'ん') return 0x829F + (c - U'ぁ');
    if (c >= U'ァ' && c <= U'ヶ') {
        unsigned trail = 0x40 + (c - U'ァ');
        // ミ comes to trail 0x7E and stays there; ム comes to 0x7F and is moved to 0x80, as is
        // everything after it by one.
        return 0x8300 + (trail >= 0x7F ? trail + 1 : trail);
    }
    if (c == U'ー') return 0x815B;
    // The rows are built in constant expressions, where reaching a throw is a compile error: a
    // wrong entry in the tables stops the build.
    throw std::logic_error("not a kana of the tables");
}

constexpr Row toRow(const KanaRow& source) {
    Row row{};
    for (std::size_t i = 0; source.romaji[i]; ++i) {
        // Keeps the last byte free, so the zero from Row{} stays as the terminator; three letters
        // are the most a row can hold.
        if (i + 1 >= sizeof row.romaji) throw std::logic_error("romaji too long for the tables");
        row.romaji[i] = source.romaji[i];
        ++row.romajiLength;
    }
    for (const char* p = source.kana; *p; p += 3) {
        // Kana are three-byte UTF-8 sequences.
        const unsigned b0 = static_cast<unsigned char>(p[0]), b1 = static_cast<unsigned char>(p[1]),
                       b2 = b1 ? static_cast<unsigned char>(p[2]) : 0;
        // Demands a lead byte of the form 1110xxxx, two continuation bytes, and room for two more
        // bytes of kana before the terminator.
        if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80 || row.kanaLength + 2 > 4)
            throw std::logic_error("not a kana of the tables");
        // For か, the bytes E3 81 8B give 0x3000 + 0x40 + 0x0B = U+304B.
        const char32_t c = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
        const unsigned code = shiftJISOfKana(c);
        row.kana[row.kanaLength++] = static_cast<char>(code >> 8);
        row.kana[row.kanaLength++] = static_cast<char>(code & 0xFF);
    }
    return row;
}

template <std::size_t N>
constexpr std::array<Row, N> toRows(const KanaRow (&rows)[N]) {
    std::array<Row, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = toRow(rows[i]);
    return out;
}

constexpr auto kKanaRows = toRows(kKana);
constexpr auto kHiraganaRows = toRows(kHiragana);
constexpr auto kKatakanaRows = toRows(kKatakana);

// The rows of one table by their kana (or romaji), the first row of each only: keys of up to
// seven bytes (all of the tables' keys) packed into a number in a small open-addressed table.
template <const auto& Rows>
class KanaIndex {
public:
    using Key = std::string_view (Row::*)() const;

    // The member passed in decides which text of the row is the key, so the same rows can be
    // indexed by kana and by romaji.
    constexpr explicit KanaIndex(Key key) : fSlots{} {
        for (std::size_t r = 0; r < N; ++r) {
            const std::uint64_t packed = Pack((Rows[r].*key)());
            // 0 is what Pack returns for a key it cannot hold, so such a row could never be found.
            if (packed == 0) throw std::logic_error("kana table key that cannot be packed");
            std::size_t slot = Home(packed);
            while (fSlots[slot].row && fSlots[slot].packed != packed) slot = (slot + 1) % kSize;
            // The probe stopped either at an empty slot or at the same key. In the second case the
            // slot is left alone, which is how the first of two equal keys wins.
            if (!fSlots[slot].row) fSlots[slot] = Slot{packed, static_cast<std::uint16_t>(r + 1)};
        }
    }

    const Row* Find(std::string_view key) const {
        const std::uint64_t packed = Pack(key);
        if (packed == 0) return nullptr;  // no row has an empty or a longer key
        // Probing ends at the first empty slot. There is one, because the table has at least twice
        // as many slots as rows.
        for (std::size_t slot = Home(packed); fSlots[slot].row; slot = (slot + 1) % kSize)
            if (fSlots[slot].packed == packed) return &Rows[fSlots[slot].row - 1];
        return nullptr;
    }

private:
    static constexpr std::size_t N = std::size(Rows);
    // A power of two, as Home masks with kSize - 1: 116, 83 and 87 rows each get 256 slots.
    static constexpr std::size_t kSize = std::bit_ceil(2 * N);
    struct Slot {
        std::uint64_t packed;
        std::uint16_t row;  // 1 + the row's number; 0 for an empty slot
    };

    // The bytes and the length in one number; 0 for an empty key or one too long to pack.
    static constexpr std::uint64_t Pack(std::string_view key) {
        // Seven bytes and the length fill the 64 bits exactly; with an eighth the length would be
        // pushed out.
        if (key.empty() || key.size() > 7) return 0;
        // The length leads the number, so keys of different length cannot collide: "ka" becomes
        // 0x026B61.
        std::uint64_t packed = key.size();
        for (char c : key) packed = packed << 8 | static_cast<unsigned char>(c);
        return packed;
    }
    static constexpr std::size_t Home(std::uint64_t packed) {
        // The multiplication spreads the key's bits upwards, so the slot is taken from the upper
        // half of the product.
        return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> 32) & (kSize - 1);
    }

    std::array<Slot, kSize> fSlots;
};

struct KanaTables {
    KanaIndex<kKanaRows> kanaIndex;
    KanaIndex<kHiraganaRows> hiraganaIndex;
    KanaIndex<kKatakanaRows> katakanaIndex;
    // Built from the same rows as kanaIndex, but keyed by romaji; this is the one LookupKanaString
    // asks.
    KanaIndex<kKanaRows> romajiIndex;
};

constexpr KanaTables kTables{KanaIndex<kKanaRows>(&Row::Kana), KanaIndex<kHiraganaRows>(&Row::Kana),
                         KanaIndex<kKatakanaRows>(&Row::Kana), KanaIndex<kKanaRows>(&Row::Romaji)};

constexpr const KanaTables& kanaTables() { return kTables; }

constexpr std::string_view kOpenParenList[] = {"(", "[", "<", "\x81\x69", "\x81\x6f", "\x81\x75"};   // ( [ < （ ｛ 「
constexpr std::string_view kCloseParenList[] = {")", "]", ">", "\x81\x6a", "\x81\x70", "\x81\x76"};  // ) ] > ） ｝ 」
const char kDoubleBar[] = "\x81\x61";                                                      // ∥

// The lead byte ranges of Shift-JIS. Bytes 0xA1 to 0xDF lie between them and are single-byte
// characters.
bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// The test for NUL is needed because strchr also finds the string's own terminator.
bool isRomajiConsonant(char c) { return c && std::strchr("kgsztdnhbpmrwy", c); }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// An ASCII letter, digit or punctuation mark.
bool isSingleByteRomaji(char c) { return c > ' ' && c < 0x7F; }

bool beginsWithAny(const char* text, const std::string_view (&list)[6]) {
    // A text shorter than the parenthesis fails at its NUL, so nothing past the end is read.
    for (std::string_view p : list) {
        std::size_t i = 0;
        while (i < p.size() && text[i] == p[i]) ++i;
        if (i == p.size()) return true;
    }
    return false;
}

bool endsWithAny(const std::string& text, const std::string_view (&list)[6]) {
    // Asked after every character the converter writes: the bytes are compared in place.
    const std::size_t size = text.size();
    for (std::string_view p : list) {
        const std::size_t n = p.size();
        if (n > size) continue;
        std::size_t same = 0;
        while (same < n && text[size - n + same] == p[same]) ++same;
        if (same == n) {
            // a one-byte paren must not be the trail byte of a double-byte character
            if (n == 1 && size >= 2 && isLead(static_cast<unsigned char>(text[size - 2]))) continue;
            return true;
        }
    }
    return false;
}

const char* skipBlanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

// Placeholder words of the preparser are written {zxj...}; they never reach the output.
bool isPlaceholder(const char* text) { return std::strncmp(skipBlanks(text), "zxj", 3) == 0; }

// A sign or a hyphen the preparser kept as a placeholder word is written as itself where no
// entry took it: "-5" stays negative, "+/-" and "a-b" keep their marks.
const char* signOfPlaceholder(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text == "zxjMINUS" || text == "zxqHYPHEN") return "-";
    if (text == "zxjPLUS") return "+";
    return nullptr;
}

}  // namespace

KanaConverter::KanaConverter(bool trimLeadingBlanks) : fTrimLeadingBlanks(trimLeadingBlanks) {}

// Appends one piece of finished text and returns the length of the whole output, not of the piece.
std::size_t KanaConverter::AddKanaString(const char* text) {
    if (fOutput.empty() && fTrimLeadingBlanks) text = skipBlanks(text);
    // Drops blanks after an opening parenthesis, unless a closing one follows them: then the blank
    // between the two stays.
    if (fLastEndedWithOpenParen && !beginsWithAny(skipBlanks(text), kCloseParenList)) text = skipBlanks(text);
    // Blanks already written are taken back before a closing parenthesis: "abc " followed by ")"
    // gives "abc)".
    if (beginsWithAny(text, kCloseParenList))
        while (!fOutput.empty() && fOutput.back() == ' ') fOutput.pop_back();
    bool doubleBar = std::strcmp(text, kDoubleBar) == 0;
    // A dropped piece returns before the two flags change, so it does not count as what came last:
    // a double bar, a placeholder and another double bar leave a single bar.
    if ((doubleBar && fLastWasDoubleBar) || isPlaceholder(text) || !*text) return fOutput.size();
    fOutput += text;
    fLastWasDoubleBar = doubleBar;
    // Asked of the whole output rather than of the piece, since a lead byte may stand just before
    // the last byte.
    fLastEndedWithOpenParen = endsWithAny(fOutput, kOpenParenList);
    return fOutput.size();
}

std::size_t KanaConverter::AddKanaN(const char* text, std::size_t length) {
    // The copy supplies the terminator that AddKanaString needs; strnlen stops at an earlier NUL.
    return AddKanaString(std::string(text, strnlen(text, length)).c_str());
}

void KanaConverter::LookupKanaString(const char* syllable, bool afterHyphen) {
    // "kaw-ou": the w belongs to a stem ending, and before o it is not written.
    const std::string letters = afterHyphen && std::strcmp(syllable, "wo") == 0 ? "o" : syllable;
    const Row* row = kanaTables().romajiIndex.Find(letters);
    // Letters that form no known syllable are written as they stand, not dropped.
    AddKanaString(row ? row->kana : letters.c_str());
}

// Writes the letters collected so far and resets the hyphen mark, which belongs to those letters
// only. Anything that is to follow them in the output needs this call first.
void KanaConverter::flush() {
    if (!fPending.empty()) LookupKanaString(fPending.c_str(), fHyphenInPending);
    fPending.clear();
    fHyphenInPending = false;
}

namespace {

// The brace that closes a literal group, stepping over double-byte characters: the second byte
// of a kanji may be the brace's byte.
const char* closingBrace(const char* p) {
    for (; *p; ++p) {
        if (*p == '}') return p;
        if (isLead(static_cast<unsigned char>(*p)) && p[1]) ++p;
    }
    return nullptr;
}

}  // namespace

// Letters still pending at the end stay in the converter, so a syllable may be split over two
// calls: "k" and then "a" give か.
std::size_t KanaConverter::ConvertToKana(const char* romaji) {
    for (const char* p = romaji; *p;) {
        auto b = static_cast<unsigned char>(*p);
        if (b >= 0x80) {
            flush();
            // A lead byte at the end of the text has no second byte and is passed on alone, so p
            // does not step over the NUL.
            std::size_t n = isLead(b) && p[1] ? 2 : 1;
            AddKanaN(p, n);
            p += n;
        } else if (*p == ' ') {
            // Blanks between letters are skipped without a flush, so "k a" still becomes か.
            ++p;
        } else if (*p == '{' && closingBrace(p + 1)) {
            // The braces hold literal text that is not read as romaji. A brace that is never
            // closed does not come here and is written as an ordinary character further down.
            const char* close = closingBrace(p + 1);
            const char* first = skipBlanks(p + 1);
            // Signs are looked for before isPlaceholder is asked, which would drop "zxjMINUS" and
            // "zxjPLUS" with the other placeholders.
            if (const char* sign = signOfPlaceholder(std::string_view(first, static_cast<std::size_t>(close - first)))) {
                flush();
                AddKanaString(sign);
            } else if (!isPlaceholder(p + 1)) {
                std::string part;
                // Leaves out a single blank directly before the closing brace: "{abc }" gives
                // "abc", while blanks inside stay.
                for (const char* q = p + 1; q < close; ++q)
                    if (*q != ' ' || q + 1 < close) part += *q;
                AddKanaString(part.c_str());
            }
            p = close + 1;
        } else if (*p == '-') {
            // A hyphen is not written, only remembered when a consonant is waiting. In "kaw-ou",
            // ka is already out and w waits; o then completes "wo" after a hyphen, which becomes
            // お, and u gives う.
            if (!fPending.empty()) fHyphenInPending = true;
            ++p;
        } else if (!isAsciiLetter(*p)) {
            flush();
            AddKanaN(p, 1);
            ++p;
        } else {
            fPending += *p;
            // A letter outside the consonant list ends the syllable, which covers vowels as well
            // as N and Q: "kiQte" is flushed as ki, Q and te. The limit of three lets a consonant
            // run such as "kkk" out unchanged.
            if (!isRomajiConsonant(*p) || fPending.size() >= 3) flush();
            ++p;
        }
    }
    return fOutput.size();
}

// A single waiting letter is returned without being cleared; two waiting letters, such as "ky",
// give an empty string.
std::string KanaConverter::GetKanaLeftovers() const { return fPending.size() <= 1 ? fPending : std::string(); }

std::string RomajiToKana(const std::string& romaji, bool appendLeftovers) {
    KanaConverter converter(false);
    converter.ConvertToKana(romaji.c_str());
    std::string out = converter.Output();
    // Without this a last consonant is lost: "kak" gives か, and か followed by "k" with the
    // leftovers.
    if (appendLeftovers) out += converter.GetKanaLeftovers();
    return out;
}

void RomajiToKana(std::unique_ptr<char[]>* out, const char* romaji, bool appendLeftovers) {
    std::string kana = RomajiToKana(romaji, appendLeftovers);
    *out = std::make_unique<char[]>(kana.size() + 4);
    std::memcpy(out->get(), kana.c_str(), kana.size() + 1);
}

// Works through the kana from left to right. With syllables set, きゃ is found as a pair and gives
// "kya"; without it the two characters give "ki" and "a". Characters in no table are copied
// unchanged.
std::string AmbiKanaToRomaji(const std::string& kana, std::vector<int>* offsets, bool syllables) {
    const KanaTables& t = kanaTables();
    std::string romaji;
    std::vector<int> at;
    auto charLength = [&](std::size_t i) {
        return isLead(static_cast<unsigned char>(kana[i])) && i + 1 < kana.size() ? 2 : 1;
    };
    // Keeps one offset for each byte of romaji: the first byte of a piece holds its place in the
    // kana, the others 0. かき gives "kaki" with 0, 0, 2, 0. The text must not be empty, as the
    // resize would take back the offset just added.
    auto emit = [&](std::string_view text, std::size_t offset) {
        at.push_back(static_cast<int>(offset));
        at.resize(at.size() + text.size() - 1, 0);
        romaji += text;
    };
    for (std::size_t i = 0; i < kana.size();) {
        std::size_t n = charLength(i);
        // The pair is tried before the single character, or the first half of a contracted
        // syllable would be taken on its own.
        if (syllables && i + n < kana.size()) {
            std::size_t m = charLength(i + n);
            if (const Row* row = t.kanaIndex.Find(std::string_view(kana).substr(i, n + m))) {
                emit(row->Romaji(), i);
                i += n + m;
                continue;
            }
        }
        const std::string_view ch = std::string_view(kana).substr(i, n);
        const Row* row = nullptr;
        // The first byte chooses the table: hiragana all begin with 0x82, katakana with 0x83, and
        // the long-vowel mark with 0x81.
        if (n == 2 && ch[0] == '\x82')
            row = t.hiraganaIndex.Find(ch);
        else if (n == 2 && (ch[0] == '\x81' || ch[0] == '\x83'))
            row = t.katakanaIndex.Find(ch);
        emit(row ? row->Romaji() : ch, i);
        i += n;
    }
    // The offsets are appended, so a vector that already holds some keeps them.
    if (offsets) offsets->insert(offsets->end(), at.begin(), at.end());
    return romaji;
}

std::string KanaToRomaji(const std::string& kana, std::vector<int>* offsets) {
    return AmbiKanaToRomaji(kana, offsets, false);
}

std::string SyllableAwareKanaToRomaji(const std::string& kana, std::vector<int>* offsets) {
    return AmbiKanaToRomaji(kana, offsets, true);
}

namespace {

void toArrays(const char* kana, std::unique_ptr<char[]>* romaji, std::unique_ptr<int[]>* offsets, bool syllables) {
    std::size_t n = std::strlen(kana);
    std::vector<int> at;
    std::string text = AmbiKanaToRomaji(kana, &at, syllables);
    *romaji = std::make_unique<char[]>(2 * n + 1);
    *offsets = std::make_unique<int[]>(2 * n + 2);
    // The terminator is not copied but comes from make_unique, which fills the array with zeros.
    // The room suffices because no character or pair gives more letters than it has bytes.
    std::memcpy(romaji->get(), text.data(), text.size());
    std::copy(at.begin(), at.end(), offsets->get());
}

}  // namespace

void KanaToRomaji(const char* kana, std::unique_ptr<char[]>* romaji, std::unique_ptr<int[]>* offsets) {
    toArrays(kana, romaji, offsets, false);
}

void SyllableAwareKanaToRomaji(const char* kana, std::unique_ptr<char[]>* romaji, std::unique_ptr<int[]>* offsets) {
    toArrays(kana, romaji, offsets, true);
}

// Converts single hiragana only; katakana and all else, even the long-vowel mark, are copied as
// they are.
std::string HiraganaToRomaji(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        const Row* row =
            n == 2 && text[i] == '\x82' ? kanaTables().hiraganaIndex.Find(std::string_view(text).substr(i, 2)) : nullptr;
        out += row ? row->Romaji() : std::string_view(text).substr(i, n);
        i += n;
    }
    return out;
}

bool StartsWithSingleByteRomaji(const char* text) {
    if (text[0] != '{' || !std::strchr(text + 1, '}')) return false;
    const char* first = skipBlanks(text + 1);
    // The group must hold a visible ASCII character after its blanks: "{ abc}" passes, "{ }" does
    // not.
    return isSingleByteRomaji(*first) && *first != '}' && !isPlaceholder(first);
}

bool EndsWithSingleByteRomaji(const char* text) {
    std::size_t n = std::strlen(text);
    if (n <= 2 || text[n - 1] != '}') return false;
    // The character before the brace must be a single byte, not the trail byte of a kanji.
    const char* last = PrevCharStart(text, n - 1);
    // When the character found does not start directly before the brace, it is a double-byte one.
    if (last != text + n - 2 || !isSingleByteRomaji(*last) || *last == '{') return false;
    const char* open = nullptr;
    // Runs to the end to find the last opening brace, as earlier groups may stand in the same
    // text.
    for (const char* p = text; p < text + n - 1; ++p)
        if (*p == '{') open = p;
    return open && !isPlaceholder(open + 1);
}

// Shift-JIS cannot be read backwards with certainty, so this goes back to a sure character start
// and walks forward. For 0x83 0x41 with length 2 it backs up to 0 and finds one character there;
// with an "a" after them and length 3 it returns the place of the "a".
const char* PrevCharStart(const char* text, std::size_t length) {
    if (length <= 1) return text;
    // In whole text a last byte from the lead range can only be the second byte of a character, so
    // that character starts one byte earlier.
    if (isLead(static_cast<unsigned char>(text[length - 1]))) return text + length - 2;
    // Back to a byte that cannot be a lead byte: characters start right after it.
    std::size_t start = length - 1;
    while (start > 0 && isLead(static_cast<unsigned char>(text[start - 1]))) --start;
    std::size_t last = start;
    for (std::size_t p = start; p < length;) {
        last = p;
        p += isLead(static_cast<unsigned char>(text[p])) && p + 1 < length ? 2 : 1;
    }
    return text + last;
}

// Counts the consonants and the letter that ends them: "a" gives 1, "ka" 2, "kya" 3, and three
// consonants in a row give 4 without a look at the fourth character. A NUL ends the count like a
// vowel, so an empty text gives 1.
int RomajiSyllableLen(const char* text) {
    for (int i = 0; i < 3; ++i)
        if (!isRomajiConsonant(text[i])) return i + 1;
    return 4;
}
