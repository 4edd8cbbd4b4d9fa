/*
 * Sorts Shift-JIS codes into classes and converts kana and full-width characters. The double-byte
 * class tests other than _ismbcprint are range checks on the code; _ismbcprint and _mbctombb read
 * two tables that are filled on first use by decoding codes through the platform's MacJapanese
 * functions. _mbctohira and _mbctombb return a code they have no conversion for unchanged.
 */
#include "framework/ejdict/MbcClass.h"

#include "platform/MacJapanese.h"

#include <array>
#include <string_view>

namespace ejdict {

namespace {

constexpr unsigned kMbcFirst = 0x8140, kMbcLast = 0x8396;

// Half-width forms of the hiragana U+3041..U+3093, voiced and semi-voiced kana losing their mark.
constexpr std::u32string_view kHiraganaHalf =
    U"ｧｱｨｲｩｳｪｴｫｵｶｶｷｷｸｸｹｹｺｺｻｻｼｼｽｽｾｾｿｿﾀﾀﾁﾁｯﾂﾂﾃﾃﾄﾄﾅﾆﾇﾈﾉﾊﾊﾊﾋﾋﾋﾌﾌﾌﾍﾍﾍﾎﾎﾎﾏﾐﾑﾒﾓｬﾔｭﾕｮﾖﾗﾘﾙﾚﾛﾜﾜｲｴｦﾝ";
// halfWidthOf indexes the string by c - 0x3041, which needs exactly one entry per code point.
static_assert(kHiraganaHalf.size() == 0x3093 - 0x3041 + 1);

struct SymbolForm {
    char32_t full;
    char32_t half;
};
constexpr SymbolForm kSymbols[] = {
    {U'\u3000', U' '}, {U'、', U'､'}, {U'。', U'｡'}, {U'，', U','}, {U'．', U'.'}, {U'・', U'･'},
    {U'：', U':'}, {U'；', U';'}, {U'？', U'?'}, {U'！', U'!'}, {U'゛', U'ﾞ'}, {U'゜', U'ﾟ'},
    {U'＾', U'^'}, {U'￣', U'~'}, {U'＿', U'_'}, {U'ー', U'ｰ'}, {U'／', U'/'}, {U'｜', U'|'},
    {U'\u2018', U'`'}, {U'\u2019', U'\''}, {U'\u201D', U'"'}, {U'（', U'('}, {U'）', U')'},
    {U'［', U'['}, {U'］', U']'}, {U'｛', U'{'}, {U'｝', U'}'}, {U'「', U'｢'}, {U'」', U'｣'},
    {U'＋', U'+'}, {U'－', U'-'}, {U'\u2212', U'-'}, {U'＝', U'='}, {U'＜', U'<'}, {U'＞', U'>'},
    {U'￥', U'\\'}, {U'\u00A5', U'\\'}, {U'＄', U'$'}, {U'％', U'%'}, {U'＃', U'#'}, {U'＆', U'&'},
    {U'＊', U'*'}, {U'＠', U'@'},
};

char32_t halfWidthOf(char32_t c) {
    if ((c >= U'０' && c <= U'９') || (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ')) return c - 0xFEE0;
    if (c >= 0x30A1 && c <= 0x30F3) c -= 0x60;  // katakana take the form of their hiragana
    if (c >= 0x3041 && c <= 0x3093) return kHiraganaHalf[c - 0x3041];
    if (c == U'ヴ') return U'ｳ';
    if (c == U'ヵ') return U'ｶ';
    if (c == U'ヶ') return U'ｹ';
    for (const auto& s : kSymbols)
        if (s.full == c) return s.half;
    // 0 tells the table builder to keep the full-width code.
    return 0;
}

// The single byte of an ASCII or half-width katakana character.
unsigned singleByteOf(char32_t c) {
    if (c < 0x80) return c;
    // U+FF61 to U+FF9F become 0xA1 to 0xDF, so U+FF71 gives 0xB1. Nothing is tested here: the
    // input must be one of these or ASCII.
    return 0xA1 + (c - 0xFF61);
}

struct Tables {
    std::array<std::uint16_t, kMbcLast - kMbcFirst + 1> mbcTbl{};
    std::array<std::uint32_t, 65536 / 32> checkTbl{};

    Tables() {
        namespace mj = platform::macjapanese;
        for (unsigned code = kMbcFirst; code <= kMbcLast; ++code) {
            std::uint16_t v = static_cast<std::uint16_t>(code);
            if (auto c = mj::decodePair(code >> 8, code & 0xFF))
                if (char32_t h = halfWidthOf(*c)) v = static_cast<std::uint16_t>(singleByteOf(h));
            mbcTbl[code - kMbcFirst] = v;
        }
        // One bit per code, 32 to a word: 0x8140 is bit 0 of word 0x40A.
        auto set = [this](unsigned c) { checkTbl[c >> 5] |= 1u << (c & 31); };
        for (unsigned b = 0x20; b <= 0x7E; ++b) set(b);
        for (unsigned b = 0xA1; b <= 0xDF; ++b) set(b);
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!mj::isLeadByte(lead) || (lead >= 0xF0 && lead <= 0xF9)) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (mj::decodePair(lead, trail)) set(lead << 8 | trail);
        }
    }
};

// Built once, on the first call; C++ makes other threads wait while a local static is being
// initialized.
const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

unsigned _ismbblead(unsigned b) { return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? b : 0; }

int _ismbclegal(unsigned c) {
    unsigned lead = HIBYTE(c), trail = LOBYTE(c);
    return _ismbblead(lead) && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) ? 1 : 0;
}

int _ismbchira(unsigned c) { return (c >= 0x829F && c <= 0x82F1) || c == 0x8868 ? 1 : 0; }
int _ismbckata(unsigned c) { return c >= 0x8340 && c <= 0x8396 ? 1 : 0; }
int _ismbcl1(unsigned c) { return c >= 0x889F && c <= 0x9872 ? 1 : 0; }
int _ismbcl2(unsigned c) { return c >= 0x989F && c <= 0xEA9E ? 1 : 0; }

int _ismbcprint(unsigned c) {
    // Larger values would index past the 2048 words of checkTbl.
    if (c > 0xFFFF) return 0;
    return (tables().checkTbl[c >> 5] >> (c & 31)) & 1;
}

// Two offsets are needed because trail byte 0x7F is skipped: 0x837E gives 0x82DD and 0x8380 gives
// 0x82DE. 0x8394 to 0x8396 stay as they are.
unsigned _mbctohira(unsigned c) {
    if (c >= 0x8340 && c <= 0x837E) return c - 0xA1;
    if (c >= 0x8380 && c <= 0x8393) return c - 0xA2;
    return c;
}

unsigned _mbctombb(unsigned c) {
    // Lies outside the table, so it is mapped by hand to 0xB3, the byte of half-width ｳ.
    if (c == 0x8868) return 0xB3;
    if (c >= kMbcFirst && c <= kMbcLast) return tables().mbcTbl[c - kMbcFirst];
    return c;
}

int _isalpha(unsigned b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ? 1 : 0; }
unsigned _isprint(unsigned b) { return b >= 0x20 && b <= 0x7E ? b : 0; }
// Subtracts 0x20 modulo 256 with no test for a letter: 'a' gives 0x41, but 'A' gives 0x21, so it
// suits lower-case input only.
unsigned o_toupper(unsigned c) { return (c + 0xE0) & 0xFF; }

}  // namespace ejdict
