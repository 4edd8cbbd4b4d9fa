#include "engine/linguistics/pkana.h"

#include "platform/MacJapanese.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

struct KanaRow {
    const char* romaji;
    const char* kana;  // UTF-8 here; Shift-JIS once loaded
};

// Romaji to hiragana: vowels, small vowels, the k to m rows each with their contracted
// syllables, y, the r row, w, N and Q.
const KanaRow kKana[] = {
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

const KanaRow kHiragana[] = {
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

const KanaRow kKatakana[] = {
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

// Wherever a kana appears twice the first row wins.
struct Row {
    std::string romaji;
    std::string kana;
};

// The rows of one table by their kana (or romaji), the first row of each only: keys of up to
// seven bytes packed into a number in a small open-addressed table, made in one pass at start-up;
// a longer key is looked for row by row.
class KanaIndex {
public:
    KanaIndex(const std::vector<Row>& rows, std::string Row::*key) : fRows(rows), fKey(key) {
        std::size_t size = 16;
        while (size < rows.size() * 2) size *= 2;
        fSlots.assign(size, Slot{0, nullptr});
        for (const Row& row : rows) {
            const std::uint64_t packed = Pack(row.*key);
            if (packed == 0) continue;
            Slot* slot = &fSlots[Home(packed)];
            while (slot->row && slot->packed != packed) slot = Next(slot);
            if (!slot->row) *slot = Slot{packed, &row};
        }
    }

    const Row* Find(std::string_view key) const {
        const std::uint64_t packed = Pack(key);
        if (packed == 0) {
            for (const Row& row : fRows)
                if (row.*fKey == key) return &row;
            return nullptr;
        }
        for (const Slot* slot = &fSlots[Home(packed)]; slot->row; slot = Next(slot))
            if (slot->packed == packed) return slot->row;
        return nullptr;
    }

private:
    struct Slot {
        std::uint64_t packed;
        const Row* row;
    };

    // The bytes and the length in one number; 0 for an empty key or one too long to pack.
    static std::uint64_t Pack(std::string_view key) {
        if (key.empty() || key.size() > 7) return 0;
        std::uint64_t packed = key.size();
        for (unsigned char c : key) packed = packed << 8 | c;
        return packed;
    }
    std::size_t Home(std::uint64_t packed) const {
        return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> 32) & (fSlots.size() - 1);
    }
    const Slot* Next(const Slot* slot) const { return slot + 1 == fSlots.data() + fSlots.size() ? fSlots.data() : slot + 1; }
    Slot* Next(Slot* slot) { return slot + 1 == fSlots.data() + fSlots.size() ? fSlots.data() : slot + 1; }

    const std::vector<Row>& fRows;
    std::string Row::*fKey;
    std::vector<Slot> fSlots;
};

struct Tables {
    Tables(std::vector<Row> k, std::vector<Row> h, std::vector<Row> kk)
        : kana(std::move(k)), hiragana(std::move(h)), katakana(std::move(kk)),
          kanaIndex(kana, &Row::kana), hiraganaIndex(hiragana, &Row::kana), katakanaIndex(katakana, &Row::kana),
          romajiIndex(kana, &Row::romaji) {}
    const std::vector<Row> kana, hiragana, katakana;
    const KanaIndex kanaIndex, hiraganaIndex, katakanaIndex, romajiIndex;
};

std::vector<Row> load(const KanaRow* rows, std::size_t n) {
    std::vector<Row> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({rows[i].romaji, platform::macjapanese::fromUtf8(rows[i].kana).bytes});
    return out;
}

const Tables& tables() {
    static const Tables t{load(kKana, std::size(kKana)), load(kHiragana, std::size(kHiragana)),
                          load(kKatakana, std::size(kKatakana))};
    return t;
}



constexpr std::string_view kOpenParenList[] = {"(", "[", "<", "\x81\x69", "\x81\x6f", "\x81\x75"};   // ( [ < （ ｛ 「
constexpr std::string_view kCloseParenList[] = {")", "]", ">", "\x81\x6a", "\x81\x70", "\x81\x76"};  // ) ] > ） ｝ 」
const char kDoubleBar[] = "\x81\x61";                                                      // ∥

bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isConsonant(char c) { return c && std::strchr("kgsztdnhbpmrwy", c); }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// An ASCII letter, digit or punctuation mark.
bool isSingleByteRomaji(char c) { return c > ' ' && c < 0x7F; }

bool beginsWithAny(const char* text, const std::string_view (&list)[6]) {
    for (std::string_view p : list) {
        std::size_t i = 0;
        while (i < p.size() && text[i] == p[i]) ++i;
        if (i == p.size()) return true;
    }
    return false;
}

bool endsWithAny(const std::string& text, const std::string_view (&list)[6]) {
    for (std::string_view p : list) {
        const std::size_t n = p.size();
        if (std::string_view(text).ends_with(p)) {
            // a one-byte paren must not be the trail byte of a double-byte character
            if (n == 1 && text.size() >= 2 && isLead(static_cast<unsigned char>(text[text.size() - 2]))) continue;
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

}  // namespace

KanaConverter::KanaConverter(bool trimLeadingBlanks) : fTrimLeadingBlanks(trimLeadingBlanks) {}

std::size_t KanaConverter::AddKanaString(const char* text) {
    if (fOutput.empty() && fTrimLeadingBlanks) text = skipBlanks(text);
    if (fLastEndedWithOpenParen && !beginsWithAny(skipBlanks(text), kCloseParenList)) text = skipBlanks(text);
    if (beginsWithAny(text, kCloseParenList))
        while (!fOutput.empty() && fOutput.back() == ' ') fOutput.pop_back();
    bool doubleBar = std::strcmp(text, kDoubleBar) == 0;
    if ((doubleBar && fLastWasDoubleBar) || isPlaceholder(text) || !*text) return fOutput.size();
    fOutput += text;
    fLastWasDoubleBar = doubleBar;
    fLastEndedWithOpenParen = endsWithAny(fOutput, kOpenParenList);
    return fOutput.size();
}

std::size_t KanaConverter::AddKanaN(const char* text, std::size_t length) {
    return AddKanaString(std::string(text, strnlen(text, length)).c_str());
}

void KanaConverter::LookupKanaString(const char* syllable, bool afterHyphen) {
    // "kaw-ou": the w belongs to a stem ending, and before o it is not written.
    const std::string letters = afterHyphen && std::strcmp(syllable, "wo") == 0 ? "o" : syllable;
    const Row* row = tables().romajiIndex.Find(letters);
    AddKanaString(row ? row->kana.c_str() : letters.c_str());
}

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

std::size_t KanaConverter::ConvertToKana(const char* romaji) {
    for (const char* p = romaji; *p;) {
        auto b = static_cast<unsigned char>(*p);
        if (b >= 0x80) {
            flush();
            std::size_t n = isLead(b) && p[1] ? 2 : 1;
            AddKanaN(p, n);
            p += n;
        } else if (*p == ' ') {
            ++p;
        } else if (*p == '{' && closingBrace(p + 1)) {
            const char* close = closingBrace(p + 1);
            if (!isPlaceholder(p + 1)) {
                std::string part;
                for (const char* q = p + 1; q < close; ++q)
                    if (*q != ' ' || q + 1 < close) part += *q;
                AddKanaString(part.c_str());
            }
            p = close + 1;
        } else if (*p == '-') {
            if (!fPending.empty()) fHyphenInPending = true;
            ++p;
        } else if (!isAsciiLetter(*p)) {
            flush();
            AddKanaN(p, 1);
            ++p;
        } else {
            fPending += *p;
            if (!isConsonant(*p) || fPending.size() >= 3) flush();
            ++p;
        }
    }
    return fOutput.size();
}

std::string KanaConverter::GetKanaLeftovers() const { return fPending.size() <= 1 ? fPending : std::string(); }

std::string RomajiToKana(const std::string& romaji, bool appendLeftovers) {
    KanaConverter converter(false);
    converter.ConvertToKana(romaji.c_str());
    std::string out = converter.Output();
    if (appendLeftovers) out += converter.GetKanaLeftovers();
    return out;
}

void RomajiToKana(std::unique_ptr<char[]>* out, const char* romaji, bool appendLeftovers) {
    std::string kana = RomajiToKana(romaji, appendLeftovers);
    *out = std::make_unique<char[]>(kana.size() + 4);
    std::memcpy(out->get(), kana.c_str(), kana.size() + 1);
}

std::string AmbiKanaToRomaji(const std::string& kana, std::vector<int>* offsets, bool syllables) {
    const Tables& t = tables();
    std::string romaji;
    std::vector<int> at;
    auto charLength = [&](std::size_t i) {
        return isLead(static_cast<unsigned char>(kana[i])) && i + 1 < kana.size() ? 2 : 1;
    };
    auto emit = [&](const std::string& text, std::size_t offset) {
        at.push_back(static_cast<int>(offset));
        at.resize(at.size() + text.size() - 1, 0);
        romaji += text;
    };
    for (std::size_t i = 0; i < kana.size();) {
        std::size_t n = charLength(i);
        if (syllables && i + n < kana.size()) {
            std::size_t m = charLength(i + n);
            if (const Row* row = t.kanaIndex.Find(std::string_view(kana).substr(i, n + m))) {
                emit(row->romaji, i);
                i += n + m;
                continue;
            }
        }
        std::string ch = kana.substr(i, n);
        const Row* row = nullptr;
        if (n == 2 && ch[0] == '\x82')
            row = t.hiraganaIndex.Find(ch);
        else if (n == 2 && (ch[0] == '\x81' || ch[0] == '\x83'))
            row = t.katakanaIndex.Find(ch);
        emit(row ? row->romaji : ch, i);
        i += n;
    }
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

std::string HiraganaToRomaji(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        const Row* row =
            n == 2 && text[i] == '\x82' ? tables().hiraganaIndex.Find(std::string_view(text).substr(i, 2)) : nullptr;
        out += row ? row->romaji : text.substr(i, n);
        i += n;
    }
    return out;
}

bool StartsWithSingleByteRomaji(const char* text) {
    if (text[0] != '{' || !std::strchr(text + 1, '}')) return false;
    const char* first = skipBlanks(text + 1);
    return isSingleByteRomaji(*first) && *first != '}' && !isPlaceholder(first);
}

bool EndsWithSingleByteRomaji(const char* text) {
    std::size_t n = std::strlen(text);
    if (n <= 2 || text[n - 1] != '}') return false;
    // The character before the brace must be a single byte, not the trail byte of a kanji.
    const char* last = PrevCharStart(text, n - 1);
    if (last != text + n - 2 || !isSingleByteRomaji(*last) || *last == '{') return false;
    const char* open = nullptr;
    for (const char* p = text; p < text + n - 1; ++p)
        if (*p == '{') open = p;
    return open && !isPlaceholder(open + 1);
}

const char* PrevCharStart(const char* text, std::size_t length) {
    if (length <= 1) return text;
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

int RomajiSyllableLen(const char* text) {
    for (int i = 0; i < 3; ++i)
        if (!isConsonant(text[i])) return i + 1;
    return 4;
}
