/*
 * Turns one Japanese sentence into a Reading in two passes. JapaneseReader::morphemes gets the
 * words from MeCab, mends their tags and merges the user's headwords. Impl then walks them with
 * one shared cursor, `i`, and pushes Segments: phrases with their particles, clauses with their
 * inflection, adverbs, determiners. Builder goes over the finished Segments once from left to
 * right and keeps arguments, topics, modifiers and leading clauses in pending lists until the noun
 * or predicate they belong to comes by, as Japanese puts these first. The scan must be over before
 * Builder starts, because Builder holds pointers into the segment list.
 */
#include "outside/jetextengine/JapaneseReader.h"

#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace jetextengine {

// A literal wins over the sense, whatever form is asked for, so setting `literal` is how the rest
// of the code overrides the lexicon's English. With neither literal nor sense the Japanese itself
// comes back, so an unknown word still shows up in the output.
std::string Word::form(std::size_t i) const {
    if (!literal.empty()) return literal;
    if (sense) return sense->form(i);
    return japanese;
}

// Judges by the last noun, as the head of a Japanese compound stands at its end. A pronoun is
// judged by its English, so "this" or "it" is no person while "someone" is. readParticles uses the
// answer to choose between "with" and "and" for と.
bool Phrase::isPerson() const {
    if (nouns.empty()) return false;
    const Word& head = nouns.back();
    if (head.wordClass() == WordClass::Person) return true;
    if (head.wordClass() == WordClass::Pronoun) {
        const std::string s = head.form(0);
        return s == "I" || s == "you" || s == "he" || s == "she" || s == "we" || s == "they" || s == "everyone" ||
               s == "someone" || s == "who";
    }
    return false;
}

namespace {

// ---- Characters ---------------------------------------------------------------------------------

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The length test has to come first: the sizes are unsigned, so with a suffix longer than the text
// the subtraction would wrap round to a huge position.
bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Compares whole strings, so 前 does not match 前後. A spelling in kanji and one in kana are
// different entries, which is why the lists in this code often name both.
bool isOneOf(std::string_view s, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

// The numeral and kana code works on UTF-16 so that it can compare one unit at a time. The
// characters in its tables all lie in the basic plane and take a single unit, so no surrogate
// pairs come into it.
std::u16string u16(std::string_view s) { return platform::utf8ToUtf16(std::string(s)); }

// Full-width digits and letters as ASCII.
std::string narrow(std::string_view s) {
    std::u16string t = u16(s);
    for (char16_t& c : t) {
        // The full-width forms stand exactly 0xFEE0 above their ASCII twins: １ is U+FF11, and less
        // 0xFEE0 that is 0x31, the digit 1. The ideographic space lies outside this block and
        // needs the line of its own below.
        if (c >= u'\uFF01' && c <= u'\uFF5E') c = char16_t(c - 0xFEE0);
        if (c == u'\u3000') c = u' ';
    }
    return platform::utf16ToUtf8(t);
}

// The value of a numeral written in kanji, or -1.
long long kanjiNumber(std::string_view s) {
    // Reads the characters from left to right with three running values: `digit`, the figure not
    // yet multiplied; `section`, the sum below the next 万 or 億; and `total`, the sections already
    // closed. 二百三十 gives 2 x 100, then 3 x 10, so 230.
    static const std::pair<std::u16string_view, int> digits[] = {
        {u"〇", 0}, {u"零", 0}, {u"一", 1}, {u"二", 2}, {u"三", 3}, {u"四", 4}, {u"五", 5},
        {u"六", 6}, {u"七", 7}, {u"八", 8}, {u"九", 9}, {u"两", 2}};
    static const std::pair<std::u16string_view, long long> units[] = {
        {u"十", 10}, {u"百", 100}, {u"千", 1000}};
    const std::u16string t = u16(s);
    // Empty text is no number. Without this test the loop would not run and the result would be 0,
    // which the callers would take for a numeral.
    if (t.empty()) return -1;
    // -1 marks "no figure yet" and must differ from 0, as a unit with no figure before it counts
    // once: 十 is 10 and 百五 is 105.
    long long total = 0, section = 0, digit = -1;
    for (char16_t c : t) {
        bool done = false;
        for (const auto& [k, v] : digits)
            if (k[0] == c) {
                // Figures in a row are read by position, as in years and phone-style numbers: 二〇
                // is 2 and then 2 x 10 + 0, so 20.
                digit = digit < 0 ? v : digit * 10 + v;
                done = true;
            }
        if (done) continue;
        for (const auto& [k, v] : units)
            if (k[0] == c) {
                section += (digit < 0 ? 1 : digit) * v;
                digit = -1;
                done = true;
            }
        if (done) continue;
        if (c == u'万' || c == u'億') {
            const long long scale = c == u'万' ? 10000 : 100000000;
            // A large unit multiplies everything gathered since the last one and closes that
            // section. 一億二千万 first puts 1 x 100000000 in the total, then adds 2000 x 10000, which
            // makes 120000000.
            total += (section + (digit < 0 ? 0 : digit)) * scale;
            if (section == 0 && digit < 0) total += scale;  // 万 alone
            section = 0;
            digit = -1;
            continue;
        }
        // One character that is no numeral spoils the whole text. Callers rely on the negative
        // result to tell words from numbers; ASCII and full-width digits also end up here, so
        // those must be tried before this function is called.
        return -1;
    }
    return total + section + (digit < 0 ? 0 : digit);
}

// Zero to ten are spelled out and anything else, negative numbers included, is written in digits.
// The overload for strings below deals with the つ counters and ends here as well.
std::string numberWord(long long n) {
    static const char* small[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    if (n >= 0 && n <= 10) return small[n];
    return std::to_string(n);
}

// A numeral as English: digits as written (with 万 and 億 worked out), kanji numerals as words
// up to ten.
std::string numeralEnglish(const std::string& text) {
    // Splits the narrowed text into the digits at its head and the rest, then decides by the rest.
    // With no digits at the head it is tried as a kanji numeral. What fits none of the cases comes
    // back as narrowed text, so the number is kept in some form.
    const std::string ascii = narrow(text);
    std::string digits;
    std::string rest;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const char c = ascii[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
            if (!rest.empty()) return ascii;
            digits += c;
        } else {
            rest = ascii.substr(i);
            break;
        }
    }
    if (!digits.empty()) {
        if (rest.empty()) return digits;
        if (rest == "万") {
            try {
                // 2900万 is 2900 x 10000 = 29000000, a whole number of millions, so it is said as
                // "29 million". 3万 is 30000, below a million, and is written in digits.
                const double v = std::stod(digits) * 10000;
                if (v >= 1e6 && std::fmod(v, 1e6) == 0) return std::to_string(static_cast<long long>(v / 1e6)) + " million";
                return std::to_string(static_cast<long long>(v));
            } catch (...) {
                // std::stod throws when the text holds no number, such as a lone point, or one out
                // of range. The text is then kept as written and the exception goes no further.
                return ascii;
            }
        }
        if (rest == "億") return digits + "00 million";
        return ascii;
    }
    const long long n = kanjiNumber(text);
    if (n < 0) return ascii;
    // 三百万 is 3000000 and becomes "3 million", in line with the digit branch above. Smaller or
    // uneven values go to numberWord, so 三 is "three" and 十二 is "12".
    if (n >= 1000000 && n % 1000000 == 0) return std::to_string(n / 1000000) + " million";
    return numberWord(n);
}

// Works on the English because a quantity is stored that way by the time the plural is decided.
// Both spellings are needed: numeralEnglish gives "1" for digits and "one" for 一.
bool numberIsOne(const std::string& english) { return english == "1" || english == "one"; }

// English that says when: a phrase of it needs no preposition of its own.
bool isTimeEnglish(const std::string& e) {
    static const char* const words[] = {"day", "days", "morning", "evening", "night", "week", "weeks", "month", "months",
                                        "year", "years", "today", "tomorrow", "yesterday", "hour", "hours", "minute",
                                        "minutes", "weekend", "spring", "summer", "autumn", "winter", "tonight", "now",
                                        "time", "afternoon", "decade", "decades", "recently", "lately", "once",
                                        "twice", "times"};
    // Looks at the last word alone, so "last week" counts by its "week". The word is compared
    // whole, so "birthday" is not taken for "day".
    const std::size_t space = e.rfind(' ');
    const std::string last = space == std::string::npos ? e : e.substr(space + 1);
    for (const char* w : words)
        if (last == w) return true;
    return false;
}

// 一つ, ２つ, 三つ: the number they count, as English.
std::optional<std::string> numberWord(const std::string& surface) {
    const std::string tsu = "つ";
    // Sizes are in bytes, and つ takes three in UTF-8. A bare つ is turned away here, so there is
    // always some text in front of it to read as a number.
    if (surface.size() <= tsu.size() || surface.compare(surface.size() - tsu.size(), tsu.size(), tsu) != 0) return std::nullopt;
    const std::string number = surface.substr(0, surface.size() - tsu.size());
    const std::string ascii = narrow(number);
    if (!ascii.empty() && std::all_of(ascii.begin(), ascii.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return numberWord(std::stoll(ascii));
    const long long n = kanjiNumber(number);
    // Zero and non-numbers are refused together. いくつ leaves いく, which kanjiNumber answers with -1,
    // so it stays an ordinary word and is not said as a quantity.
    if (n <= 0) return std::nullopt;
    return numberWord(n);
}

// ---- Kana ------------------------------------------------------------------------------------------


}  // namespace

// Writes kana as Hepburn-style letters, syllable by syllable, and gives nothing as soon as it
// meets a character that is not kana, or when the text is empty. Long vowels are spelled out as
// the kana has them: トウキョウ becomes "toukyou".
std::optional<std::string> kanaToRomaji(const std::string& kana) {
    // Hepburn syllables from U+30A1 (small a) to U+30F6 (small ke).
    static const char* const kSyllables[] = {
        "a",  "a",  "i",  "i",   "u",  "u",  "e",  "e",  "o",  "o",  "ka", "ga", "ki", "gi", "ku", "gu",
        "ke", "ge", "ko", "go",  "sa", "za", "shi", "ji", "su", "zu", "se", "ze", "so", "zo", "ta", "da",
        "chi", "ji", "",  "tsu", "zu", "te", "de", "to", "do", "na", "ni", "nu", "ne", "no", "ha", "ba",
        "pa", "hi", "bi", "pi",  "fu", "bu", "pu", "he", "be", "pe", "ho", "bo", "po", "ma", "mi", "mu",
        "me", "mo", "ya", "ya",  "yu", "yu", "yo", "yo", "ra", "ri", "ru", "re", "ro", "wa", "wa", "i",
        "e",  "o",  "n",  "vu",  "ka", "ke"};
    std::u16string text = u16(kana);
    if (text.empty()) return std::nullopt;
    // Hiragana lies 0x60 below katakana in the same order, so one shift lets both use the same
    // table. After it, U+30A1 to U+30F6 map straight to the table's 86 entries.
    for (char16_t& c : text)
        if (c >= u'\u3041' && c <= u'\u3096') c = char16_t(c + 0x60);
    const auto isVowel = [](char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; };
    std::string out;
    bool doubleNext = false;
    for (const char16_t c : text) {
        if (c == u'\u30FC') {  // the long mark repeats the vowel before it
            // コーヒー goes "ko", "koo", "koohi", "koohii". After ン or at the head of the text there
            // is no vowel to repeat, and the mark is dropped.
            if (!out.empty() && isVowel(out.back())) out += out.back();
            continue;
        }
        // This range test also guards the table index below: anything outside it would read past
        // the ends of kSyllables.
        if (c < u'\u30A1' || c > u'\u30F6') return std::nullopt;
        if (c == u'\u30C3') {  // small tsu: the next consonant is doubled
            doubleNext = true;
            continue;
        }
        std::string syllable = kSyllables[c - u'\u30A1'];
        const bool smallVowel = c == u'\u30A1' || c == u'\u30A3' || c == u'\u30A5' || c == u'\u30A7' || c == u'\u30A9';
        const bool smallY = c == u'\u30E3' || c == u'\u30E5' || c == u'\u30E7';
        // A small vowel or small ya, yu, yo replaces the vowel of the syllable before. キ and ャ:
        // "ki" loses its i and gains "ya", so "kya". シ and ャ: "sh" already has the glide, so the y
        // is cut and the result is "sha". Without a syllable before it the small kana is read as a
        // full one.
        if ((smallVowel || smallY) && out.size() >= 2 && isVowel(out.back())) {
            // Joined to the syllable before: fa, ti, kya, sha, chu, jo.
            out.pop_back();
            const bool palatal = !out.empty() && (out.back() == 'h' || out.back() == 'j');
            if (smallY && palatal) syllable = syllable.substr(1);
            out += syllable;
            continue;
        }
        // ガッコウ doubles the k and gives "gakkou". Before "chi" the doubled letter is t, as in
        // "matchi" for マッチ. The flag is cleared even when a vowel follows, so the doubling cannot
        // reach a later syllable.
        if (doubleNext && !syllable.empty() && !isVowel(syllable[0])) out += syllable[0] == 'c' ? 't' : syllable[0];
        doubleNext = false;
        out += syllable;
    }
    return out;
}

namespace {

// ---- Particles as English ------------------------------------------------------------------------

// Nouns that, after 〜の, say where or when as an English preposition does.
struct Relational {
    // One noun and the English preposition that replaces it together with the の before it.
    // readParticles compares the surface exactly, so 後 and あと each need a row of their own.
    std::string_view noun;
    std::string_view preposition;
};
// A row applies only when what follows shows that the noun is used as a relation, most often a
// particle; readParticles makes that test. Otherwise the noun is read as a noun and the phrase
// before it is linked by "of".
constexpr Relational kRelationalNouns[] = {
    {"上", "on"},      {"下", "under"},     {"中", "in"},       {"なか", "in"},     {"前", "before"},
    {"後", "after"},   {"あと", "after"},   {"後ろ", "behind"}, {"横", "beside"},   {"隣", "next to"},
    {"そば", "near"},  {"近く", "near"},    {"間", "during"},   {"あいだ", "during"}, {"外", "outside"},
    {"ため", "for"},   {"為", "for"},       {"代わり", "instead of"}, {"かわり", "instead of"},
    {"おかげ", "thanks to"}, {"せい", "because of"}, {"周り", "around"}, {"まわり", "around"},
    {"向こう", "beyond"}, {"ような", "like"}, {"ように", "like"}, {"よう", "like"}, {"場合", "in the case of"},
    {"とき", "at the time of"}, {"時", "at the time of"}, {"最中", "in the middle of"}, {"うち", "among"},
    {"以外", "except"}, {"通り", "as"}, {"とおり", "as"},
};

// Compound particles: the morphemes (surfaces) and their English.
struct CompoundParticle {
    // Up to four surfaces to match in a row; an empty entry ends the list. The analysis may split
    // a particle or keep it whole, so について has rows for three pieces, for two and for one.
    std::array<std::string_view, 4> parts;
    std::string_view english;
    // True makes the phrase an owner of the next noun (に関する本, a book about it). False makes it an
    // argument with a preposition, waiting for the verb.
    bool attributive;  // modifies a noun (に関する), not a predicate
};
// Searched from the top, and the first row whose parts all match is taken, so the place of a new
// row matters when it shares its opening parts with another. A の after an adverbial form such as
// について is dealt with in readParticles and needs no row.
constexpr CompoundParticle kCompoundParticles[] = {
    {{"に", "つい", "て", ""}, "about", false},     {{"に", "ついて", "", ""}, "about", false},
    {{"について", "", "", ""}, "about", false},      {{"に", "つい", "て", "の"}, "about", true},
    {{"に", "関し", "て", ""}, "about", false},      {{"に", "関する", "", ""}, "about", true},
    {{"に", "対し", "て", ""}, "to", false},         {{"に", "対する", "", ""}, "to", true},
    {{"に", "よっ", "て", ""}, "by", false},         {{"に", "より", "", ""}, "by", false},
    {{"に", "よる", "", ""}, "by", true},            {{"に", "よる", "と", ""}, "according to", false},
    {{"に", "よれ", "ば", ""}, "according to", false}, {{"に", "とっ", "て", ""}, "for", false},
    {{"と", "し", "て", ""}, "as", false},           {{"として", "", "", ""}, "as", false},
    {{"に", "おい", "て", ""}, "in", false},         {{"に", "おける", "", ""}, "in", true},
    {{"を", "通じ", "て", ""}, "through", false},    {{"を", "通し", "て", ""}, "through", false},
    {{"に", "加え", "て", ""}, "in addition to", false}, {{"と", "共に", "", ""}, "with", false},
    {{"とともに", "", "", ""}, "with", false},        {{"と", "とも", "に", ""}, "with", false},
    {{"と", "一緒", "に", ""}, "with", false},       {{"に", "向け", "て", ""}, "toward", false},
    {{"に", "沿っ", "て", ""}, "along", false},      {{"に", "わたっ", "て", ""}, "over", false},
    {{"に", "わたる", "", ""}, "over", true},        {{"を", "含め", "", ""}, "including", false},
    {{"を", "含む", "", ""}, "including", true},      {{"に", "従っ", "て", ""}, "according to", false},
    {{"に", "基づい", "て", ""}, "based on", false},  {{"に", "基づく", "", ""}, "based on", true},
    {{"に", "伴い", "", ""}, "with", false},         {{"に", "伴う", "", ""}, "with", true},
    {{"に", "つき", "", ""}, "per", false},          {{"に", "比べ", "て", ""}, "compared with", false},
    {{"と", "比べ", "て", ""}, "compared with", false}, {{"に", "かけ", "て", ""}, "through", false},
    {{"を", "除い", "て", ""}, "except", false},      {{"を", "除く", "", ""}, "except", true},
    {{"に", "応じ", "て", ""}, "according to", false}, {{"によって", "", "", ""}, "by", false},
    {{"にとって", "", "", ""}, "for", false},         {{"に対して", "", "", ""}, "to", false},
    {{"に関して", "", "", ""}, "about", false},       {{"において", "", "", ""}, "in", false},
    {{"なし", "で", "", ""}, "without", false},       {{"なし", "に", "", ""}, "without", false},
};

// Formal nouns after a clause and the link they make.
struct FormalLink {
    std::string_view noun;
    Link link;
};

// ---- The reading -------------------------------------------------------------------------------

enum class SegmentKind { Phrase, Clause, Adverb, Determiner, Conjunction, Interjection, Comma, Other };

// What Impl hands to Builder: one piece of the sentence in its original order. `kind` says which
// fields count: `phrase` with its role or ownership for Phrase, `clause` for Clause, and `word`
// for adverbs, determiners, conjunctions and interjections.
struct Segment {
    SegmentKind kind = SegmentKind::Other;
    std::shared_ptr<Phrase> phrase;
    bool hasRole = false;
    // The value given here means nothing by itself and is to be read only when hasRole is set. A
    // phrase with neither a role nor ownership is a time word, a count or a fragment, and Builder
    // sorts out which.
    Role role = Role::Subject;
    // The English preposition when the role is Role::Preposition. It may be empty, for time words
    // that need none.
    std::string preposition;
    bool owner = false;           // 〜の: modifies the next noun
    std::string ownerPreposition;  // "of", "about"...
    // For a clause made into a noun the kind is Phrase, and the same clause object is also reached
    // through phrase->clause. It is shared, so arguments added by one way are seen by the other.
    std::shared_ptr<Clause> clause;
    Word word;
    bool onlyWithNegative = false;  // しか: "only", and the predicate's negation is its
    // Set by push as the place in the segment list. Builder sorts arguments and pieces by it and
    // tests with it whether two segments are neighbours.
    std::size_t order = 0;
};

}  // namespace

// The scanning pass. `read` fills this struct by aggregate initialisation, in the order the fields
// are declared, so a field that is added or moved here must be added or moved there too.
struct JapaneseReader::Impl {
    const JapaneseReader& reader;
    std::string sentence;
    std::vector<Morpheme> m;
    // The cursor, shared by the scan methods. A method that recognises something leaves it on the
    // first morpheme it did not use. One that tries and fails must put it back, or the words it
    // looked at would be lost.
    std::size_t i = 0;
    std::vector<Segment> segments;
    std::string endMark;  // none: a title or a heading, said without one
    bool question = false;
    // Morphemes that no scan method moved past, kept so that the caller can see what was not read.
    std::vector<Word> unread;

    // -- Morpheme tests ---------------------------------------------------------------------------
    const Morpheme* at(std::size_t k) const { return k < m.size() ? &m[k] : nullptr; }
    // A place past the end is simply "no", here and in the tests below. That is why the callers
    // may look at i + 2 or i + 3 without checking the length first.
    bool surfaceAt(std::size_t k, std::string_view s) const { return k < m.size() && m[k].surface == s; }
    bool baseAt(std::size_t k, std::string_view s) const { return k < m.size() && m[k].base == s; }
    bool posAt(std::size_t k, std::string_view p) const { return k < m.size() && m[k].pos == p; }
    // Checks the part of speech as well, since the same surface can be something else: の is a
    // particle in 私の本 but a noun in 食べるのは, and the two are read by different methods.
    bool particleAt(std::size_t k, std::string_view s) const {
        return k < m.size() && m[k].pos == "助詞" && m[k].surface == s;
    }
    // A role particle and then の: the phrase owns the next noun (東京での会議, the meeting in Tokyo),
    // so the role is the noun's, not the verb's.
    void ownerAfterRole(Segment& s, const char* preposition) {
        // Called right after a role was set. Without a の it changes nothing. With one it takes the
        // role back and turns the phrase into an owner, as Builder would otherwise hand it to the
        // verb.
        if (!particleAt(i, "の")) return;
        ++i;
        s.hasRole = false;
        s.owner = true;
        s.ownerPreposition = preposition;
    }
    // A word after の is owned, so a na-adjective stem there is a noun: 胎児の健康に (to the health).
    bool ownedAt(std::size_t k) const { return k > 0 && particleAt(k - 1, "の") && m[k - 1].sub1 == "連体化"; }
    // Finds the morpheme that ends at the byte where the clause starts. It asks the morphemes
    // rather than the segments because some readers take the comma along with their own word
    // (食べる前、), and then no Comma segment is left to find.
    bool commaBefore(std::size_t start) const {
        for (const Morpheme& x : m)
            if (x.end() == start) return x.pos == "記号" && x.sub1 == "読点";
        return false;
    }
    bool auxAt(std::size_t k, std::string_view base) const {
        return k < m.size() && m[k].pos == "助動詞" && m[k].base == base;
    }
    // The end of the morphemes counts as a sentence end too, so a title without a mark closes its
    // clause in the same way as a sentence with one.
    bool endAt(std::size_t k) const {
        return k >= m.size() || (m[k].pos == "記号" && (m[k].sub1 == "句点" || isOneOf(m[k].surface, {"！", "？", "!", "?"})));
    }
    bool nounAt(std::size_t k) const { return k < m.size() && m[k].pos == "名詞" && m[k].sub1 != "非自立"; }
    bool isFormalNoun(std::size_t k) const { return k < m.size() && m[k].pos == "名詞" && m[k].sub1 == "非自立"; }
    // Finds だ and です in any inflection, as it goes by the base form. である is not covered: it comes
    // as で and ある, and the callers that want it test for those two.
    bool copulaAt(std::size_t k) const {
        if (k >= m.size()) return false;
        const Morpheme& x = m[k];
        if (x.pos != "助動詞") return false;
        if (isOneOf(x.base, {"だ", "です"})) return true;
        return false;
    }

    // -- Words ------------------------------------------------------------------------------------
    // The first sense of one of the classes, the classes in order of preference; with
    // `lexiconOrder`, the first sense of any of them in the lexicon's order.
    Word word(const std::string& key, std::size_t start, std::size_t length,
              std::initializer_list<WordClass> wanted, bool lexiconOrder = false) const {
        Word w;
        w.start = start;
        w.length = length;
        w.japanese = key;
        const Found found = reader.lookUp_(key);
        w.dictionaryID = found.dictionaryID;
        const LexSense* chosen = nullptr;
        // Noun and Person count as one class when the classes are tried in order, so a caller who
        // asks for a noun also gets a person. The lexicon-order pass above the loop compares
        // classes exactly and needs Person named in the list.
        const auto same = [](WordClass x, WordClass y) {
            const auto nounish = [](WordClass z) { return z == WordClass::Noun || z == WordClass::Person; };
            return x == y || (nounish(x) && nounish(y));
        };
        // In this mode the lexicon decides which sense is first, not the order of `wanted`. The
        // general edition passes medical senses over except when one is the last sense of the
        // word. If this pass chooses nothing, the loop below still tries class by class.
        if (lexiconOrder) {
            for (const LexSense& s : found.senses) {
                if (std::find(wanted.begin(), wanted.end(), s.wordClass) == wanted.end()) continue;
                if (!reader.medical_ && s.has(kMedical) && &s != &found.senses.back()) continue;
                chosen = &s;
                break;
            }
        }
        for (WordClass c : wanted) {
            if (chosen) break;
            for (const LexSense& s : found.senses) {
                if (!same(s.wordClass, c)) continue;
                // A medical sense is skipped only when the word has an everyday sense of the same
                // class; a word with nothing but medical senses is still translated with one of
                // them.
                if (!reader.medical_ && s.has(kMedical) && !chosen) {
                    // The general edition passes a medical sense over for an everyday one.
                    const bool everyday = std::any_of(found.senses.begin(), found.senses.end(), [&](const LexSense& o) {
                        return same(o.wordClass, c) && !o.has(kMedical);
                    });
                    if (everyday) continue;
                }
                chosen = &s;
                break;
            }
            if (chosen) break;
        }
        if (chosen) {
            // The sense is copied into the word because `found` lives only as long as this call.
            // When nothing was chosen, the word goes back with its Japanese and its place but no
            // sense, and the callers test for that with known().
            w.sense = *chosen;
            // The other English of the word, those of its class first: what a user may choose.
            const auto add = [&](const std::string& e) {
                if (!e.empty() && e != chosen->form(0) &&
                    std::find(w.alternatives.begin(), w.alternatives.end(), e) == w.alternatives.end())
                    w.alternatives.push_back(e);
            };
            // Two rounds over the senses, first those of the chosen class and then the others. As
            // `add` drops repeats, an English word found in both rounds keeps its better place.
            for (const bool sameClass : {true, false})
                for (const LexSense& s : found.senses) {
                    if (same(s.wordClass, chosen->wordClass) != sameClass) continue;
                    add(s.form(0));
                    for (const std::string& a : s.alternatives) add(a);
                }
            // Cut after the ordering, so the twelve that stay are those closest to the chosen
            // sense.
            if (w.alternatives.size() > 12) w.alternatives.resize(12);
        }
        return w;
    }

    // Compares classes exactly, unlike `word`: a headword known only as a Person is not found by
    // asking for Noun. Callers that mean both must list both.
    bool has(const std::string& key, std::initializer_list<WordClass> wanted) const {
        const Found found = reader.lookUp_(key);
        for (const LexSense& s : found.senses)
            for (WordClass c : wanted)
                if (s.wordClass == c) return true;
        return false;
    }

    // A name or a word no dictionary knows: its reading in romaji when it is a name.
    void nameOrKeep(Word& w, const Morpheme& x) const {
        // A word with a translation is left alone. The rest are tried in order: ASCII text as
        // written, then a proper noun's reading in romaji. If neither fits, the word keeps its
        // Japanese.
        if (w.known()) return;
        // Latin letters and digits, full width or not, stand as they are, in ASCII.
        const std::string ascii = narrow(x.surface);
        if (!ascii.empty() && std::all_of(ascii.begin(), ascii.end(), [](char c) { return c > 0x20 && c < 0x7F; })) {
            w.literal = ascii;
            w.dictionaryID = 0;
            return;
        }
        // MeCab writes "*" for a feature it does not have, and that must not be spelled out as a
        // name. A reading such as トウキョウ becomes "Toukyou", with its first letter raised below.
        if (x.sub1 == "固有名詞" && !x.reading.empty() && x.reading != "*") {
            if (auto romaji = kanaToRomaji(x.reading)) {
                std::string name = *romaji;
                if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
                w.literal = name;
                w.dictionaryID = 0;
            }
        }
    }

    // -- Segments ---------------------------------------------------------------------------------
    void scan() {
        while (i < m.size()) {
            const std::size_t before = i;
            scanOne();
            // Guarantees that the scan ends: if no method moved the cursor, the morpheme is noted
            // as unread and stepped over. A scan method may therefore decline by simply leaving
            // `i` as it is.
            if (i == before) {
                // Nothing took it: kept as it stands.
                Word w;
                w.start = m[i].start;
                w.length = m[i].surface.size();
                w.japanese = m[i].surface;
                unread.push_back(w);
                ++i;
            }
        }
    }

    // The one way into the segment list, as it also numbers the segment. Builder's tests for
    // neighbours and its sorting depend on that number being the index.
    void push(Segment s) {
        s.order = segments.size();
        segments.push_back(std::move(s));
    }

    // Chooses the reader by the part of speech of the morpheme under the cursor. The narrow cases
    // stand before the wide ones: 加えて at the head must be tested before the general verb branch,
    // which would make a predicate of it.
    void scanOne() {
        const Morpheme& x = m[i];
        if (x.pos == "記号") {
            if (x.sub1 == "句点" || isOneOf(x.surface, {"！", "!", "？", "?"})) {
                if (isOneOf(x.surface, {"？", "?"})) question = true;
                // A question mark also puts "." here. The `question` flag is what turns it into
                // "?" when `read` finishes. A later mark overwrites an earlier one, so the last in
                // the sentence decides.
                endMark = isOneOf(x.surface, {"！", "!"}) ? "!" : ".";
                ++i;
                return;
            }
            if (x.sub1 == "読点" || isOneOf(x.surface, {"，", ",", "；", ";"})) {
                // Builder does nothing with a comma itself, but it still takes up a number. A
                // leading clause and the relative clause after the comma are then no longer
                // neighbours, and the first is not drawn into the second.
                Segment s;
                s.kind = SegmentKind::Comma;
                push(s);
                ++i;
                return;
            }
            ++i;  // brackets, dots, symbols: the words inside are read
            return;
        }
        if (x.pos == "フィラー" || (x.pos == "助詞" && x.sub1 == "終助詞")) {
            if (x.surface == "か") question = true;
            ++i;
            return;
        }
        if (x.pos == "接続詞" || x.pos == "感動詞") {
            // A conjunction or an interjection stands alone, said as such or as an adverb.
            const bool conjunction = x.pos == "接続詞";
            Segment s;
            s.kind = conjunction ? SegmentKind::Conjunction : SegmentKind::Interjection;
            s.word = word(x.base, x.start, x.surface.size(),
                          {conjunction ? WordClass::Conjunction : WordClass::Interjection, WordClass::Adverb});
            ++i;
            // One the lexicon lacks leaves no segment; it is passed over rather than shown in
            // Japanese.
            if (s.word.known()) push(s);
            return;
        }
        if (x.pos == "連体詞") {
            scanDeterminer();
            return;
        }
        if (x.pos == "副詞") {
            scanAdverb();
            return;
        }
        if (x.pos == "動詞" && segments.empty() && particleAt(i + 1, "て") && surfaceAt(i + 2, "、") &&
            has(x.surface + "て", {WordClass::Conjunction})) {
            // 加えて、 at the head: a conjunction (in addition), not a verb
            Segment s;
            s.kind = SegmentKind::Conjunction;
            s.word = word(x.surface + "て", x.start, m[i + 1].end() - x.start, {WordClass::Conjunction});
            // Moves past the verb and て but not the comma, which scanOne then reads as a segment
            // of its own.
            i += 2;
            push(s);
            return;
        }
        if (x.pos == "動詞" || x.pos == "形容詞") {
            scanPredicateFromVerb();
            return;
        }
        if (x.pos == "名詞" || x.pos == "接頭詞") {
            scanNominal();
            return;
        }
        if (x.pos == "助詞" && x.surface == "でも" && segments.empty()) {
            Segment s;
            s.kind = SegmentKind::Conjunction;
            s.word = word("でも", x.start, x.surface.size(), {WordClass::Conjunction});
            ++i;
            push(s);
            return;
        }
        ++i;  // a stray particle or auxiliary: nothing to say in English
    }

    void scanDeterminer() {
        const Morpheme& x = m[i];
        if (surfaceAt(i + 1, "よう") && (surfaceAt(i + 2, "に") || surfaceAt(i + 2, "な")) &&
            has(x.surface + "ように", {WordClass::Adverb})) {
            // どのように: how
            Segment s;
            s.kind = SegmentKind::Adverb;
            s.word = word(x.surface + "ように", x.start, m[i + 2].end() - x.start, {WordClass::Adverb});
            i += 3;
            push(s);
            return;
        }
        Segment s;
        s.kind = SegmentKind::Determiner;
        std::string key = x.base != "*" ? x.base : x.surface;
        s.word = word(key, x.start, x.surface.size(), {WordClass::Determiner, WordClass::Adjective});
        // The base form is tried first and the surface second. The determiner is pushed even if
        // both fail, so that the noun after it does not lose the word.
        if (!s.word.known()) s.word = word(x.surface, x.start, x.surface.size(), {WordClass::Determiner, WordClass::Adjective});
        ++i;
        push(s);
    }

    // Also called by scanNominal for a noun whose に or と makes it an adverb (たまに), so the morpheme
    // under the cursor need not be tagged 副詞. The pair is looked up again here, and the particle
    // is taken with the word.
    void scanAdverb() {
        const Morpheme& x = m[i];
        // A longer adverb the lexicon knows: すぐに, 一緒に, 初めて.
        std::string key = x.surface;
        std::size_t end = i + 1;
        if (particleAt(i + 1, "に") || particleAt(i + 1, "と") || particleAt(i + 1, "も") || particleAt(i + 1, "は")) {
            const std::string longer = x.surface + m[i + 1].surface;
            if (has(longer, {WordClass::Adverb})) {
                key = longer;
                end = i + 2;
            }
        }
        Segment s;
        s.kind = SegmentKind::Adverb;
        // The length runs to the end of the last morpheme taken, so the source range of すぐに covers
        // the particle too. The lexicon's own order decides here, since many such words are listed
        // both as adverb and as noun.
        s.word = word(key, x.start, m[end - 1].end() - x.start, {WordClass::Adverb, WordClass::Adjective, WordClass::Noun}, true);
        if (!s.word.known() && key != x.base && x.base != "*")
            s.word = word(x.base, x.start, x.surface.size(), {WordClass::Adverb, WordClass::Adjective, WordClass::Noun}, true);
        i = end;
        if (particleAt(i, "と") || (particleAt(i, "に") && !nounAt(i + 1))) ++i;
        if (particleAt(i, "しか")) {
            // たまにしか...ない: only, and the negation goes with it.
            ++i;
            s.onlyWithNegative = true;
        } else if (particleAt(i, "も") || particleAt(i, "は")) {
            ++i;
        }
        // An adverb that is the predicate: そうです, そうだ.
        if (copulaAt(i)) {
            auto phrase = std::make_shared<Phrase>();
            // The adverb is wrapped in a phrase so that scanCopula can take it as a complement
            // like any noun. Nothing is pushed here, as scanCopula pushes the clause that holds
            // it.
            phrase->nouns.push_back(s.word);
            scanCopula(phrase, x.start);
            return;
        }
        if (particleAt(i, "の") && (nounAt(i + 1) || posAt(i + 1, "接頭詞"))) {
            // 少しの水: the adverb modifies the noun.
            ++i;
            Segment d;
            // Passed on as a Determiner whatever its word class. attachModifiers decides by the
            // English whether it becomes an amount ("a little") or an adjective of the noun.
            d.kind = SegmentKind::Determiner;
            d.word = s.word;
            push(d);
            return;
        }
        push(s);
    }

    // -- Nominals -----------------------------------------------------------------------------------

    // Whether morpheme k can continue a compound noun.
    bool compoundPart(std::size_t k) const {
        // Stops a compound at pronouns, at dependent nouns such as こと, and at a verbal noun that
        // has する behind it, which must be left for the predicate. A headword of the user's is let
        // through before any of these tests.
        if (k >= m.size()) return false;
        const Morpheme& x = m[k];
        if (x.user) return true;
        if (x.pos == "接頭詞") return x.sub1 == "名詞接続" || x.sub1 == "数接続";
        if (x.pos != "名詞") return false;
        if (x.sub1 == "非自立" || x.sub1 == "代名詞") return false;
        if ((x.sub1 == "サ変接続" || x.sub1 == "形容動詞語幹") && k + 1 < m.size() && m[k + 1].pos == "動詞" &&
            isOneOf(m[k + 1].base, {"する", "できる", "出来る", "される"}))
            return false;
        return true;
    }

    // A verbal noun with する after it: the predicate.
    bool verbalNounAt(std::size_t k) const {
        // Wider than the test in compoundPart: common nouns and the user's own words count too
        // when する follows at once. This is what makes 検査する one verb and not a noun and a stray する.
        return k + 1 < m.size() && m[k].pos == "名詞" &&
               (m[k].sub1 == "サ変接続" || m[k].sub1 == "一般" || m[k].sub1 == "形容動詞語幹" || m[k].user) &&
               m[k + 1].pos == "動詞" && isOneOf(m[k + 1].base, {"する", "できる", "出来る"});
    }

    // The longest run of morphemes from k (at most `limit`) whose surfaces make a headword of one
    // of the classes; 0 when none is longer than one morpheme.
    std::size_t longestCompound(std::size_t k, std::size_t limit, std::initializer_list<WordClass> wanted,
                                std::string& key) const {
        // Builds the joined text of one, two, three and more morphemes, then asks the lexicon from
        // the longest down to two, so the longest headword wins. `key` is written only on success;
        // on 0 the caller must set it from the single morpheme.
        std::string text;
        std::vector<std::string> prefixes;
        for (std::size_t n = 0; n < limit && k + n < m.size(); ++n) {
            text += m[k + n].surface;
            prefixes.push_back(text);
        }
        for (std::size_t n = prefixes.size(); n >= 2; --n)
            if (has(prefixes[n - 1], wanted)) {
                key = prefixes[n - 1];
                return n;
            }
        return 0;
    }

    // Number and counter at k: "3", "three", with the counter's word.
    bool scanQuantity(Phrase& p) {
        // Returns false with the cursor unmoved when no numeral stands here. On success the phrase
        // holds one of three things: a quantity with its counter, a whole word such as 一人, or the
        // number itself as a noun.
        if (i >= m.size() || m[i].pos != "名詞" || m[i].sub1 != "数") return false;
        const std::size_t from = i;
        std::string numeral;
        // Digits may come one to a morpheme, so the run is gathered first. A point or comma is
        // taken only between two numerals; at the end of a run it is left for the sentence.
        while (i < m.size() && ((m[i].pos == "名詞" && m[i].sub1 == "数") ||
                                (isOneOf(m[i].surface, {"．", ".", "，", ","}) && i + 1 < m.size() && m[i + 1].sub1 == "数" &&
                                 m[i + 1].pos == "名詞"))) {
            // Thousands separators are left out, so 1,000 is handed on as 1000. A decimal point
            // stays.
            numeral += isOneOf(m[i].surface, {"，", ","}) ? "" : m[i].surface;
            ++i;
        }
        // 一 as a word of its own (一人, 一つ) the lexicon may know whole.
        std::string english = numeralEnglish(numeral);
        // ２、３日: two numbers joined by a comma are "2 or 3".
        if (surfaceAt(i, "、") && at(i + 1) && m[i + 1].sub1 == "数" && i + 2 < m.size() && m[i + 2].sub2 == "助数詞") {
            english += " or " + numeralEnglish(m[i + 1].surface);
            i += 2;
        }
        p.quantity = english;
        Word number;
        number.start = m[from].start;
        number.length = m[i - 1].end() - m[from].start;
        number.japanese = numeral;
        number.literal = english;
        if (i < m.size() && m[i].pos == "名詞" && (m[i].sub2 == "助数詞" || m[i].sub1 == "接尾")) {
            const Morpheme& c = m[i];
            // Counters the lexicon knows whole (一人, 一度) win.
            std::string whole = numeral + c.surface;
            // Only with a numeral in kanji: digits are counted (1日3回).
            const bool digits = narrow(numeral).find_first_of("0123456789") != std::string::npos;
            if (!digits && has(whole, {WordClass::Noun, WordClass::Adverb})) {
                Word w = word(whole, m[from].start, c.end() - m[from].start, {WordClass::Adverb, WordClass::Noun});
                ++i;
                // The whole word already says the number, so the quantity is cleared; keeping both
                // would count it twice.
                p.quantity.clear();
                p.nouns.push_back(w);
                p.time = isTimeEnglish(w.form(0)) || w.wordClass() == WordClass::Adverb;
                return true;
            }
            Word counter = word(c.surface, c.start, c.surface.size(), {WordClass::Counter});
            // Tried as a counter first, because many counters are also plain nouns with other
            // English. The noun sense is the second choice.
            if (!counter.known()) counter = word(c.base, c.start, c.surface.size(), {WordClass::Counter, WordClass::Noun});
            ++i;
            p.counter = counter;
            p.plural = !numberIsOne(english);
            const std::string unit = counter.form(0);
            if (isOneOf(unit, {"o'clock", "day", "week", "month", "year", "hour", "minute", "second"})) p.time = true;
            // 目: the ordinal (2回目 the second time).
            if (surfaceAt(i, "目")) ++i;
            // 2型, II期: the type, the stage, said as a noun before the next one.
            if (isOneOf(unit, {"type", "stage", "grade", "phase", "class", "generation", "No."})) {
                // 2型 becomes one noun, "type 2", whose source range starts at the number. Counter
                // and quantity are removed because nothing is being counted. scanNouns knows it by
                // the blank in its literal and goes on with the compound, so that 糖尿病 can follow.
                Word named = counter;
                named.start = number.start;
                named.length = counter.start + counter.length - number.start;
                named.literal = unit + " " + english;
                named.sense.reset();
                p.counter.reset();
                p.quantity.clear();
                p.plural = false;
                p.nouns.push_back(named);
            }
            return true;
        }
        p.plural = !numberIsOne(english);
        // A number without a counter is carried by a noun instead of the quantity field. Readers
        // of the result must look in both places, as scanNouns does when the number follows a
        // noun.
        p.quantity.clear();
        p.nouns.push_back(number);
        return true;
    }

    // Tries the special shapes first and plain nouns last: honorific predicate, idiom, noun used
    // as adverb, verbal noun with する, すぎる, na-adjective, formal noun. The first that fits pushes
    // its own segment and returns, so the order of the tests is part of the grammar.
    void scanNominal() {
        const std::size_t from = i;
        // お/ご and a verb or verbal noun with ください or になる: an honorific predicate.
        if (m[i].pos == "接頭詞" && isOneOf(m[i].surface, {"お", "ご", "御"}) && i + 1 < m.size()) {
            if (honorificPredicate()) return;
        }
        if (m[i].pos == "名詞" && m[i].sub1 != "非自立" && (i + 1 < m.size()) &&
            (m[i].sub1 == "サ変接続" || isOneOf(m[i].surface, {"お待ち"})) && isOneOf(m[i + 1].base, {"ください", "くださる", "下さる"})) {
            if (honorificPredicate()) return;
        }
        if (idiom()) return;
        // たまに, 非常に, 本当に: a noun and に the lexicon knows as an adverb.
        if (m[i].pos == "名詞" && (particleAt(i + 1, "に") || particleAt(i + 1, "と")) &&
            has(m[i].surface + m[i + 1].surface, {WordClass::Adverb}) &&
            !(m[i].sub1 == "形容動詞語幹" && (baseAt(i + 2, "なる") || ownedAt(i))) &&
            !(m[i].sub1 == "形容動詞語幹" && has(m[i].surface, {WordClass::Adjective}) && !has(m[i].surface + m[i + 1].surface, {WordClass::Adverb}))) {
            scanAdverb();
            return;
        }
        auto phrase = std::make_shared<Phrase>();
        // A verbal noun with する: the predicate; nouns in front of it are a compound only when
        // the lexicon knows it whole.
        if (verbalNounAt(i)) {
            scanPredicateFromVerbalNoun(i, i);
            return;
        }
        // 〜すぎる after a na-adjective or a noun: too.
        if (i + 1 < m.size() && isOneOf(m[i + 1].base, {"すぎる", "過ぎる"}) && m[i].sub1 != "数") {
            Predicate p;
            p.kind = Predicate::Kind::Adjective;
            p.word = word(m[i].surface, m[i].start, m[i].surface.size(), {WordClass::Adjective, WordClass::Noun}, true);
            // Takes the word and すぎる together and marks the predicate `too`. finishPredicate then
            // reads the inflection that belongs to すぎる, such as its tense or politeness.
            p.too = true;
            i += 2;
            finishPredicate(p, m[from].start, true);
            return;
        }
        // A na-adjective stem with な, に, だ: an adjective.
        if (m[i].sub1 == "形容動詞語幹" && (particleAt(i + 1, "な") || auxAt(i + 1, "だ") || auxAt(i + 1, "です") ||
                                                  (particleAt(i + 1, "に") && !nounAt(i + 2) && !ownedAt(i)) || auxAt(i + 1, "な") ||
                                                  (particleAt(i + 1, "と") && baseAt(i + 2, "なる")))) {
            scanAdjectiveStem();
            return;
        }
        if (m[i].sub1 == "ナイ形容詞語幹" && i + 1 < m.size() && m[i + 1].base == "ない") {
            // 仕方ない, 申し訳ない: the lexicon knows them whole.
            std::string key = m[i].surface + "ない";
            Word w = word(key, m[i].start, m[i + 1].end() - m[i].start, {WordClass::Adjective});
            if (w.known()) {
                ++i;
                Predicate p;
                p.kind = Predicate::Kind::Adjective;
                p.word = w;
                finishPredicate(p, m[from].start, true);
                return;
            }
        }
        if (isFormalNoun(i)) {
            // A formal noun with nothing before it: read as a noun.
            Word w = word(m[i].base != "*" ? m[i].base : m[i].surface, m[i].start, m[i].surface.size(),
                          {WordClass::Noun, WordClass::Person});
            // こと or とき at the head has no clause to turn into a noun, so it is treated like any
            // other noun and may take particles or a copula.
            ++i;
            phrase->nouns.push_back(w);
            finishNominal(phrase, from);
            return;
        }
        scanNouns(*phrase);
        if (phrase->nouns.empty() && phrase->quantity.empty()) {
            // The phrase can be empty although the cursor moved, for instance after an honorific
            // prefix alone. When it did not move, the step here keeps the scan going.
            if (i == from) ++i;
            return;
        }
        // A verbal noun closing a compound and followed by する: the compound is its object.
        finishNominal(phrase, from);
    }

    // A phrase whose first word is no noun (長い間): the lexicon's headword, then as nouns.
    void scanNominalFrom(std::size_t k) {
        // The caller has made sure that k + 1 exists and that the lexicon knows the two as one
        // word, so neither is tested here. Further nouns may still join, and the particles are
        // read as for any phrase.
        const std::size_t from = k;
        auto phrase = std::make_shared<Phrase>();
        std::string key = m[k].surface + m[k + 1].surface;
        Word w = word(key, m[k].start, m[k + 1].end() - m[k].start, {WordClass::Noun, WordClass::Adverb, WordClass::Person}, true);
        i = k + 2;
        phrase->nouns.push_back(w);
        if (w.wordClass() == WordClass::Adverb) phrase->time = true;
        scanNouns(*phrase);
        finishNominal(phrase, from);
    }

    // The nouns of a compound, words by the lexicon's longest headwords.
    void scanNouns(Phrase& p) {
        // Fills one phrase and stops at the first morpheme that does not belong to it. A
        // `continue` takes a piece and looks for more; a `break` leaves the cursor on the word
        // that begins the next phrase. Callers test whether anything was added.
        while (i < m.size()) {
            if (m[i].pos == "名詞" && m[i].sub1 == "数" && kanjiNumber(m[i].surface) >= 0) {
                // 一日中, 一人暮らし: words the lexicon knows whole.
                std::string whole;
                const std::size_t n = longestCompound(i, 4, {WordClass::Noun, WordClass::Adverb}, whole);
                // Three or more morphemes that make a headword are taken at once. A pair is left
                // alone when another numeral follows it, or when its second half is a counter,
                // since scanQuantity handles those and checks for whole words itself.
                if (n >= 3 || (n == 2 && !(i + 2 < m.size() && m[i + 2].sub1 == "数"))) {
                    if (n >= 3 || !(m[i + 1].sub2 == "助数詞")) {
                        Word w = word(whole, m[i].start, m[i + n - 1].end() - m[i].start, {WordClass::Adverb, WordClass::Noun}, true);
                        if (!p.nouns.empty()) break;
                        i += n;
                        p.nouns.push_back(w);
                        p.time = w.wordClass() == WordClass::Adverb;
                        break;
                    }
                }
            }
            if (m[i].pos == "名詞" && m[i].sub1 == "数") {
                const bool after = !p.nouns.empty();
                Phrase q;
                if (!scanQuantity(q)) break;
                // 1日3回, 1回2錠: so many per day, per time.
                if (q.counter && numberIsOne(q.quantity) && i < m.size() && m[i].pos == "名詞" && m[i].sub1 == "数") {
                    // For 1日3回 the first quantity is one day and the second is 3 of its counter.
                    // The second becomes the quantity and gets "a day" behind it. A unit outside
                    // the list is said with "per".
                    const std::string per = q.counter->form(0);
                    Phrase r;
                    if (scanQuantity(r) && r.counter) {
                        r.after = per == "day" || per == "week" || per == "month" || per == "year" || per == "hour"
                                      ? "a " + per
                                      : "per " + per;
                        q = r;
                    }
                }
                if (after) {
                    // 学生三人, 薬2錠, アメリカ人2900万: how many of the noun.
                    p.quantity = q.counter || q.nouns.empty() ? q.quantity : q.nouns.front().form(0);
                    p.counter = q.counter;
                    p.plural = q.plural;
                    if (!q.after.empty()) p.after = q.after;
                    break;
                }
                // Prefixes read before the number (約, 各) are already in `p`, which is about to be
                // replaced. They are copied to the front of the new phrase, so that 約3人 keeps its
                // "about".
                q.focus.insert(q.focus.begin(), p.focus.begin(), p.focus.end());
                q.determiners.insert(q.determiners.begin(), p.determiners.begin(), p.determiners.end());
                p = q;
                // A quantity is a phrase of its own (三回ロンドンに行った, 3人の学生); a type or a
                // stage is not (2型糖尿病).
                if (!p.counter && !p.nouns.empty() && p.nouns.back().literal.find(' ') != std::string::npos) continue;
                break;
            }
            if (i + 1 < m.size() && isOneOf(m[i + 1].surface, {"型", "期"}) && narrow(m[i].surface).size() <= 3 &&
                std::all_of(narrow(m[i].surface).begin(), narrow(m[i].surface).end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c));
                }) && !narrow(m[i].surface).empty() && !(m[i].sub1 == "数")) {
                // B型, II期: type B, stage II
                const std::string name = narrow(m[i].surface);
                Word w;
                w.start = m[i].start;
                w.length = m[i + 1].end() - m[i].start;
                w.japanese = m[i].surface + m[i + 1].surface;
                w.literal = std::string(m[i + 1].surface == "型" ? "type " : "stage ") + name;
                if (!p.nouns.empty() && p.nouns.back().known()) {
                    // インフルエンザB型: influenza type B
                }
                p.nouns.push_back(w);
                i += 2;
                continue;
            }
            if (m[i].pos == "名詞" && m[i].sub1 == "代名詞") {
                // A pronoun does not join the nouns in front of it; it starts the next phrase.
                if (!p.nouns.empty()) break;
                std::string key;
                std::size_t n = longestCompound(i, 3, {WordClass::Pronoun}, key);
                if (n == 0) key = m[i].base != "*" ? m[i].base : m[i].surface, n = 1;
                Word w = word(key, m[i].start, m[i + n - 1].end() - m[i].start, {WordClass::Pronoun, WordClass::Noun, WordClass::Adverb});
                i += n;
                p.nouns.push_back(w);
                // たち, ら: more of them.
                if (i < m.size() && m[i].sub1 == "接尾" && isOneOf(m[i].surface, {"たち", "達", "ら", "等"})) {
                    std::string plural = w.japanese + m[i].surface;
                    // 私たち has English of its own, so the lexicon is asked for the whole word
                    // first. Only when it has none is the pronoun kept and marked as plural.
                    if (has(plural, {WordClass::Pronoun})) {
                        p.nouns.back() = word(plural, w.start, m[i].end() - w.start, {WordClass::Pronoun});
                    } else {
                        p.plural = true;
                    }
                    ++i;
                }
                if (w.wordClass() == WordClass::Adverb) p.time = true;
                return;
            }
            if (!compoundPart(i)) break;
            // A noun followed by する belongs to the predicate. In 血液検査する the phrase ends after 血液,
            // and scanNominal reads 検査する on its next turn.
            if (verbalNounAt(i) && !p.nouns.empty()) break;
            // Leaves 前 or 後 outside the compound so that finishNominal can turn it into "before"
            // or "after". A headword that already includes it (such as 午前) is not split.
            if (!p.nouns.empty() && isOneOf(m[i].surface, {"前", "後"}) &&
                (particleAt(i + 1, "に") || particleAt(i + 1, "で") || particleAt(i + 1, "は") || surfaceAt(i + 1, "、")) &&
                !has(p.nouns.back().japanese + m[i].surface, {WordClass::Noun, WordClass::Adverb}))
                break;  // 就寝前に: before going to bed
            const Morpheme& x = m[i];
            // Suffixes that make a noun plural or say a title.
            if (x.sub1 == "接尾" && !p.nouns.empty()) {
                if (isOneOf(x.surface, {"たち", "達", "ら", "等", "ども", "共"}) && x.sub2 != "助数詞") {
                    std::string whole = p.nouns.back().japanese + x.surface;
                    // A plural suffix is dropped and the phrase marked plural: 学生たち is 学生 with
                    // `plural` set. If the lexicon lists the whole word, the suffix is left for
                    // the compound lookup below.
                    if (!has(whole, {WordClass::Noun, WordClass::Person, WordClass::Pronoun})) {
                        p.plural = true;
                        ++i;
                        continue;
                    }
                }
                // Titles after a personal name are stepped over without a trace, as the English
                // names the person without them.
                if (x.sub2 == "人名" && isOneOf(x.surface, {"さん", "様", "さま", "君", "くん", "ちゃん", "氏", "殿"})) {
                    ++i;
                    continue;
                }
                if (isOneOf(x.surface, {"上", "的", "性"}) && !has(p.nouns.back().japanese + x.surface, {WordClass::Noun, WordClass::Adjective})) {
                    // 健康上の問題: health problems
                    ++i;
                    continue;
                }
            }
            // A compound is made of the nouns that follow: not of a particle or a verbal noun's する.
            std::size_t run = 0;
            // Looks at no more than six morphemes ahead. Suffixes are let in too, so that the
            // lexicon is asked for the longest possible word, endings included.
            while (run < 6 && i + run < m.size() && (compoundPart(i + run) || (m[i + run].pos == "名詞" && m[i + run].sub1 == "接尾")))
                ++run;
            std::string key;
            std::size_t n = run >= 2 ? longestCompound(i, run, {WordClass::Noun, WordClass::Person, WordClass::Adverb,
                                                                WordClass::Adjective, WordClass::Pronoun},
                                                       key)
                                     : 0;
            if (n == 0) {
                // With no headword of several morphemes, the first one is looked up alone and the
                // loop comes back for the next.
                key = x.surface;
                n = 1;
            }
            // 一つ, ２つ: a quantity, said where adverbs are ("choose one").
            if (n == 1 && numberWord(x.surface)) {
                if (!p.nouns.empty()) break;
                Word number;
                number.start = x.start;
                number.length = x.surface.size();
                number.japanese = x.surface;
                // The word gets a literal and no sense, and the phrase is marked as time.
                // Builder's numberAlone recognises exactly this shape, which is how 窓が二つある comes
                // to "two windows".
                number.literal = *numberWord(x.surface);
                ++i;
                p.nouns.push_back(number);
                p.time = true;
                break;
            }
            Word w = word(key, x.start, m[i + n - 1].end() - x.start,
                          {WordClass::Noun, WordClass::Person, WordClass::Pronoun, WordClass::Adverb, WordClass::Adjective,
                           WordClass::Determiner},
                          true);
            // The fallbacks are for single morphemes: first as a suffix or counter, then by the
            // base form. A compound cannot be unknown here, as its headword was found a moment
            // ago.
            if (!w.known() && n == 1)
                w = word(key, x.start, x.surface.size(), {WordClass::Suffix, WordClass::Counter});
            if (!w.known() && x.base != "*" && x.base != key && n == 1)
                w = word(x.base, x.start, x.surface.size(), {WordClass::Noun, WordClass::Person, WordClass::Adverb});
            // Reached only when the prefix did not form a headword with what follows; a word the
            // lexicon lists with its prefix is taken whole.
            if (x.pos == "接頭詞" && n == 1) {
                // お, ご, 御: politeness only; 約, 各, 毎, 全: said as English says them.
                if (isOneOf(x.surface, {"お", "ご", "御"})) {
                    ++i;
                    continue;
                }
                static const std::pair<const char*, const char*> prefixes[] = {
                    {"約", "about"}, {"およそ", "about"}, {"各", "each"}, {"毎", "every"}, {"全", "all"},
                    {"計", "a total of"}, {"同", "the same"}, {"第", ""}, {"非", "non-"}, {"不", "un-"}, {"未", "un-"},
                    {"無", "non-"}, {"前", "former"}, {"元", "former"}, {"新", "new"}, {"旧", "old"}, {"高", "high"},
                    {"低", "low"}, {"再", "re-"}, {"超", "super-"}, {"副", "vice"}, {"総", "total"}};
                bool done = false;
                for (const auto& [jp, en] : prefixes) {
                    if (x.surface != jp) continue;
                    // The English decides where a prefix goes. "about" and "a total of" stand
                    // before the whole phrase and go to `focus`; "each", "every", "all" and "the
                    // same" act as determiners; the rest are put before the noun as adjectives.
                    if (std::string(en) == "about" || std::string(en) == "a total of") p.focus.push_back(en);
                    else if (*en) {
                        Word d;
                        d.start = x.start;
                        d.length = x.surface.size();
                        d.japanese = x.surface;
                        d.literal = en;
                        if (std::string(en) == "each" || std::string(en) == "every" || std::string(en) == "all" ||
                            std::string(en) == "the same")
                            p.determiners.push_back(d);
                        else
                            p.adjectives.push_back(d);
                    }
                    done = true;
                }
                if (done) {
                    ++i;
                    continue;
                }
            }
            if (!w.known() && n == 1) nameOrKeep(w, x);
            // The comparison is by bytes, which works because UTF-8 keeps the order of the code
            // points. The length test goes with it: it limits the rule to a single character.
            if (n == 1 && u16(x.surface).size() == 1 && x.surface >= "ぁ" && x.surface <= "ゖ" && x.sub1 != "代名詞") {
                // One hiragana MeCab took for a noun: a particle it did not know, no word.
                ++i;
                continue;
            }
            const bool timeWord = w.known() && w.wordClass() == WordClass::Adverb;
            // A phrase counts as time when its first noun is a time word. A time word further
            // inside a compound sets the flag to false, since the phrase is then about something
            // else.
            if (((x.sub1 == "副詞可能" || x.sub1 == "時相名詞") && isTimeEnglish(w.form(0))) || timeWord) p.time = p.nouns.empty();
            if (x.sub1 == "固有名詞" && x.sub2 == "地域") p.place = true;
            // Leaves the loop before the cursor moves, so the time word becomes the start of the
            // next phrase.
            if (timeWord && !p.nouns.empty()) break;  // 今日医者: two phrases
            i += n;
            p.nouns.push_back(w);
            // A time word (毎朝, 今日) before another noun is a phrase of its own.
            if (timeWord && i < m.size() && m[i].pos == "名詞" && m[i].sub1 != "接尾") break;
        }
    }

    // Brackets right after a phrase that hold a phrase of their own: its aside.
    void readAside(Phrase& phrase) {
        if (i >= m.size() || !isOneOf(m[i].surface, {"（", "("})) return;
        // Finds the bracket that closes this one, counting nested pairs: the depth rises at each
        // opening and the search ends when it is back at zero. Without a partner, or with nothing
        // inside, the brackets are left to scanOne, which skips them.
        std::size_t close = i + 1;
        int depth = 1;
        for (; close < m.size(); ++close) {
            if (isOneOf(m[close].surface, {"（", "("})) ++depth;
            if (isOneOf(m[close].surface, {"）", ")"}) && --depth == 0) break;
        }
        if (close >= m.size() || close == i + 1) return;
        const std::size_t save = i;
        i = save + 1;
        auto inner = std::make_shared<Phrase>();
        scanNouns(*inner);
        if (particleAt(i, "の") && i + 1 == close) ++i;
        // The bracket counts as an aside only if its nouns reach right up to the closing mark,
        // apart from a final の. Otherwise the cursor goes back to the opening bracket and the
        // words inside are read as part of the sentence.
        if (i == close && !inner->nouns.empty()) {
            phrase.aside = inner;
            i = close + 1;
            return;
        }
        i = save;
    }

    // One item of a list: nouns, and nouns after の that they belong to.
    std::shared_ptr<Phrase> listItem() {
        // Returns nothing for an empty item or a time word. The cursor may have moved by then, so
        // a caller that gets nothing must restore it.
        auto item = std::make_shared<Phrase>();
        scanNouns(*item);
        if (item->nouns.empty() || item->time) return nullptr;
        while (particleAt(i, "の") && i + 1 < m.size() && m[i + 1].pos == "名詞" && !isFormalNoun(i + 1)) {
            const std::size_t save = i;
            ++i;
            auto owned = std::make_shared<Phrase>();
            scanNouns(*owned);
            if (owned->nouns.empty()) {
                i = save;
                break;
            }
            // For AのB the new phrase B takes A as its owner and becomes the item; with AのBのC the
            // step is repeated and the owners nest. The item handed back is the last noun's
            // phrase.
            owned->owners.push_back(item);
            item = owned;
        }
        return item;
    }

    // Whether the nouns from k end in what lists end in: another comma, または, と, や.
    bool listAhead(std::size_t k) const {
        // Only looks, without moving the cursor or building anything. It passes over nouns,
        // prefixes and の, then judges by the word that stands there. A verbal noun with する ends
        // the search, as it belongs to a predicate.
        while (k < m.size() && (((m[k].pos == "名詞" || m[k].pos == "接頭詞") && !verbalNounAt(k)) ||
                                (particleAt(k, "の") && k + 1 < m.size() && m[k + 1].pos == "名詞")))
            ++k;
        if (k >= m.size()) return false;
        if (isOneOf(m[k].surface, {"、", "，"})) return true;
        if (m[k].pos == "接続詞" && isOneOf(m[k].surface, {"または", "あるいは", "及び", "および", "もしくは"})) return true;
        if (m[k].pos == "助詞" && (isOneOf(m[k].surface, {"や", "と"}) || m[k].sub1 == "並立助詞")) return true;
        return false;
    }

    // What follows a phrase: the copula, the particles and what they make of it.
    void finishNominal(std::shared_ptr<Phrase> phrase, std::size_t from) {
        // Called with the cursor just behind the nouns. The steps run from what belongs to the
        // phrase itself (aside, list, amount) to what it does in the sentence (before, except,
        // predicate, argument), so a particle is not read until the list in front of it is
        // complete.
        readAside(*phrase);
        // A、B、C: a list, each item with its の-phrases (心血管の疾患).
        while (i < m.size() && isOneOf(m[i].surface, {"、", "，"}) && !phrase->time && !phrase->clause && i + 1 < m.size() &&
               (m[i + 1].pos == "名詞" || m[i + 1].pos == "接頭詞") && !verbalNounAt(i + 1) && listAhead(i + 1)) {
            const std::size_t save = i;
            ++i;
            auto other = listItem();
            if (!other) {
                i = save;
                break;
            }
            phrase->others.push_back(other);
        }
        if (!phrase->others.empty() && i < m.size() && m[i].pos == "接続詞" &&
            isOneOf(m[i].surface, {"または", "あるいは", "及び", "および", "もしくは"}) && i + 1 < m.size() &&
            m[i + 1].pos == "名詞") {
            // Applies when commas have already begun a list. A plain A または B has no others yet and
            // is joined in readParticles.
            phrase->joiner = isOneOf(m[i].surface, {"及び", "および"}) ? "and" : "or";
            const std::size_t save = i;
            ++i;
            if (auto other = listItem()) phrase->others.push_back(other);
            else i = save;
        }
        // 典型的に, 医学的な: a word made adjective by 的, with に or な.
        if (phrase->nouns.size() == 1 && phrase->owners.empty() && phrase->nouns.back().wordClass() == WordClass::Adjective &&
            phrase->quantity.empty() && (particleAt(i, "に") || surfaceAt(i, "な") || surfaceAt(i, "に"))) {
            if (surfaceAt(i, "に") && baseAt(i + 1, "なる")) {
                // 妊娠中になる: becomes pregnant
                Predicate become;
                become.kind = Predicate::Kind::Verb;
                become.word = word("なる", m[i + 1].start, m[i + 1].surface.size(), {WordClass::Verb});
                become.complement = std::make_shared<Phrase>();
                become.complement->adjectives.push_back(phrase->nouns.back());
                // Steps past に and なる together; the adjective becomes the complement of なる, and
                // the inflection that follows belongs to なる.
                i += 2;
                finishPredicate(become, m[from].start, true);
                return;
            }
            const Word adjective = phrase->nouns.back();
            Segment s;
            s.word = adjective;
            if (surfaceAt(i, "な")) {
                s.kind = SegmentKind::Determiner;
            } else {
                s.kind = SegmentKind::Adverb;
                if (adjective.sense) {
                    // Form 1 of an adjective's sense is used as its adverb. It is stored as the
                    // literal because Builder and the writer ask an adverb for form 0, which would
                    // be the adjective.
                    s.word.literal = adjective.sense->form(1);
                    s.word.sense.reset();
                }
            }
            ++i;
            push(s);
            return;
        }
        // 以上, 以下, 未満, 以内, 頃, ぐらい: after a quantity.
        while (i < m.size() && (m[i].pos == "名詞" || m[i].pos == "助詞") &&
               isOneOf(m[i].surface, {"以上", "以下", "未満", "以内", "頃", "ごろ", "くらい", "ぐらい", "程度", "ほど", "ずつ",
                                      "おき", "ごと", "毎", "前後", "余り", "あまり"})) {
            const std::string s = m[i].surface;
            // Some of these words are said after the amount and some before it, so they go to
            // `after` or to `focus`: 3日以上 has "or more" behind it, 3日以内 has "within" in front. The
            // loop lets several follow one another.
            if (s == "以上") phrase->after = "or more";
            else if (s == "以下") phrase->after = "or less";
            else if (s == "未満") phrase->focus.push_back("less than");
            else if (s == "以内") phrase->focus.push_back("within");
            else if (isOneOf(s, {"頃", "ごろ", "くらい", "ぐらい", "程度", "ほど", "前後"})) phrase->focus.push_back("about");
            else if (s == "ずつ") phrase->after = "each";
            else if (isOneOf(s, {"おき", "ごと", "毎"})) phrase->focus.push_back("every");
            else if (isOneOf(s, {"余り", "あまり"})) phrase->after = "or more";
            ++i;
        }
        // For a noun without a count; with one, 前 means "ago" and is handled further down. The
        // particle test keeps out compounds in which 前 or 後 is followed by another noun.
        if (!phrase->counter && phrase->quantity.empty() && (surfaceAt(i, "前") || surfaceAt(i, "後")) &&
            (m[i].sub1 == "接尾" || m[i].sub1 == "副詞可能") && (particleAt(i + 1, "に") || particleAt(i + 1, "で") || particleAt(i + 1, "は") ||
                                   surfaceAt(i + 1, "、"))) {
            // 就寝前に: before going to bed
            Segment s;
            s.kind = SegmentKind::Phrase;
            s.phrase = phrase;
            s.hasRole = true;
            s.role = Role::Preposition;
            s.preposition = surfaceAt(i, "前") ? "before" : "after";
            phrase->time = true;
            // A comma is left in place so that it becomes a segment, while a particle is taken
            // along with 前 or 後.
            i += surfaceAt(i + 1, "、") ? 1 : 2;
            if (particleAt(i, "は")) ++i;
            push(s);
            return;
        }
        if (phrase->counter && (surfaceAt(i, "後") || surfaceAt(i, "前")) && m[i].sub1 != "非自立") {
            // 3日後, 2年前: later, ago
            phrase->after = surfaceAt(i, "後") ? "later" : "ago";
            phrase->time = true;
            ++i;
        }
        if (surfaceAt(i, "以外")) {
            // 彼女以外の誰も: anyone but her
            ++i;
            Segment s;
            s.kind = SegmentKind::Phrase;
            s.phrase = phrase;
            if (particleAt(i, "の")) {
                ++i;
                s.owner = true;
                s.ownerPreposition = "except";
            } else {
                while (particleAt(i, "に") || particleAt(i, "は") || particleAt(i, "で") || particleAt(i, "も")) ++i;
                s.hasRole = true;
                s.role = Role::Preposition;
                s.preposition = "except";
            }
            push(s);
            return;
        }
        // Copula: the phrase is a predicate.
        if (copulaAt(i) || (particleAt(i, "で") && (baseAt(i + 1, "ある") || baseAt(i + 1, "ござる") ||
                                                   (particleAt(i + 1, "は") && (auxAt(i + 2, "ない") || baseAt(i + 2, "ない") || baseAt(i + 2, "ある")))))) {
            scanCopula(phrase, m[from].start);
            return;
        }
        if (particleAt(i, "じゃ") || (surfaceAt(i, "じゃ") && (auxAt(i + 1, "ない") || baseAt(i + 1, "ない")))) {
            scanCopula(phrase, m[from].start);
            return;
        }
        // A noun ending a question or a sentence: 本当？
        Segment s;
        s.kind = SegmentKind::Phrase;
        s.phrase = phrase;
        readParticles(s);
        if (!s.hasRole && !s.owner && copulaAt(i)) {
            // A list that ends in と: A、B と C でした
            scanCopula(phrase, m[from].start);
            return;
        }
        push(s);
    }

    // The particles after a phrase.
    void readParticles(Segment& s) {
        // Goes round until the phrase has its place in the sentence. Particles such as だけ and など
        // add a word to the phrase and let the loop go on; a case particle sets the role, and の
        // the ownership, and both return. Anything that is no particle ends it as well, perhaps
        // with no role given.
        auto& phrase = s.phrase;
        for (;;) {
            if (i >= m.size()) return;
            const Morpheme& x = m[i];
            // Compound particles first.
            bool compound = false;
            // These must come before the single particles: に関して begins with に, which would
            // otherwise be taken for Role::Ni and leave 関して to be read as a verb.
            for (const CompoundParticle& c : kCompoundParticles) {
                std::size_t n = 0;
                bool match = true;
                for (std::string_view part : c.parts) {
                    if (part.empty()) break;
                    if (!surfaceAt(i + n, part)) {
                        match = false;
                        break;
                    }
                    ++n;
                }
                if (!match || n == 0) continue;
                i += n;
                if (c.attributive) {
                    s.owner = true;
                    s.ownerPreposition = std::string(c.english);
                } else {
                    s.hasRole = true;
                    s.role = Role::Preposition;
                    s.preposition = std::string(c.english);
                }
                compound = true;
                break;
            }
            if (compound) {
                if (particleAt(i, "も")) phrase->focus.push_back("also");
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                if (s.owner) return;
                // についての本 is a book about something: the preposition moves over to the ownership
                // and the role is cleared, so the phrase goes to the next noun and not to the
                // verb.
                if (particleAt(i, "の") && !s.owner) {
                    ++i;
                    s.owner = true;
                    s.ownerPreposition = s.preposition;
                    s.hasRole = false;
                }
                return;
            }
            if (x.pos == "接続詞" && isOneOf(x.surface, {"または", "あるいは", "及び", "および", "並びに", "ならびに", "もしくは"}) &&
                i + 1 < m.size() && (m[i + 1].pos == "名詞" || m[i + 1].pos == "接頭詞") && !verbalNounAt(i + 1)) {
                // A または B: one phrase
                const std::string joiner = isOneOf(x.surface, {"または", "あるいは", "もしくは"}) ? "or" : "and";
                const std::size_t save = i;
                ++i;
                auto other = std::make_shared<Phrase>();
                scanNouns(*other);
                if (other->nouns.empty()) {
                    i = save;
                    return;
                }
                phrase->others.push_back(other);
                phrase->joiner = joiner;
                // The particles behind B hold for the pair, so the loop goes on with the same
                // segment: in A または B を, both are the object.
                continue;
            }
            if (x.pos == "記号" && x.surface == "、" && !phrase->time && i > 0 && m[i - 1].sub1 != "副詞可能") {
                // A、B、C と D: a list, when a joining word ends it (not 昨日、彼は or 結局、A と B は).
                const std::size_t save = i;
                // The items are collected apart from the phrase. Until a joining word proves that
                // this is a list, nothing may be added, since the attempt can still be called off.
                std::vector<std::shared_ptr<Phrase>> items;
                while (surfaceAt(i, "、") && i + 1 < m.size() && (m[i + 1].pos == "名詞" || m[i + 1].pos == "接頭詞") &&
                       !verbalNounAt(i + 1)) {
                    ++i;
                    auto other = std::make_shared<Phrase>();
                    scanNouns(*other);
                    if (other->nouns.empty()) break;
                    items.push_back(other);
                }
                const bool joined = !items.empty() && i < m.size() &&
                                    ((m[i].pos == "助詞" && (m[i].surface == "や" || (m[i].surface == "と" && m[i].sub1 == "並立助詞"))) ||
                                     (m[i].pos == "接続詞" && isOneOf(m[i].surface, {"または", "あるいは", "及び", "および", "並びに", "ならびに", "もしくは"})) ||
                                     // three or more before a particle: りんご、みかん、バナナを
                                     (items.size() >= 2 && (copulaAt(i) || (m[i].pos == "助詞" && isOneOf(m[i].surface, {"を", "が", "は", "も", "の", "に", "で"})))));
                if (!joined) {
                    // Back to the first comma. The nouns just read belong to later phrases and
                    // will be scanned again from there.
                    i = save;
                    return;
                }
                for (auto& item : items) phrase->others.push_back(item);
                phrase->joiner = "and";
                continue;
            }
            if (x.pos != "助詞") {
                // 〜など: and so on.
                return;
            }
            const std::string& p = x.surface;
            // のよう makes a comparison. With な it describes the next noun (吐き気のような症状) and becomes an
            // owner; with に it describes the action and becomes an argument. Both are said with
            // "like".
            if (p == "の" && x.sub1 != "終助詞" && surfaceAt(i + 1, "よう") &&
                (surfaceAt(i + 2, "な") || surfaceAt(i + 2, "に"))) {
                // 吐き気のような症状: symptoms like nausea
                const bool before = surfaceAt(i + 2, "な");
                i += 3;
                if (before) {
                    s.owner = true;
                    s.ownerPreposition = "like";
                } else {
                    s.hasRole = true;
                    s.role = Role::Preposition;
                    s.preposition = "like";
                }
                return;
            }
            if (p == "の" && x.sub1 != "終助詞") {
                // N の relational-noun particle: a preposition.
                if (i + 1 < m.size()) {
                    for (const Relational& r : kRelationalNouns) {
                        if (m[i + 1].surface != r.noun) continue;
                        std::size_t k = i + 2;
                        const bool next = particleAt(k, "に") || particleAt(k, "で") || particleAt(k, "は") ||
                                          particleAt(k, "を") || particleAt(k, "から") || particleAt(k, "の") ||
                                          surfaceAt(k, "、") || particleAt(k, "も") || particleAt(k, "が");
                        // 妊娠の間、…: a time noun needs no particle after it
                        const bool during = isOneOf(r.noun, {"間", "あいだ", "最中", "前", "後"}) &&
                                            (surfaceAt(k, "、") || (k < m.size() && (m[k].pos == "名詞" || m[k].pos == "動詞")));
                        // 机の上に passes by its に and becomes "on". With nothing after it to mark the
                        // relation, 上 stays a noun, the search goes on, and the phrase ends up
                        // linked to it by "of".
                        if (!next && !during && !isOneOf(r.noun, {"ような", "ように"})) continue;
                        i = k;
                        if (particleAt(i, "から")) {
                            // これらの中から: from among
                            ++i;
                            s.hasRole = true;
                            s.role = Role::Preposition;
                            s.preposition = isOneOf(r.noun, {"中", "なか", "うち"}) ? "from among" : "from";
                            return;
                        }
                        std::string preposition(r.preposition);
                        if (isOneOf(r.noun, {"中", "なか"}) && particleAt(i, "へ")) preposition = "into";
                        while (particleAt(i, "に") || particleAt(i, "で") || particleAt(i, "は") || particleAt(i, "も") ||
                               particleAt(i, "へ"))
                            ++i;
                        // A second の means that the whole relation describes the next noun: 机の上の本
                        // is the book on the desk. The phrase then owns the noun through the
                        // table's preposition.
                        if (particleAt(i, "の") || isOneOf(r.noun, {"ような"})) {
                            if (particleAt(i, "の")) ++i;
                            s.owner = true;
                            s.ownerPreposition = std::string(r.preposition);
                            return;
                        }
                        if (particleAt(i, "を") || particleAt(i, "が")) {
                            // 机の上を: treat as the place.
                            ++i;
                        }
                        s.hasRole = true;
                        s.role = Role::Preposition;
                        s.preposition = preposition;
                        if (isOneOf(r.noun, {"前", "後", "あと"})) phrase->time = true;
                        return;
                    }
                }
                ++i;
                s.owner = true;
                s.ownerPreposition = "of";
                return;
            }
            // や, とか and the other listing particles take the next nouns into this phrase. か does
            // so only with a noun behind it, as it can also mark a question or an uncertain
            // choice.
            if ((x.sub1 == "並立助詞" && p != "と") || p == "や" || p == "とか" ||
                (p == "か" && x.sub1.find("並立") != std::string::npos && nounAt(i + 1))) {
                // A と B: the next phrase joins this one when it follows at once.
                const std::string joiner = (p == "か" || p == "か") ? "or" : "and";
                ++i;
                if (i < m.size() && (m[i].pos == "名詞" || m[i].pos == "接頭詞") && !verbalNounAt(i)) {
                    auto other = std::make_shared<Phrase>();
                    scanNouns(*other);
                    if (!other->nouns.empty() || !other->quantity.empty()) {
                        phrase->others.push_back(other);
                        phrase->joiner = joiner;
                        continue;
                    }
                }
                return;
            }
            if (p == "と" && (x.sub1 == "格助詞" || x.sub1 == "並立助詞")) {
                ++i;
                // A と B が: joined; A と (a verb): with.
                // After a person, と before an object or place is with (友達と映画を見た); before の
                // or the copula after a noun the two are joined (母親と胎児の健康, 大人と子供です).
                if (i < m.size() && (m[i].pos == "名詞" || m[i].pos == "接頭詞") && !verbalNounAt(i)) {
                    // Decided before the lookahead. 友達と映画を leaves 友達 outside the pair because を
                    // follows the second noun and the first is a person; りんごとみかんを joins the two,
                    // as an apple is no companion.
                    const bool person = phrase->isPerson();
                    const std::size_t save = i;
                    auto other = std::make_shared<Phrase>();
                    scanNouns(*other);
                    if (!other->nouns.empty() &&
                        (particleAt(i, "の") || endAt(i) || (copulaAt(i) && m[i - 1].sub1 != "形容動詞語幹") ||
                         (!person && (particleAt(i, "が") || particleAt(i, "は") || particleAt(i, "を") || particleAt(i, "に") ||
                                      particleAt(i, "も") || particleAt(i, "で") || particleAt(i, "と"))))) {
                        phrase->others.push_back(other);
                        phrase->joiner = "and";
                        continue;
                    }
                    // The second noun was read only to see what follows it. With the cursor back
                    // on it, it becomes a phrase of its own, and this one gets Role::To below.
                    i = save;
                }
                if (particleAt(i, "の")) {
                    ++i;
                    s.owner = true;
                    s.ownerPreposition = "with";
                    return;
                }
                if (particleAt(i, "も")) phrase->focus.push_back("also");
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                s.hasRole = true;
                s.role = Role::To;
                return;
            }
            // These narrow the noun without saying what it does, so the loop continues: in 水だけを
            // the を still makes it the object, now with "only" in its focus.
            if (isOneOf(p, {"だけ", "のみ", "ばかり"})) {
                phrase->focus.push_back("only");
                ++i;
                continue;
            }
            if (p == "しか") {
                phrase->focus.push_back("only");
                ++i;
                // The negation of the predicate goes with it.
                s.preposition = "only";
                continue;
            }
            if (p == "でも" && x.sub1 == "副助詞") {
                // 女性でも: even women
                phrase->focus.push_back("even");
                ++i;
                if (!s.hasRole) {
                    s.hasRole = true;
                    s.role = Role::Mo;
                }
                return;
            }
            if (isOneOf(p, {"や", "と"}) && !phrase->others.empty() && i + 1 < m.size() && m[i + 1].pos == "名詞") {
                // A、B と C: the list's last item
                ++i;
                if (auto other = listItem()) {
                    phrase->others.push_back(other);
                    continue;
                }
                --i;
            }
            // まで has two uses. Before another particle (子供までが) it means "even" and is caught here;
            // elsewhere it marks an end in time or place and is read further down as a role.
            if (isOneOf(p, {"さえ", "すら", "まで"}) && (particleAt(i + 1, "が") || particleAt(i + 1, "を") || particleAt(i + 1, "も"))) {
                phrase->focus.push_back("even");
                ++i;
                continue;
            }
            if (isOneOf(p, {"など", "なんか", "なんて"})) {
                phrase->after = "and so on";
                ++i;
                continue;
            }
            if (isOneOf(p, {"くらい", "ぐらい", "ほど", "ごろ"})) {
                phrase->focus.push_back("about");
                ++i;
                continue;
            }
            if (p == "ずつ") {
                phrase->after = "each";
                ++i;
                continue;
            }
            if (p == "は") {
                ++i;
                // は gives the topic role only to a phrase that has no role yet. Topics wait in a
                // list of their own in Builder, because they usually belong to the main clause at
                // the end and not to the next verb.
                if (!s.hasRole) s.hasRole = true, s.role = Role::Topic;
                return;
            }
            // Only the case particle marks a subject. The が that joins two clauses means "but" and
            // is read behind the predicate, in readAuxiliaries.
            if (p == "が" && x.sub1 == "格助詞") {
                ++i;
                s.hasRole = true;
                s.role = Role::Subject;
                return;
            }
            if (p == "を") {
                ++i;
                s.hasRole = true;
                s.role = Role::Object;
                return;
            }
            if (p == "も") {
                ++i;
                if (!s.hasRole) {
                    s.hasRole = true;
                    s.role = Role::Mo;
                }
                phrase->focus.push_back("also");
                return;
            }
            if (p == "に") {
                ++i;
                s.hasRole = true;
                s.role = Role::Ni;
                // には and では keep their role but are marked topical, which sends them to the main
                // clause together with the は phrases instead of the nearest predicate.
                if (particleAt(i, "は")) phrase->topical = true;
                if (particleAt(i, "も")) phrase->focus.push_back("also");
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                ownerAfterRole(s, "to");  // への, にの
                return;
            }
            if (p == "へ") {
                ++i;
                s.hasRole = true;
                s.role = Role::He;
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                ownerAfterRole(s, "to");
                return;
            }
            // After a person, でも is "even"; after a thing or a place で keeps its own meaning and も
            // adds "also". The test has to stand before the plain で below.
            if (p == "で" && particleAt(i + 1, "も") && phrase->isPerson()) {
                // 女性でも: even women
                i += 2;
                phrase->focus.push_back("even");
                s.hasRole = true;
                s.role = Role::Mo;
                return;
            }
            if (p == "で") {
                ++i;
                s.hasRole = true;
                s.role = Role::De;
                if (particleAt(i, "は")) phrase->topical = true;
                if (particleAt(i, "も")) phrase->focus.push_back("also");
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                ownerAfterRole(s, "in");
                return;
            }
            if (p == "から") {
                ++i;
                s.hasRole = true;
                s.role = Role::Kara;
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                if (particleAt(i, "まで")) {  // AからBまで: the span, from A to B
                    ++i;
                }
                ownerAfterRole(s, "from");
                return;
            }
            if (p == "まで") {
                ++i;
                s.hasRole = true;
                s.role = Role::Made;
                if (particleAt(i, "に")) {
                    ++i;
                    // まで is how long something lasts and までに the time by which it is done. English
                    // needs "until" for one and "by" for the other, hence two roles.
                    s.role = Role::Madeni;
                }
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                ownerAfterRole(s, "until");
                return;
            }
            if (p == "より") {
                ++i;
                s.hasRole = true;
                s.role = Role::Yori;
                if (particleAt(i, "も")) ++i;
                return;
            }
            if (x.sub1 == "係助詞" && p == "こそ") {
                ++i;
                continue;
            }
            if (x.sub1 == "副助詞" && p == "か") {  // 何か, いつか
                ++i;
                continue;
            }
            return;
        }
    }

    // -- Predicates -----------------------------------------------------------------------------------

    void scanCopula(std::shared_ptr<Phrase> complement, std::size_t start) {
        Predicate p;
        p.kind = Predicate::Kind::Copula;
        p.complement = complement;
        // Only a bare single noun may be turned into an adjective. With an owner, a determiner, a
        // clause or a second item it has to stay a noun, or those parts would have nothing to hang
        // on.
        if (complement->nouns.size() == 1 && complement->owners.empty() && complement->determiners.empty() &&
            complement->adjectives.empty() && !complement->clause && complement->others.empty()) {
            const Word& noun = complement->nouns.front();
            // 健康である, 必要です: a noun that is an adjective too is said as one.
            const Morpheme* x = nullptr;
            // A Word does not carry its part of speech, so the morpheme is found again by its
            // start. The two share the same byte offsets into the sentence.
            for (const Morpheme& mm : m)
                if (mm.start == noun.start) x = &mm;
            if (x && x->sub1 == "形容動詞語幹" && has(noun.japanese, {WordClass::Adjective}) &&
                noun.wordClass() != WordClass::Adjective) {
                p.kind = Predicate::Kind::Adjective;
                p.word = word(noun.japanese, noun.start, noun.length, {WordClass::Adjective});
            } else if (noun.wordClass() == WordClass::Adjective) {
                p.kind = Predicate::Kind::Adjective;
                p.word = noun;
            }
        }
        // だ, です, である, でした, ではない, じゃない
        if (particleAt(i, "で") || surfaceAt(i, "で")) {
            ++i;
            if (particleAt(i, "は") || particleAt(i, "も")) ++i;
            if (baseAt(i, "ある") || baseAt(i, "ござる")) {
                // ある is taken here as part of the copula. ない is left under the cursor instead, so
                // that readAuxiliaries sets the negation when it comes to it.
                ++i;
            } else if (baseAt(i, "ない")) {
                // ではない: the negation read below
            } else {
                // で alone: the te-form of the copula, "and"
                finishPredicate(p, start, false, Link::And);
                return;
            }
        } else if (surfaceAt(i, "じゃ")) {
            ++i;
        } else {
            const Morpheme& c = m[i];
            if (c.conjForm == "連用形" && c.surface == "で") {
                ++i;
                finishPredicate(p, start, false, Link::And);
                return;
            }
            if (c.base == "だ" && c.surface == "な") {
                // N な: before a noun (病気な人); as an attributive copula.
                ++i;
                finishPredicate(p, start, false, Link::Relative);
                return;
            }
            if (c.base == "だ" && c.surface == "なら") {
                ++i;
                finishPredicate(p, start, false, Link::If);
                return;
            }
            if (c.surface == "でし" || c.surface == "だっ") {
                p.past = c.surface == "だっ";
            }
            if (c.base == "です") p.polite = true;
            ++i;
        }
        // The copula itself is done; finishPredicate reads what follows it, such as た, う, か or a
        // joining particle, and works out the link from there.
        finishPredicate(p, start, true);
    }

    void scanAdjectiveStem() {
        const std::size_t from = i;
        const Morpheme& x = m[i];
        Predicate p;
        p.kind = Predicate::Kind::Adjective;
        std::string key;
        std::size_t n = 1;
        key = x.surface;
        p.word = word(key, x.start, x.surface.size(), {WordClass::Adjective, WordClass::Verb}, true);
        if (!p.word.known()) p.word = word(key, x.start, x.surface.size(), {WordClass::Noun});
        ++i;
        // The lexicon may give a na-adjective as an English verb, for a word such as "like". The
        // predicate is then built as a verb and can take an object.
        if (p.word.known() && p.word.wordClass() == WordClass::Verb) p.kind = Predicate::Kind::Verb;
        (void)n;
        if (particleAt(i, "な") || (auxAt(i, "だ") && surfaceAt(i, "な"))) {
            // Before a noun: an adjective.
            ++i;
            if (p.kind == Predicate::Kind::Verb) {
                finishPredicate(p, m[from].start, false, Link::Relative);
                return;
            }
            Segment s;
            // Before a noun the adjective goes out as a Determiner, and attachModifiers puts it
            // among the noun's adjectives. A stem said as a verb cannot stand there in English and
            // becomes a relative clause instead.
            s.kind = SegmentKind::Determiner;
            s.word = p.word;
            push(s);
            return;
        }
        if ((particleAt(i, "に") || particleAt(i, "と")) && baseAt(i + 1, "なる") && p.kind == Predicate::Kind::Adjective) {
            // 必要となる, 静かになる: becomes necessary, quiet
            Predicate become;
            become.kind = Predicate::Kind::Verb;
            become.word = word("なる", m[i + 1].start, m[i + 1].surface.size(), {WordClass::Verb});
            become.complement = std::make_shared<Phrase>();
            become.complement->adjectives.push_back(p.word);
            i += 2;
            finishPredicate(become, m[from].start, true);
            return;
        }
        if (particleAt(i, "に") && p.kind == Predicate::Kind::Adjective) {
            // An adverb: 静かに, 簡単に.
            ++i;
            Segment s;
            s.kind = SegmentKind::Adverb;
            s.word = p.word;
            // Same use of form 1 as the adverb as in finishNominal. Without a sense there is no
            // adverb to take, and the lines below fall back to the word as it was.
            s.word.literal = p.word.sense ? p.word.sense->form(1) : p.word.japanese;
            s.word.sense.reset();
            if (!p.word.sense) s.word.literal.clear();
            if (s.word.literal.empty()) s.word = p.word;
            // なる after it: becomes ADJ.
            if (baseAt(i, "なる")) {
                Predicate become;
                become.kind = Predicate::Kind::Verb;
                become.word = word("なる", m[i].start, m[i].surface.size(), {WordClass::Verb});
                become.complement = std::make_shared<Phrase>();
                become.complement->adjectives.push_back(p.word);
                ++i;
                finishPredicate(become, m[from].start, true);
                return;
            }
            push(s);
            return;
        }
        // だ, です...: the predicate.
        if (auxAt(i, "だ") || auxAt(i, "です")) {
            const Morpheme& c = m[i];
            // で may open ではない or である, or simply join two clauses. は, も and ある are stepped over, ない
            // is left for readAuxiliaries, and with neither ある nor ない behind it the clause ends
            // here with "and".
            if (c.surface == "で") {
                ++i;
                if (particleAt(i, "は") || particleAt(i, "も")) ++i;
                if (baseAt(i, "ある")) ++i;
                else if (!baseAt(i, "ない")) {
                    finishPredicate(p, m[from].start, false, Link::And);
                    return;
                }
            } else if (c.surface == "なら") {
                ++i;
                finishPredicate(p, m[from].start, false, Link::If);
                return;
            } else {
                if (c.surface == "だっ") p.past = false;  // the た after it says so
                if (c.base == "です") p.polite = true;
                ++i;
            }
        }
        finishPredicate(p, m[from].start, true);
    }

    bool honorificPredicate() {
        // ご相談ください, お待ちください, お読みになる
        std::size_t k = i;
        // Works on a copy of the cursor, so returning false leaves everything as it was and
        // scanNominal can try its other readings. `i` is not touched until the pattern and the
        // verb are both certain.
        if (m[k].pos == "接頭詞") ++k;
        if (k >= m.size()) return false;
        std::string stem = m[k].surface;
        // MeCab may give お待ち as one noun. The お is then cut from the text before the lookup; when
        // it came as a prefix morpheme, k has already moved past it.
        if (startsWith(stem, "お") && m[k].pos == "名詞" && k == i) stem = stem.substr(std::strlen("お"));
        const bool please = k + 1 < m.size() && isOneOf(m[k + 1].base, {"くださる", "下さる"});
        const bool become = k + 2 < m.size() && particleAt(k + 1, "に") && baseAt(k + 2, "なる");
        const bool humble = k + 1 < m.size() && isOneOf(m[k + 1].base, {"する", "いたす", "致す", "申し上げる"});
        if (!please && !become && !humble) return false;
        // The verb: the verbal noun itself, or the 連用形 turned back into the plain form.
        Word verb;
        if (m[k].pos == "動詞") {
            verb = word(m[k].base, m[k].start, m[k].surface.size(), {WordClass::Verb});
        } else {
            verb = word(stem, m[k].start, m[k].surface.size(), {WordClass::Verb});
            if (!verb.known()) {
                // A stem such as 待ち is no headword, so its possible dictionary forms are tried in
                // turn (待つ, then 待ちる) and the first one the lexicon has as a verb is kept.
                for (const std::string& guess : plainFormsOf(stem)) {
                    verb = word(guess, m[k].start, m[k].surface.size(), {WordClass::Verb});
                    if (verb.known()) break;
                }
            }
        }
        if (!verb.known()) return false;
        const std::size_t start = m[i].start;
        Predicate p;
        p.kind = Predicate::Kind::Verb;
        p.word = verb;
        i = k + 1;
        if (please) {
            ++i;
            p.mood = Mood::Request;
            finishPredicate(p, start, true);
            return true;
        }
        if (become) {
            // Steps past に and なる. The pair shows respect and carries no "become" here, so お読みになる
            // is simply "read".
            i = k + 3;
            finishPredicate(p, start, true);
            return true;
        }
        ++i;
        finishPredicate(p, start, true);
        return true;
    }

    // A noun, a particle and a verb the lexicon knows as one verb: 横になる lie down, 気をつける
    // be careful, 手に入れる obtain.
    bool idiom() {
        // Tries one noun and then two before the particle. The key is made of the surfaces and the
        // verb's base form, so 気をつけて is looked up as 気をつける. If nothing is found the cursor has not
        // moved.
        for (std::size_t nouns = 1; nouns <= 2; ++nouns) {
            const std::size_t particle = i + nouns, verb = particle + 1;
            if (verb >= m.size() || m[particle].pos != "助詞" || m[verb].pos != "動詞") continue;
            bool allNouns = true;
            for (std::size_t k = i; k < particle; ++k)
                if (m[k].pos != "名詞") allNouns = false;
            if (!allNouns || !isOneOf(m[particle].surface, {"に", "を", "が", "と"})) continue;
            std::string key;
            for (std::size_t k = i; k <= particle; ++k) key += m[k].surface;
            key += m[verb].base;
            if (!has(key, {WordClass::Verb})) continue;
            const std::size_t from = i;
            Predicate p;
            p.kind = Predicate::Kind::Verb;
            // The word covers noun, particle and verb, so the whole idiom is the source of the
            // English verb. No object or に-phrase is pushed for the noun inside it.
            p.word = word(key, m[i].start, m[verb].end() - m[i].start, {WordClass::Verb});
            readVerbForm(p, m[verb]);
            i = verb + 1;
            finishPredicate(p, m[from].start, true);
            return true;
        }
        return false;
    }

    // The plain forms a 連用形 may come from: 待ち 待つ, 入り 入る, 見 見る.
    static std::vector<std::string> plainFormsOf(const std::string& stem) {
        static const std::pair<const char*, const char*> rows[] = {
            {"い", "う"}, {"き", "く"}, {"ぎ", "ぐ"}, {"し", "す"}, {"ち", "つ"}, {"に", "ぬ"},
            {"び", "ぶ"}, {"み", "む"}, {"り", "る"}};
        std::vector<std::string> out;
        // Changes the final i-row kana into the u-row (待ち, 待つ), and below also offers the stem
        // with る for verbs like 見る. The results are guesses, not words: a caller must check them
        // against the lexicon.
        for (const auto& [i, u] : rows)
            if (endsWith(stem, i)) out.push_back(stem.substr(0, stem.size() - std::strlen(i)) + u);
        out.push_back(stem + "る");
        return out;
    }

    void scanPredicateFromVerbalNoun(std::size_t nounAt, std::size_t from) {
        // Nouns in front that make a compound with the verbal noun (血液検査する).
        const Morpheme& x = m[nounAt];
        Predicate p;
        p.kind = Predicate::Kind::Verb;
        // Four readings in order: the noun with する as a verb, the noun alone as a verb, the noun
        // as an adjective, and at last "do" with the noun's English. The first that is known is
        // used.
        std::string key = x.surface + "する";
        p.word = word(key, x.start, x.surface.size(), {WordClass::Verb});
        if (!p.word.known()) p.word = word(x.surface, x.start, x.surface.size(), {WordClass::Verb});
        if (!p.word.known()) {
            // No verb, but an adjective: 安定している is stable.
            Word adjective = word(x.surface, x.start, x.surface.size(), {WordClass::Adjective});
            if (adjective.known()) {
                p.kind = Predicate::Kind::Adjective;
                p.word = adjective;
            }
        }
        if (!p.word.known()) {
            // No verb: "do" and the noun (勉強する study is known; a rare one reads "do X").
            Word noun = word(x.surface, x.start, x.surface.size(), {WordClass::Noun, WordClass::Person});
            nameOrKeep(noun, x);
            p.word = noun;
            p.word.literal = "do " + noun.form(0);
            p.word.sense.reset();
        }
        // Puts the cursor on する. A できる there means "can", so it sets `potential` on the noun's own
        // verb instead of adding a verb.
        i = nounAt + 1;
        // する itself: its inflection is read by finishPredicate from here.
        const Morpheme& suru = m[i];
        if (isOneOf(suru.base, {"できる", "出来る"})) p.potential = true;
        readVerbForm(p, suru);
        ++i;
        finishPredicate(p, m[from].start, true);
    }

    // The form of the verb morpheme itself: its 活用形 says imperative, volitional...
    void readVerbForm(Predicate& p, const Morpheme& v) {
        // MeCab has several imperative forms whose names all begin with 命令, so the start of the
        // name is compared and not the whole.
        if (startsWith(v.conjForm, "命令")) p.mood = Mood::Imperative;
        if (isOneOf(v.base, {"いたす", "致す", "申す", "申し上げる", "参る", "伺う", "存じる", "おる"})) p.humble = true;
    }

    void scanPredicateFromVerb() {
        const std::size_t from = i;
        const Morpheme& x = m[i];
        Predicate p;
        if (x.pos == "形容詞" && x.conjForm == "基本形" && i + 1 < m.size() && m[i + 1].pos == "名詞" &&
            !(m[i + 1].sub1 == "非自立" && m[i + 1].sub2 != "副詞可能") &&
            has(x.surface + m[i + 1].surface, {WordClass::Noun, WordClass::Adverb})) {
            // 長い間, 若い人, 若い頃: the lexicon knows the adjective and noun as one word (not
            // an adjective before こと or もの, which only makes it a noun).
            scanNominalFrom(i);
            return;
        }
        if (x.pos == "形容詞") {
            p.kind = Predicate::Kind::Adjective;
            p.word = word(x.base, x.start, x.surface.size(), {WordClass::Adjective, WordClass::Verb}, true);
            if (p.word.known() && p.word.wordClass() == WordClass::Verb) p.kind = Predicate::Kind::Verb;
            if (x.base == "ない" || x.base == "無い") {
                // ない alone: there is not.
                p.kind = Predicate::Kind::Exist;
                p.negative = true;
                p.word = word("ある", x.start, x.surface.size(), {WordClass::Verb});
            }
            ++i;
            // 連用形 く before a verb: an adverb (早く起きる), unless なる (becomes).
            if (x.conjForm == "連用テ接続" && !particleAt(i, "て") && !auxAt(i, "ない") && !baseAt(i, "ない") &&
                !particleAt(i, "も") && !particleAt(i, "は") && !baseAt(i, "なる") && !baseAt(i, "する") &&
                !endAt(i) && !surfaceAt(i, "、") && p.kind == Predicate::Kind::Adjective) {
                Segment s;
                s.kind = SegmentKind::Adverb;
                s.word = p.word;
                // The く form before a verb is used as an adverb, again through form 1 of the
                // sense.
                if (p.word.sense) {
                    s.word.literal = p.word.sense->form(1);
                    s.word.sense.reset();
                }
                push(s);
                return;
            }
            if (x.conjForm == "連用テ接続" && baseAt(i, "なる")) {
                Predicate become;
                become.kind = Predicate::Kind::Verb;
                become.word = word("なる", m[i].start, m[i].surface.size(), {WordClass::Verb});
                become.complement = std::make_shared<Phrase>();
                become.complement->adjectives.push_back(p.word);
                ++i;
                finishPredicate(become, m[from].start, true);
                return;
            }
            // The bare stem joins そう (おいしそう, looks tasty) or すぎる (高すぎる, too high). Each is taken
            // here and leaves a flag on the predicate.
            if (x.conjForm == "ガル接続" && surfaceAt(i, "そう")) p.looks = true, ++i;
            if (x.conjForm == "ガル接続" && i < m.size() && isOneOf(m[i].base, {"すぎる", "過ぎる"})) p.too = true, ++i;
            finishPredicate(p, m[from].start, true);
            return;
        }
        // Verbs: compounds the lexicon knows (読み始める), else the verb and its helpers.
        p.kind = Predicate::Kind::Verb;
        std::string key;
        std::size_t n = 0;
        // The second verb goes into the key in its base form, as 読み始め is listed under 読み始める. When
        // the lexicon has the pair, its own English wins over the "start" or "keep" that the
        // helper loop below would add.
        if (x.conjForm == "連用形" && i + 1 < m.size() && m[i + 1].pos == "動詞") {
            const std::string whole = x.surface + m[i + 1].base;
            if (has(whole, {WordClass::Verb})) {
                key = whole;
                n = 2;
            }
        }
        if (n == 0) {
            key = x.base;
            n = 1;
        }
        p.word = word(key, x.start, m[i + n - 1].end() - x.start, {WordClass::Verb, WordClass::Adjective});
        if (!p.word.known()) {
            // A potential verb (泳げる) from its godan verb.
            if (const auto godan = godanOfPotential(x.base)) {
                Word w = word(*godan, x.start, x.surface.size(), {WordClass::Verb});
                if (w.known()) {
                    p.word = w;
                    p.potential = true;
                }
            }
        }
        if (!p.word.known()) nameOrKeep(p.word, x);
        // Only a verb standing alone says that something exists. As part of a compound found in
        // the lexicon, ある or いる is just a piece of that word.
        if (isOneOf(x.base, {"ある", "有る", "在る", "いる", "居る", "ござる", "おる", "いらっしゃる"}) && n == 1)
            p.kind = Predicate::Kind::Exist;
        readVerbForm(p, m[i + n - 1]);
        i += n;
        // A second verb after the 連用形: 始める, 続ける, 出す, 過ぎる...
        while (i < m.size() && m[i - 1].conjForm == "連用形" && m[i].pos == "動詞") {
            const std::string& b = m[i].base;
            if (isOneOf(b, {"始める", "はじめる", "出す", "だす"})) p.chain.push_back("start");
            else if (isOneOf(b, {"続ける", "つづける"})) p.chain.push_back("keep");
            else if (isOneOf(b, {"終わる", "終える", "おわる", "おえる"})) p.chain.push_back("finish");
            else if (isOneOf(b, {"過ぎる", "すぎる"})) p.chain.push_back("too much");
            else if (isOneOf(b, {"忘れる"})) p.chain.push_back("forget to");
            else if (isOneOf(b, {"直す"})) p.chain.push_back("again");
            else if (isOneOf(b, {"合う"})) p.chain.push_back("each other");
            else if (m[i].sub1 != "非自立" && m[i].sub1 != "接尾") break;
            readVerbForm(p, m[i]);
            ++i;
        }
        finishPredicate(p, m[from].start, true);
    }

    static std::optional<std::string> godanOfPotential(const std::string& base) {
        static const std::pair<const char*, const char*> rows[] = {
            {"える", "う"}, {"ける", "く"}, {"げる", "ぐ"}, {"せる", "す"}, {"てる", "つ"}, {"ねる", "ぬ"},
            {"べる", "ぶ"}, {"める", "む"}, {"れる", "る"}};
        // 泳げる gives 泳ぐ. The ending must not be the whole word, so 得る written as える is not turned
        // into う. The answer is a guess, and the caller keeps it only if the lexicon has that
        // verb.
        for (const auto& [e, u] : rows)
            if (endsWith(base, e) && base.size() > std::strlen(e)) return base.substr(0, base.size() - std::strlen(e)) + u;
        return std::nullopt;
    }

    // Everything behind a predicate's word: auxiliaries, helpers after て, formal nouns and the
    // particle that says how the clause leads on. `read` false: the link is given.
    void finishPredicate(Predicate p, std::size_t start, bool read, Link given = Link::Final) {
        auto clause = std::make_shared<Clause>();
        // A byte offset into the sentence, not a morpheme index. commaBefore compares it with the
        // ends of the morphemes.
        clause->start = start;
        Link link = given;
        bool nominal = false;
        if (read) readAuxiliaries(p, link, nominal, clause);
        clause->predicate = p;
        clause->link = link;
        // makeNominal has already pushed the segment that holds this clause; a second push would
        // say the clause twice.
        if (nominal) return;  // pushed as a phrase
        Segment s;
        s.kind = SegmentKind::Clause;
        s.clause = clause;
        push(s);
    }

    // Reads on from the cursor until the clause is closed. A branch that takes a piece of
    // inflection moves the cursor and continues; one that finds how the clause is joined sets
    // `link` and returns. A `break` leads to the end of the method, where the next word decides
    // the link.
    void readAuxiliaries(Predicate& p, Link& link, bool& nominal, std::shared_ptr<Clause>& clause) {
        bool te = false;  // the last thing read was て/で
        bool renyou = false;
        for (;;) {
            if (i >= m.size()) break;
            const Morpheme& x = m[i];
            const std::string& s = x.surface;
            const std::string& b = x.base;
            te = te && false;
            // Voice: れる られる せる させる (and される after a verbal noun).
            if (x.pos == "動詞" && (x.sub1 == "接尾" || (x.sub1 == "自立" && isOneOf(b, {"される", "させる"})))) {
                // Voice is kept in separate flags that add up: 食べさせられる sets causative for させ and
                // then passive for られる.
                if (isOneOf(b, {"れる", "られる"})) {
                    p.passive = true;
                } else if (isOneOf(b, {"せる", "させる"})) {
                    p.causative = true;
                } else if (isOneOf(b, {"す", "さす"})) {
                    p.causative = true;
                } else if (b == "がる") {
                    // たがる: wants
                } else if (isOneOf(b, {"ちゃう", "じゃう"})) {
                    p.perfect = true;
                }
                renyou = x.conjForm == "連用形";
                if (startsWith(x.conjForm, "命令")) p.mood = Mood::Imperative;
                ++i;
                continue;
            }
            if (x.pos == "助動詞") {
                if (isOneOf(b, {"ない", "ぬ", "ん"})) {
                    // ないで: without (or ないでください)
                    if (surfaceAt(i + 1, "で") && !baseAt(i + 2, "ある")) {
                        // Negation is flipped, not set, here and in most places below, so that a
                        // second negative cancels the first.
                        p.negative = !p.negative;
                        i += 2;
                        // ないでください keeps the negation and becomes a request, "please do not". With
                        // ほしい it is a wish about what someone else does, and with もいい it becomes
                        // "need not".
                        if (i < m.size() && isOneOf(m[i].base, {"くださる", "下さる"})) {
                            p.mood = Mood::Request;
                            ++i;
                            continue;
                        }
                        if (baseAt(i, "ほしい")) {
                            p.chain.insert(p.chain.begin(), "want");
                            p.otherDoes = true;
                            ++i;
                            continue;
                        }
                        if (particleAt(i, "も") && (baseAt(i + 1, "いい") || baseAt(i + 1, "よい") || baseAt(i + 1, "良い") ||
                                                     baseAt(i + 1, "かまう") || baseAt(i + 1, "構う"))) {
                            // The ない is part of the pattern that means "need not", and the modal
                            // already says it. Left set, the flag would negate the sentence twice.
                            p.negative = false;
                            p.modal = "need not";
                            i += 2;
                            while (auxAt(i, "ない") || auxAt(i, "ん")) ++i;
                            continue;
                        }
                        link = Link::Without;
                        return;
                    }
                    // なければならない, なくてはいけない, ねばならない: must
                    if (mustAhead(i)) {
                        p.modal = "must";
                        continue;
                    }
                    // なくてもいい: need not
                    if (surfaceAt(i, "なく") && particleAt(i + 1, "て") && particleAt(i + 2, "も") &&
                        (baseAt(i + 3, "いい") || baseAt(i + 3, "よい") || baseAt(i + 3, "良い") || baseAt(i + 3, "かまう") ||
                         baseAt(i + 3, "構う"))) {
                        p.modal = "need not";
                        i += 4;
                        while (auxAt(i, "ない") || auxAt(i, "ん") || auxAt(i, "ます") || auxAt(i, "です")) ++i;
                        continue;
                    }
                    p.negative = !p.negative;
                    renyou = x.conjForm == "連用形" || x.conjForm == "連用テ接続";
                    te = false;
                    ++i;
                    // なくて joins clauses, and with も it is "even if not". The patterns for "must"
                    // and "need not" begin with the same morphemes and had to be ruled out first.
                    if (x.conjForm == "連用テ接続" && particleAt(i, "て")) {
                        // なくて: and not / because not
                        ++i;
                        if (particleAt(i, "も")) {
                            ++i;
                            link = Link::EvenIf;
                            return;
                        }
                        link = Link::And;
                        return;
                    }
                    // What is left of なければ after the test for "must": a true condition, "if not".
                    if (x.conjForm == "仮定形" && particleAt(i, "ば")) {
                        ++i;
                        link = Link::If;
                        return;
                    }
                    continue;
                }
                if (s == "ず" && particleAt(i + 1, "に")) {
                    p.negative = !p.negative;
                    i += 2;
                    link = Link::Without;
                    return;
                }
                if (b == "ず") {
                    p.negative = !p.negative;
                    ++i;
                    if (particleAt(i, "に")) {
                        ++i;
                        link = Link::Without;
                        return;
                    }
                    continue;
                }
                if (b == "ます") {
                    p.polite = true;
                    if (s == "ましょ" || (s == "ましょう")) p.volitional = true;
                    if (startsWith(x.conjForm, "命令")) p.mood = Mood::Imperative;
                    ++i;
                    continue;
                }
                if (b == "た" || (b == "だ" && (s == "た" || s == "だ" || s == "たら" || s == "だら" || s == "たろ" || s == "だろ"))) {
                    if (s == "たら" || s == "だら") {
                        // たら is built on the past form but states a condition, so no past tense is
                        // passed on.
                        p.past = false;
                        ++i;
                        if (particleAt(i, "ば")) ++i;
                        link = Link::If;
                        return;
                    }
                    // だ is a past tense only after a verb stem, as in 読んだ. Behind a plain form it
                    // is the copula and adds nothing to the verb.
                    if (b == "だ" && !(s == "だ" && (m[i - 1].conjForm == "連用タ接続" || m[i - 1].conjForm == "連用形"))) {
                        // だ after a plain form: the explanatory copula (のだ) or nothing
                        ++i;
                        continue;
                    }
                    p.past = true;
                    ++i;
                    continue;
                }
                if (b == "たい") {
                    // Wanting governs the whole verb group, so it goes to the front, while helpers
                    // such as 続ける were added at the back. 読み続けたい ends up as "want", "keep", in the
                    // order English says them.
                    p.chain.insert(p.chain.begin(), "want");
                    ++i;
                    if (surfaceAt(i, "がる") || baseAt(i, "がる")) ++i;
                    continue;
                }
                if (b == "う" || b == "よう") {
                    ++i;
                    // 話そうとする: tries to speak
                    if (particleAt(i, "と") && (baseAt(i + 1, "する") || baseAt(i + 1, "なさる"))) {
                        p.chain.insert(p.chain.begin(), "try");
                        i += 2;
                        continue;
                    }
                    p.volitional = true;
                    continue;
                }
                if (b == "です") {
                    p.polite = true;
                    // The word may come whole or as でしょ and う, so a following う is taken too. Left
                    // alone it would be read as the volitional.
                    if (s == "でしょ" || s == "でしょう") {
                        p.probably = true;
                        ++i;
                        if (auxAt(i, "う")) ++i;
                        continue;
                    }
                    ++i;
                    continue;
                }
                if (b == "だ") {
                    if (s == "だろ" || s == "だろう") {
                        p.probably = true;
                        ++i;
                        if (auxAt(i, "う")) ++i;
                        continue;
                    }
                    if (s == "なら") {
                        ++i;
                        link = Link::If;
                        return;
                    }
                    if (s == "で") {
                        // ので is a particle; で here joins: 〜で、
                        ++i;
                        link = Link::And;
                        return;
                    }
                    ++i;
                    continue;
                }
                if (isOneOf(b, {"らしい", "みたい"})) {
                    p.seems = true;
                    ++i;
                    continue;
                }
                if (b == "べし") {
                    p.modal = "should";
                    ++i;
                    while (auxAt(i, "だ") || auxAt(i, "です") || (particleAt(i, "で") && baseAt(i + 1, "ある"))) {
                        if (particleAt(i, "で")) ++i;
                        ++i;
                    }
                    if (particleAt(i, "で") && particleAt(i + 1, "は") && (baseAt(i + 2, "ない") || auxAt(i + 2, "ない"))) {
                        p.modalNegative = true;
                        i += 3;
                    }
                    continue;
                }
                if (b == "そうだ" || s == "そう") {
                    // そう has two meanings, told apart by the form before it. After a plain form it
                    // is hearsay (降るそうだ, they say it rains); after a stem it is an impression
                    // (降りそうだ, it looks like rain).
                    if (m[i - 1].conjForm == "基本形" || m[i - 1].pos == "助動詞") p.hearsay = true;
                    else p.looks = true;
                    ++i;
                    continue;
                }
                if (b == "ようだ") {
                    p.seems = true;
                    ++i;
                    continue;
                }
                if (b == "まい") {
                    p.negative = true;
                    p.volitional = true;
                    ++i;
                    continue;
                }
                ++i;
                continue;
            }
            if (x.pos == "助詞") {
                if (x.sub1 == "接続助詞") {
                    if (isOneOf(s, {"て", "で"})) {
                        ++i;
                        // True means that the て form closed the clause and the link is set. False
                        // means that a helper such as いる was taken, and its own endings are still
                        // to be read by this loop.
                        if (readAfterTe(p, link, clause)) return;
                        continue;
                    }
                    if (s == "ば") {
                        ++i;
                        link = Link::If;
                        return;
                    }
                    if (isOneOf(s, {"から"})) {
                        ++i;
                        link = Link::Because;
                        return;
                    }
                    if (isOneOf(s, {"ので"})) {
                        ++i;
                        link = Link::Because;
                        return;
                    }
                    if (s == "のに") {
                        ++i;
                        link = Link::Although;
                        return;
                    }
                    if (isOneOf(s, {"が", "けど", "けれど", "けれども"})) {
                        ++i;
                        link = Link::But;
                        return;
                    }
                    if (s == "し") {
                        ++i;
                        link = Link::And;
                        return;
                    }
                    if (s == "ながら") {
                        ++i;
                        link = Link::While;
                        return;
                    }
                    if (isOneOf(s, {"ても", "でも"})) {
                        ++i;
                        if (baseAt(i, "いい") || baseAt(i, "よい") || baseAt(i, "良い") || baseAt(i, "かまう") || baseAt(i, "構う")) {
                            p.modal = "may";
                            ++i;
                            while (i < m.size() && (m[i].pos == "助動詞" && isOneOf(m[i].base, {"ない", "ん", "ます", "です"}))) ++i;
                            continue;
                        }
                        link = Link::EvenIf;
                        return;
                    }
                    if (isOneOf(s, {"たり", "だり"})) {
                        ++i;
                        if (baseAt(i, "する")) {
                            // 〜たりする: the clause goes on with する's form
                            ++i;
                            // する only carries the inflection of the listed actions, so the loop
                            // goes on and gives its tense and politeness to this predicate.
                            continue;
                        }
                        link = Link::And;
                        return;
                    }
                    if (s == "と") {
                        ++i;
                        link = Link::When;
                        return;
                    }
                    ++i;
                    link = Link::And;
                    return;
                }
                if (x.sub1 == "終助詞" || (x.sub1.find("終助詞") != std::string::npos && (endAt(i + 1) || m[i + 1].pos == "助詞"))) {
                    if (isOneOf(s, {"か", "かい", "の", "かな", "かしら", "かね"}) && (s != "の" || question || endAt(i + 1))) {
                        // A final の can also end a soft statement, so it makes a question only
                        // when the sentence ends in a question mark.
                        if (s != "の" || endsWith(sentence, "？") || endsWith(sentence, "?")) p.question = true;
                    }
                    // な forbids only after the dictionary form of a verb (行くな). Elsewhere it is a
                    // tag that asks for agreement and is dropped.
                    if (s == "な" && m[i - 1].conjForm == "基本形" && m[i - 1].pos == "動詞") p.mood = Mood::Prohibition;
                    ++i;
                    continue;
                }
                if (x.sub1 == "格助詞" && s == "と" && x.sub2 == "引用") {
                    ++i;
                    link = Link::Quote;
                    return;
                }
                if (s == "と" && x.sub1 == "格助詞") {
                    // と after a clause: when, if (the conditional と)
                    if (m[i - 1].conjForm == "基本形" || m[i - 1].pos == "助動詞") {
                        ++i;
                        link = Link::When;
                        return;
                    }
                }
                if (s == "か" && x.sub1.find("副助詞") != std::string::npos) {
                    // 〜かどうか, 〜か (an embedded question)
                    ++i;
                    if (surfaceAt(i, "どう") && particleAt(i + 1, "か")) i += 2;
                    p.question = true;
                    link = Link::Noun;
                    // Marks the clause as already placed. makeNominal gives it the object role
                    // unless a particle says otherwise, as such a question is most often what the
                    // next verb is about.
                    nominal = true;
                    makeNominal(clause, p, link, Role::Object);
                    return;
                }
                if (s == "の" && x.sub1 == "格助詞") {
                    // 〜のに: handled above; 〜の as a noun
                }
                if (isOneOf(s, {"まで"})) {
                    ++i;
                    link = Link::Until;
                    if (particleAt(i, "に")) ++i;
                    return;
                }
                if (isOneOf(s, {"だけ", "ばかり", "ほど", "くらい", "ぐらい"})) {
                    ++i;
                    continue;
                }
                if (s == "かも" && (baseAt(i + 1, "しれる") || baseAt(i + 1, "知れる"))) {
                    // かもしれない: may
                    p.may = true;
                    // The ない of かもしれない is part of the expression. It is skipped so that it does
                    // not flip the verb's own negation, which has been read already.
                    i += 2;
                    while (i < m.size() && m[i].pos == "助動詞" && isOneOf(m[i].base, {"ない", "ん", "ます", "ぬ"})) ++i;
                    continue;
                }
                if (s == "に" && m[i - 1].conjForm == "連用形" && m[i - 1].pos == "動詞" && i + 1 < m.size() &&
                    isOneOf(m[i + 1].base, {"行く", "いく", "来る", "くる", "出かける", "戻る", "帰る", "出る"})) {
                    // 迎えに行く: goes to meet
                    ++i;
                    // Only に is taken. The verb of motion stays under the cursor and becomes the
                    // next predicate, with this clause as its purpose.
                    link = Link::InOrderTo;
                    return;
                }
                if (s == "は" && (auxAt(i + 1, "ない") || baseAt(i + 1, "ない"))) {
                    // 〜くはない
                    ++i;
                    continue;
                }
                if (s == "も" && (auxAt(i + 1, "ない") || baseAt(i + 1, "ない"))) {
                    ++i;
                    continue;
                }
                break;
            }
            if (x.pos == "動詞" && x.sub1 == "非自立") {
                // Helpers after the 連用形: なさい (imperative), すぎる, 出す, 続ける...
                if (isOneOf(b, {"なさる"}) && startsWith(x.conjForm, "命令")) {
                    p.mood = Mood::Imperative;
                    ++i;
                    continue;
                }
                if (isOneOf(b, {"すぎる", "過ぎる"})) {
                    p.chain.push_back("too much");
                    ++i;
                    continue;
                }
                if (isOneOf(b, {"くださる", "下さる"})) {
                    p.mood = Mood::Request;
                    ++i;
                    continue;
                }
                if (isOneOf(b, {"出す", "始める"})) {
                    p.chain.push_back("start");
                    ++i;
                    continue;
                }
                if (isOneOf(b, {"続ける"})) {
                    p.chain.push_back("keep");
                    ++i;
                    continue;
                }
                ++i;
                continue;
            }
            if (x.pos == "形容詞" && x.sub1 == "非自立" && isOneOf(b, {"やすい", "にくい", "づらい", "がたい"})) {
                p.chain.push_back(b == "やすい" ? "easy to" : "hard to");
                ++i;
                continue;
            }
            if (x.pos == "名詞" && x.sub1 == "接尾" && isOneOf(x.surface, {"方", "かた"}) && m[i - 1].conjForm == "連用形") {
                // 弾き方: how to play
                ++i;
                // A の-phrase before such a noun names what is handled; attachModifiers looks for
                // this flag to make it the object and not an owner.
                p.howTo = true;
                link = Link::Noun;
                nominal = true;
                makeNominal(clause, p, link);
                return;
            }
            if (x.pos == "名詞" && (x.sub1 == "非自立" || x.sub1 == "副詞可能" || x.sub1 == "形容動詞語幹" || x.sub1 == "一般" ||
                                    x.sub1 == "接尾")) {
                const std::size_t before = i;
                if (readFormalNoun(p, link, nominal, clause)) return;
                // readFormalNoun has three answers: true when the clause is closed, false with the
                // cursor moved when the noun was part of the predicate, and false with it unmoved
                // when this is an ordinary noun. In the last case the loop ends, and the clause
                // will modify that noun.
                if (i != before) continue;
                break;
            }
            if (x.pos == "記号") break;
            break;
        }
        (void)te;
        // How the clause leads on, from what follows.
        if (i >= m.size() || endAt(i)) {
            link = Link::Final;
            return;
        }
        if (surfaceAt(i, "、") || surfaceAt(i, "，")) {
            const Morpheme& last = m[i - 1];
            if (last.conjForm == "連用形" || last.conjForm == "連用テ接続" || renyou) link = Link::And;
            else link = Link::And;
            return;
        }
        // A noun right behind a finished predicate is what the clause describes: 昨日買った本. A
        // determiner in between does not hinder this.
        if (i < m.size() && (m[i].pos == "名詞" || m[i].pos == "接頭詞" ||
                             (m[i].pos == "連体詞" && i + 1 < m.size() && m[i + 1].pos == "名詞"))) {
            link = Link::Relative;
            return;
        }
        link = Link::And;
    }


    bool mustAhead(std::size_t& k) {
        // なけれ ば なら ない | なく て は なら/いけ ない | ね ば なら ない | なきゃ | なくちゃ
        std::size_t j = k;
        // On failure `k` must stay as it was, since it is the scan's own cursor; the search
        // therefore runs on the copy `j`.
        if (!(m[j].pos == "助動詞" && isOneOf(m[j].base, {"ない", "ぬ"}))) return false;
        const std::string s = m[j].surface;
        if (s == "なく" && (surfaceAt(j + 1, "ちゃ") || surfaceAt(j + 1, "ちゃあ")) &&
            !(baseAt(j + 2, "なる") || baseAt(j + 2, "いける") || baseAt(j + 2, "だめ"))) {
            k = j + 2;
            skipMustTail(k);
            return true;
        }
        if (s == "なけれ" && particleAt(j + 1, "ば")) j += 2;
        else if (s == "なく" && particleAt(j + 1, "て") && particleAt(j + 2, "は")) j += 3;
        else if (s == "なく" && (surfaceAt(j + 1, "ちゃ") || surfaceAt(j + 1, "ては"))) j += 2;
        else if (s == "ね" && particleAt(j + 1, "ば")) j += 2;
        else if (s == "なきゃ" || s == "なくちゃ") {
            k = j + 1;
            skipMustTail(k);
            return true;
        } else if (s == "なく" && surfaceAt(j + 1, "ちゃ")) {
            k = j + 2;
            skipMustTail(k);
            return true;
        } else
            return false;
        // なければ needs one of these after it to mean an obligation. Alone it is a condition and is
        // left for the caller.
        if (!(baseAt(j, "なる") || baseAt(j, "いける") || baseAt(j, "だめ") || baseAt(j, "駄目"))) {
            // なければ alone: if not
            return false;
        }
        k = j + 1;
        skipMustTail(k);
        return true;
    }

    void skipMustTail(std::size_t& k) {
        // The ない or ません that ends ならない is part of "must". It is stepped over here so that the
        // caller does not count it as a negation.
        while (k < m.size() && m[k].pos == "助動詞" && isOneOf(m[k].base, {"ない", "ん", "ぬ", "ます", "です", "だ"}) &&
               !(m[k].base == "た")) {
            ++k;
        }
        if (k < m.size() && m[k].pos == "助動詞" && m[k].base == "た") {
            // had to: the past is read by the caller's loop
        }
    }

    // After て/で: helpers (ている, てしまう, てください...) or the link.
    bool readAfterTe(Predicate& p, Link& link, std::shared_ptr<Clause>&) {
        // The answer tells readAuxiliaries whether to stop: true with a link set, or false after a
        // helper, when more endings may follow. At the end of the sentence a bare て counts as
        // "and".
        if (i >= m.size()) {
            link = Link::And;
            return true;
        }
        const Morpheme& x = m[i];
        const std::string& b = x.base;
        if (x.pos == "動詞" && (x.sub1 == "非自立" || isOneOf(b, {"いる", "おる", "しまう", "みる", "おく", "くる", "いく", "ある",
                                                                 "もらう", "いただく", "くれる", "くださる", "あげる", "やる", "下さる",
                                                                 "頂く", "貰う"}))) {
            if (isOneOf(b, {"いる", "おる", "居る"})) {
                p.progressive = true;
            } else if (isOneOf(b, {"しまう", "ちゃう"})) {
                p.perfect = true;
            } else if (b == "みる") {
                p.chain.push_back("try");
            } else if (b == "ある") {
                p.progressive = true;  // the state it was left in
                // 書いてある describes the result of someone's act, so it is said in the passive. A
                // verb marked as intransitive keeps its voice; one without a sense is treated as
                // transitive.
                p.passive = p.passive || !p.word.sense || !p.word.sense->has(kIntransitive);
            } else if (isOneOf(b, {"くださる", "下さる"})) {
                p.mood = Mood::Request;
            } else if (isOneOf(b, {"くれる", "もらう", "いただく", "頂く", "貰う"})) {
                // Asked of someone: くれませんか, もらえますか
                bool asked = false;
                // Looks at the next four morphemes for か or a question mark. くれませんか asks for
                // something, while くれました reports it, and the verb alone does not show which.
                for (std::size_t k = i + 1; k < m.size() && k < i + 5; ++k)
                    if (surfaceAt(k, "か") || surfaceAt(k, "？")) asked = true;
                if (asked) {
                    // くれませんか, もらえないか: a request; its negation is politeness.
                    p.mood = Mood::Request;
                    p.question = true;
                    ++i;
                    // Steps over the rest of the polite formula, ません included, so that its
                    // negation is not applied to the act that is asked for.
                    while (i < m.size() && (m[i].pos == "助動詞" || m[i].pos == "動詞" || (m[i].pos == "助詞" && m[i].sub1 != "格助詞")))
                        ++i;
                    return false;
                }
                // With もらう or いただく the subject receives the favour and another person acts. The
                // flag keeps the two apart for the writer.
                if (isOneOf(b, {"もらう", "いただく", "頂く", "貰う"}) && !asked) p.otherDoes = true;
            }
            if (startsWith(x.conjForm, "命令") && !isOneOf(b, {"くださる", "下さる"})) p.mood = Mood::Imperative;
            ++i;
            // もらえる, いただける (potential) as a request
            return false;
        }
        if (x.pos == "形容詞" && isOneOf(b, {"ほしい", "欲しい"})) {
            p.chain.insert(p.chain.begin(), "want");
            p.otherDoes = true;
            ++i;
            return false;
        }
        if (particleAt(i, "から")) {
            ++i;
            link = Link::After;
            return true;
        }
        if (particleAt(i, "も")) {
            ++i;
            if (baseAt(i, "いい") || baseAt(i, "よい") || baseAt(i, "良い") || baseAt(i, "かまう") || baseAt(i, "構う") ||
                baseAt(i, "大丈夫")) {
                // てもいい gives leave. The auxiliaries behind it are skipped below, so the ません of
                // かまいません does not negate the verb.
                p.modal = "may";
                ++i;
                while (i < m.size() && m[i].pos == "助動詞" && isOneOf(m[i].base, {"ない", "ん", "ます", "です", "だ"})) ++i;
                return false;
            }
            link = Link::EvenIf;
            return true;
        }
        if (particleAt(i, "は")) {
            ++i;
            if (baseAt(i, "いける") || baseAt(i, "なる") || baseAt(i, "だめ") || baseAt(i, "駄目") || surfaceAt(i, "ダメ")) {
                // てはいけない forbids. The denial is put on the modal, "must not", and the ない that
                // carried it is skipped below, which keeps the verb's own negation as it was.
                p.modal = "must";
                p.modalNegative = true;
                ++i;
                while (i < m.size() && m[i].pos == "助動詞" && isOneOf(m[i].base, {"ない", "ん", "ます", "です", "だ"})) ++i;
                return false;
            }
            // With no word of refusal after it, ては is a condition.
            link = Link::If;
            return true;
        }
        link = Link::And;
        return true;
    }

    // A formal noun after the clause: こと, の, ため, よう, はず, 時... Returns true when it ended
    // the clause.
    bool readFormalNoun(Predicate& p, Link& link, bool& nominal, std::shared_ptr<Clause>& clause) {
        const Morpheme& x = m[i];
        const std::string s = x.surface;
        // こと: ことがある, ことができる, ことにする, ことになる, the clause as a noun
        if (isOneOf(s, {"こと", "事"})) {
            std::size_t k = i + 1;
            const bool particle = particleAt(k, "が") || particleAt(k, "は") || particleAt(k, "も");
            if (particle && (baseAt(k + 1, "ある") || (baseAt(k + 1, "ない") && m[k + 1].pos == "形容詞"))) {
                // 行ったことがある tells of experience and becomes a perfect, with the past flag taken
                // back so that the tense is not marked twice. 行くことがある tells of something that
                // happens now and then.
                if (p.past) {
                    p.perfect = true;
                    p.past = false;
                } else {
                    p.sometimes = true;
                }
                if (baseAt(k + 1, "ない")) p.negative = !p.negative;
                i = k + 2;
                readTail(p);
                return false;
            }
            if (particle && (baseAt(k + 1, "できる") || baseAt(k + 1, "出来る"))) {
                p.potential = true;
                i = k + 2;
                readTail(p);
                return false;
            }
            if (particleAt(k, "に") && baseAt(k + 1, "する")) {
                // ことにしている: makes it a rule
                const bool habit = particleAt(k + 2, "て") && baseAt(k + 3, "いる");
                // The decision stands over the verb, hence the front of the chain. For ことにしている the
                // cursor has to pass て and いる as well, which the extra step of two does.
                p.chain.insert(p.chain.begin(), habit ? "make it a rule to" : "decide to");
                i = k + 2;
                if (habit) i += 2;
                return false;
            }
            if (particleAt(k, "に") && baseAt(k + 1, "なる")) {
                p.future = true;
                i = k + 2;
                return false;
            }
            if (particleAt(k, "は") && (baseAt(k + 1, "ない"))) {
                p.modal = "need not";
                i = k + 2;
                return false;
            }
            return nominalise(p, link, nominal, clause);
        }
        if (isOneOf(s, {"の", "ん"}) && x.pos == "名詞") {
            // のだ, んです: explanatory; のは, のが, のを: the clause as a noun
            std::size_t k = i + 1;
            if (copulaAt(k) || (endAt(k)) || particleAt(k, "か")) {
                // The cursor stops on the copula and does not pass it, so that the loop still
                // reads its politeness, tense and question.
                p.explanatory = true;
                i = k;
                return false;
            }
            if (particleAt(k, "で") && (particleAt(k + 1, "は") || baseAt(k + 1, "ある"))) {
                // のではない: it is not that
                i = k;
                return false;
            }
            return nominalise(p, link, nominal, clause);
        }
        if (isOneOf(s, {"ため", "為"})) {
            ++i;
            if (particleAt(i, "に")) ++i;
            if (particleAt(i, "は")) ++i;
            if (copulaAt(i)) {
                ++i;
                link = Link::Because;
                return true;
            }
            if (particleAt(i, "の")) {
                // 〜ための N: for
                ++i;
                link = Link::Relative;
                return true;
            }
            // ため can give a cause or an aim, and the form before it decides. 降ったため is past and
            // means "because"; 買うため is a plain verb and means "in order to". Adjectives, negatives
            // and ongoing states cannot be aims and are read as causes.
            link = (p.past || p.kind != Predicate::Kind::Verb || p.negative || p.progressive) ? Link::Because : Link::InOrderTo;
            return true;
        }
        if (isOneOf(s, {"よう", "様"})) {
            std::size_t k = i + 1;
            if (particleAt(k, "に") && baseAt(k + 1, "する")) {
                // 食べすぎないようにする: make sure not to overeat
                p.chain.insert(p.chain.begin(), p.negative ? "make sure not to" : "make sure to");
                p.negative = false;
                i = k + 2;
                return false;
            }
            if (particleAt(k, "に") && baseAt(k + 1, "なる")) {
                p.chain.insert(p.chain.begin(), "come to");
                i = k + 2;
                return false;
            }
            if (particleAt(k, "に") && i + 2 < m.size() &&
                isOneOf(m[k + 1].base, {"思う", "見える", "感じる", "考える", "思える", "聞こえる"})) {
                // 失敗するように思う: thinks that it will fail
                i = k + 1;
                link = Link::Quote;
                return true;
            }
            if (particleAt(k, "に")) {
                i = k + 1;
                link = Link::SoThat;
                return true;
            }
            if (copulaAt(k) || auxAt(k, "だ")) {
                p.seems = true;
                i = k + 1;
                return false;
            }
            if (particleAt(k, "な") || auxAt(k, "な")) {
                i = k + 1;
                link = Link::Relative;
                return true;
            }
            // None of the patterns fit and the cursor has not moved, so the caller treats よう as an
            // ordinary noun.
            return false;
        }
        if (isOneOf(s, {"はず", "筈"})) {
            p.modal = "should";
            ++i;
            if (particleAt(i, "が") || particleAt(i, "は")) {
                if (baseAt(i + 1, "ない")) {
                    // はずがない denies that something is possible, so "cannot" replaces the "should"
                    // set above.
                    p.modal = "cannot";
                    i += 2;
                    return false;
                }
            }
            if (copulaAt(i)) ++i;
            return false;
        }
        if (isOneOf(s, {"つもり"})) {
            p.chain.insert(p.chain.begin(), "intend to");
            ++i;
            if (copulaAt(i)) ++i;
            return false;
        }
        if (isOneOf(s, {"べき"})) {
            p.modal = "should";
            ++i;
            return false;
        }
        if (isOneOf(s, {"ところ", "所"}) && copulaAt(i + 1)) {
            // After a past form ところだ means the act was just finished; after a plain one it is
            // about to begin. The past flag gives way to the perfect in the first case.
            if (p.past) p.perfect = true, p.past = false, p.just = true;
            else p.chain.insert(p.chain.begin(), "be about to");
            i += 2;
            return false;
        }
        if (isOneOf(s, {"ばかり"}) && p.past) {
            p.perfect = true;
            p.past = false;
            ++i;
            if (copulaAt(i)) ++i;
            return false;
        }
        if (isOneOf(s, {"必要"})) {
            // する必要がある: need to
            std::size_t k = i + 1;
            if ((particleAt(k, "が") || particleAt(k, "は") || particleAt(k, "も")) && (baseAt(k + 1, "ある") || baseAt(k + 1, "ない"))) {
                p.chain.insert(p.chain.begin(), "need to");
                // 必要がない flips the negation of the group that now begins with "need to", so the
                // need is denied.
                if (baseAt(k + 1, "ない")) p.negative = !p.negative;
                i = k + 2;
                readTail(p);
                return false;
            }
            if (copulaAt(k)) {
                p.chain.insert(p.chain.begin(), "need to");
                i = k + 1;
                return false;
            }
            return false;
        }
        if (isOneOf(s, {"ほう", "方"}) && (particleAt(i + 1, "が") || particleAt(i + 1, "は")) &&
            (baseAt(i + 2, "いい") || baseAt(i + 2, "よい") || baseAt(i + 2, "良い"))) {
            p.modal = "should";
            i += 3;
            return false;
        }
        if (isOneOf(s, {"前"}) && (particleAt(i + 1, "に") || surfaceAt(i + 1, "、") || particleAt(i + 1, "は"))) {
            // Takes 前 and the morpheme after it, even when that is a comma. No Comma segment
            // arises then, which is why Builder checks for one through commaBefore.
            i += 2;
            link = Link::Before;
            return true;
        }
        if (isOneOf(s, {"後", "あと"}) && (particleAt(i + 1, "で") || particleAt(i + 1, "に") || surfaceAt(i + 1, "、") ||
                                           particleAt(i + 1, "は"))) {
            i += 2;
            link = Link::After;
            return true;
        }
        if (isOneOf(s, {"時", "とき", "際"})) {
            ++i;
            while (particleAt(i, "に") || particleAt(i, "は") || particleAt(i, "で") || particleAt(i, "も")) ++i;
            // とき names a time and 場合 below a case, so one link is "when" and the other "if". The
            // particles after them only set the clause off and are skipped.
            link = Link::When;
            return true;
        }
        if (isOneOf(s, {"場合"})) {
            ++i;
            while (particleAt(i, "に") || particleAt(i, "は") || particleAt(i, "で") || particleAt(i, "も")) ++i;
            link = Link::If;
            return true;
        }
        if (isOneOf(s, {"間", "あいだ", "うち"})) {
            ++i;
            while (particleAt(i, "に") || particleAt(i, "は")) ++i;
            link = Link::While;
            return true;
        }
        if (isOneOf(s, {"まま"})) {
            ++i;
            if (particleAt(i, "で")) ++i;
            link = Link::While;
            return true;
        }
        if (isOneOf(s, {"かも"}) || (s == "か" && surfaceAt(i + 1, "も"))) {
            return false;
        }
        if (isOneOf(s, {"わけ", "訳"})) {
            std::size_t k = i + 1;
            if (particleAt(k, "で") && particleAt(k + 1, "は") && (baseAt(k + 2, "ない") || auxAt(k + 2, "ない"))) {
                p.negative = !p.negative;
                p.modal = p.modal.empty() ? "not necessarily" : p.modal;
                i = k + 3;
                readTail(p);
                return false;
            }
            if (surfaceAt(k, "じゃ") && (baseAt(k + 1, "ない") || auxAt(k + 1, "ない"))) {
                p.negative = !p.negative;
                p.modal = p.modal.empty() ? "not necessarily" : p.modal;
                i = k + 2;
                readTail(p);
                return false;
            }
            if (particleAt(k, "に") && particleAt(k + 1, "は") && baseAt(k + 2, "いく")) {
                p.modal = "cannot";
                i = k + 3;
                readTail(p);
                return false;
            }
            if (copulaAt(k)) {
                i = k + 1;
                return false;
            }
            return false;
        }
        if (isOneOf(s, {"通り", "とおり"})) {
            ++i;
            if (particleAt(i, "に")) ++i;
            link = Link::As;
            return true;
        }
        // Not a formal noun. The cursor is where it was, and the caller takes this to mean that
        // the clause modifies the noun.
        return false;
    }

    // What may follow ある/ない/できる of a construction: ます, た, でしょう, か.
    void readTail(Predicate& p) {
        // For patterns whose last verb has been taken as part of the construction: the endings
        // still belong to the whole. In ことができません the polite ます and the negative ん are put on the
        // main verb, which reads "cannot".
        while (i < m.size()) {
            const Morpheme& x = m[i];
            if (x.pos == "助動詞") {
                if (x.base == "ます") {
                    p.polite = true;
                } else if (isOneOf(x.base, {"ない", "ん", "ぬ"})) {
                    p.negative = !p.negative;
                } else if (x.base == "た") {
                    p.past = true;
                } else if (x.base == "です" && (x.surface == "でしょ" || x.surface == "でしょう")) {
                    p.probably = true;
                } else if (x.base == "だ" && (x.surface == "だろ" || x.surface == "だろう")) {
                    p.probably = true;
                } else if (x.base == "う") {
                } else {
                    break;
                }
                ++i;
                continue;
            }
            break;
        }
    }

    bool nominalise(Predicate& p, Link& link, bool& nominal, std::shared_ptr<Clause>& clause) {
        // Steps over the formal noun itself, which has no English of its own; the clause takes its
        // place as a noun.
        ++i;  // こと, の
        link = Link::Noun;
        nominal = true;
        makeNominal(clause, p, link);
        return true;
    }

    void makeNominal(std::shared_ptr<Clause>& clause, Predicate& p, Link link, std::optional<Role> bare = std::nullopt) {
        // Filled in before the phrase goes anywhere, because scanCopula and readParticles may push
        // it straight away.
        clause->predicate = p;
        clause->link = link;
        auto phrase = std::make_shared<Phrase>();
        phrase->clause = clause;
        Segment s;
        s.kind = SegmentKind::Phrase;
        s.phrase = phrase;
        // The clause takes its arguments when the segments are put together; a copula after
        // it makes the phrase the complement of a predicate (大事なことは警察を呼ぶことです).
        if (copulaAt(i) || (particleAt(i, "で") && (particleAt(i + 1, "は") || baseAt(i + 1, "ある")))) {
            // scanCopula pushes a clause of its own with this phrase as the complement, so nothing
            // more is pushed here.
            scanCopula(phrase, clause->start);
            return;
        }
        readParticles(s);
        if (!s.hasRole && !s.owner && bare) {
            // どのように働くか影響する: what is asked is the object
            s.hasRole = true;
            s.role = *bare;
        }
        s.clause = clause;
        push(s);
    }
};

// ---- Putting the segments together -------------------------------------------------------------------

namespace {

// The second pass. It keeps raw pointers to the segments in its pending lists, so the vector must
// not grow or move while it works; nothing in this struct adds to it.
struct Builder {
    const JapaneseReader::Impl& impl;
    std::vector<Segment>& segments;
    Reading reading;

    // Emptied by the next clause that calls takeArguments, as a phrase with が, を or に normally
    // belongs to the first predicate after it.
    std::vector<Segment*> pendingArguments;   // phrases with a role waiting for their predicate
    std::vector<Segment*> pendingTopics;      // は: the main clause's
    std::vector<Word> pendingAdverbs;
    // Emptied into the next noun by attachModifiers. Unlike arguments, these wait across relative
    // clauses, which are themselves added to the list.
    std::vector<Segment*> pendingModifiers;   // determiners, owners, relative clauses
    // Clauses that lead on, in sentence order with their links. The order matters: hangLeading
    // takes from the end of the list when only the nearest ones are wanted.
    std::vector<std::pair<Link, std::shared_ptr<Clause>>> pendingLeading;
    std::vector<Word> pendingConjunctions;
    std::vector<Word> pendingInterjections;
    bool pendingOnly = false;  // an adverb with しか waits for its negative predicate
    std::vector<Word> pendingBetween;  // conjunctions after a leading clause
    // Also used to see whether a topic came before or after that clause, which decides where a
    // conjunction belongs.
    std::size_t lastLeadingOrder = 0;  // the segment of the last clause that leads on

    Builder(const JapaneseReader::Impl& i, std::vector<Segment>& s) : impl(i), segments(s) {}

    static bool leadsIntoRelative(Link l) {
        return l == Link::Before || l == Link::After || l == Link::Until || l == Link::And || l == Link::Without;
    }

    void attachModifiers(Phrase& phrase) {
        // The tests run from narrow to wide, and each narrow case ends in `continue`. Many of them
        // go by the English of the word, so a change in the lexicon's first form can move a word
        // to another branch.
        for (Segment* mod : pendingModifiers) {
            if (mod->kind == SegmentKind::Determiner && isOneOf(mod->word.form(0), {"a lot", "many", "much", "a little", "some", "a few", "various", "several"})) {
                // たくさんの本: a lot of books
                Word amount = mod->word;
                const std::string e = amount.form(0);
                amount.literal = e == "a lot" ? "a lot of" : e == "a little" ? "a little" : e;
                amount.sense.reset();
                phrase.determiners.push_back(amount);
                if (e != "a little" && e != "much") phrase.plural = true;
                continue;
            }
            if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" &&
                mod->phrase->nouns.size() == 1 && !mod->phrase->clause &&
                isOneOf(mod->phrase->nouns.front().form(0), {"most", "for the first time"})) {
                // 私の一番の友人: my best friend
                for (const auto& o : mod->phrase->owners) phrase.owners.push_back(o);
                Word w = mod->phrase->nouns.front();
                w.literal = w.form(0) == "most" ? "best" : "first";
                w.sense.reset();
                phrase.adjectives.push_back(w);
                continue;
            }
            if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" &&
                mod->phrase->nouns.size() == 1 && mod->phrase->owners.empty() && !mod->phrase->clause &&
                (mod->phrase->nouns.front().wordClass() == WordClass::Determiner ||
                 isOneOf(mod->phrase->nouns.front().form(0), {"last", "first", "next", "same", "whole", "main", "other",
                                                                "previous", "final", "entire", "all", "most", "every",
                                                                "each", "some", "many", "several", "various", "both"}))) {
                // すべての薬: all medicines; 最後の十年: the last decade
                Word w = mod->phrase->nouns.front();
                const std::string e = w.form(0);
                // Words of amount become determiners and make the noun plural; words of order or
                // choice, such as "last" or "same", go with the adjectives and leave the number
                // alone.
                if (isOneOf(e, {"all", "most", "many", "several", "various", "both", "some"})) {
                    w.literal = e;
                    w.sense.reset();
                    phrase.determiners.push_back(w);
                    phrase.plural = true;
                } else {
                    w.literal = e;
                    w.sense.reset();
                    phrase.adjectives.push_back(w);
                }
                continue;
            }
            if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" &&
                mod->phrase->nouns.size() == 1 && mod->phrase->owners.empty() && !mod->phrase->clause &&
                mod->phrase->others.empty() && mod->phrase->nouns.front().wordClass() == WordClass::Adjective) {
                // 慢性の状態: a chronic condition
                Phrase& owner = *mod->phrase;
                phrase.adjectives.push_back(owner.nouns.front());
                // A bracket after the modifier would be lost with its phrase, so it moves to the
                // noun, unless the noun has one already.
                if (owner.aside && !phrase.aside) phrase.aside = owner.aside;
                continue;
            }
            if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" && timeAdverb(*mod->phrase) &&
                isOneOf(mod->phrase->nouns.front().form(0), {"a lot", "many", "much", "a little", "some", "a few", "various", "several"})) {
                // たくさんの本 (たくさん as a noun): a lot of books
                Word amount = mod->phrase->nouns.front();
                const std::string e = amount.form(0);
                amount.literal = e == "a lot" ? "a lot of" : e;
                amount.sense.reset();
                phrase.determiners.push_back(amount);
                if (e != "a little" && e != "much") phrase.plural = true;
                continue;
            }
            if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" && timeAdverb(*mod->phrase) &&
                !phrase.nouns.empty()) {
                // 明日の朝: tomorrow morning
                Word when = mod->phrase->nouns.front();
                phrase.adjectives.push_back(when);
                phrase.time = true;
                continue;
            }
            if (mod->kind == SegmentKind::Determiner && isOneOf(mod->word.form(0), {"for the first time", "most"})) {
                // 初めての診察: the first visit; 一番の友人: the best friend
                Word w = mod->word;
                w.literal = w.form(0) == "most" ? "best" : "first";
                w.sense.reset();
                phrase.adjectives.push_back(w);
                continue;
            }
            if (mod->kind == SegmentKind::Determiner) {
                const WordClass c = mod->word.wordClass();
                // Anything not known as a determiner or pronoun is treated as an adjective, a word
                // without a class included.
                if (c == WordClass::Adjective || (c != WordClass::Determiner && c != WordClass::Pronoun))
                    phrase.adjectives.push_back(mod->word);
                else
                    phrase.determiners.push_back(mod->word);
            } else if (mod->kind == SegmentKind::Clause && simpleAdjective(*mod->clause)) {
                // 大きい犬, とても古い本: an adjective in front, with its adverbs.
                Word adjective = mod->clause->predicate.word;
                std::string english = adjective.form(0);
                for (const Word& a : mod->clause->adverbs) english = a.form(0) + " " + english;
                adjective.literal = english;
                adjective.sense.reset();
                phrase.adjectives.push_back(adjective);
            } else if (mod->kind == SegmentKind::Clause) {
                // A clause with arguments, tense, negation or a modal cannot be squeezed in front
                // of the noun, so it follows the noun as a relative clause.
                phrase.relatives.push_back(mod->clause);
            } else if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" &&
                       quantityOnly(*mod->phrase)) {
                // 3人の学生, 2900万人以上のアメリカ人: how many of the noun.
                const Phrase& q = *mod->phrase;
                std::string amount = q.counter ? q.quantity : q.nouns.front().form(0);
                // 2900万人以上のアメリカ人 has the quantity "29 million" and "or more" behind it; before a
                // noun this is turned into "more than 29 million".
                if (q.after == "or more") amount = "more than " + amount;
                else if (q.after == "or less") amount = "up to " + amount;
                for (const std::string& f : q.focus)
                    if (f == "about") amount = "about " + amount;
                if (q.counter && q.counter->form(0) == "year old") {
                    // 43歳の患者: a 43-year-old patient
                    Word age = *q.counter;
                    // 43歳 gives "43-year-old" as an adjective. It must not become a quantity,
                    // which would say that there are 43 patients.
                    age.literal = amount + "-year-old";
                    age.sense.reset();
                    phrase.adjectives.push_back(age);
                    continue;
                }
                phrase.quantity = amount;
                if (q.counter) {
                    const std::string unit = q.counter->form(0);
                    // The counter for people is dropped because the noun already says who is
                    // counted: 3人の学生 is "3 students".
                    if (!unit.empty() && unit != "person") phrase.counter = q.counter;
                }
                phrase.plural = q.plural || !(amount == "1" || amount == "one");
            } else if (mod->kind == SegmentKind::Phrase && mod->owner && mod->ownerPreposition == "of" && phrase.clause &&
                       phrase.clause->predicate.howTo) {
                // ギターの弾き方: how to play the guitar
                Argument object;
                object.role = Role::Object;
                object.phrase = mod->phrase;
                phrase.clause->arguments.push_back(object);
            } else if (mod->kind == SegmentKind::Phrase && mod->owner) {
                auto owner = mod->phrase;
                if (mod->ownerPreposition == "of") {
                    // 多くの肥満の子供: many children with obesity
                    auto& d = owner->determiners;
                    for (auto it = d.begin(); it != d.end();) {
                        if (isOneOf(it->form(0), {"many", "a lot of", "all", "some", "most", "several", "various", "both", "each", "every"})) {
                            // The amount belongs to the last noun in English. It is moved from the
                            // owner to the noun, and the noun made plural, so that 多くの肥満の子供 counts
                            // the children.
                            phrase.determiners.push_back(*it);
                            if (!isOneOf(it->form(0), {"each", "every"})) phrase.plural = true;
                            it = d.erase(it);
                        } else {
                            ++it;
                        }
                    }
                }
                // Any link other than "of" is noted at the head of the owner's focus list with "@"
                // in front. The mark tells it from ordinary focus words such as "only"; fragment
                // uses the same sign.
                if (mod->ownerPreposition != "of") owner->focus.insert(owner->focus.begin(), "@" + mod->ownerPreposition);
                phrase.owners.push_back(owner);
            }
        }
        // The noun has taken them all, and the next noun starts with none.
        pendingModifiers.clear();
    }

    static bool numberAlone(const Phrase& p) {
        // Fits what scanNouns makes of 一つ or 二つ: one noun with a literal but no sense, marked as
        // time. A word from the lexicon has a sense and is not taken for a count.
        return p.nouns.size() == 1 && !p.nouns.front().sense && p.time && !p.counter && p.owners.empty() &&
               !p.nouns.front().literal.empty();
    }

    static bool simpleAdjective(const Clause& c) {
        const Predicate& p = c.predicate;
        // Each condition rules out something that English cannot say in front of a noun, such as a
        // subject of its own, a negation or a past tense. An adjective the lexicon does not know
        // stays a clause too.
        return p.kind == Predicate::Kind::Adjective && c.arguments.empty() && !p.negative && !p.past && p.chain.empty() &&
               p.modal.empty() && c.leading.empty() && p.word.known() && !p.looks && !p.seems;
    }

    static bool timeAdverb(const Phrase& p) {
        return p.nouns.size() == 1 && p.owners.empty() && p.nouns.front().wordClass() == WordClass::Adverb &&
               p.nouns.front().sense;
    }

    static bool quantityOnly(const Phrase& p) {
        if (p.clause || !p.owners.empty() || !p.others.empty()) return false;
        // A count is either a counter with no noun, or a single number without a sense. With a
        // clause, owners or further items the phrase says more than an amount.
        if (p.counter && p.nouns.empty()) return true;
        if (p.nouns.size() != 1 || p.nouns.front().sense) return false;
        const std::string& e = p.nouns.front().literal;
        return !e.empty() && (std::isdigit(static_cast<unsigned char>(e[0])) ||
                              isOneOf(e, {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}));
    }

    // A clause takes the arguments and adverbs waiting for it.
    void takeArguments(Clause& clause, bool takeTopics) {
        // Everything that waits goes to this clause and the lists are emptied, so nothing is said
        // twice. The first clause to ask gets it, and that is why build has to call this in
        // sentence order.
        for (Segment* a : pendingArguments) {
            Argument arg;
            arg.role = a->role;
            arg.preposition = a->preposition;
            arg.phrase = a->phrase;
            arg.order = a->order;
            if (a->preposition == "only" && a->role != Role::Preposition) {
                arg.preposition.clear();
                if (clause.predicate.negative) {
                    clause.predicate.negative = false;
                    clause.predicate.only = true;
                }
            }
            clause.arguments.push_back(arg);
        }
        pendingArguments.clear();
        if (takeTopics) {
            for (Segment* a : pendingTopics) {
                Argument arg;
                arg.role = a->role;
                arg.preposition = a->preposition;
                arg.phrase = a->phrase;
                arg.order = a->order;
                clause.arguments.push_back(arg);
            }
            pendingTopics.clear();
        }
        // Arguments may be added in several steps, and the sort brings them back into sentence
        // order. It is stable, so equal places keep the order in which they were added.
        std::stable_sort(clause.arguments.begin(), clause.arguments.end(),
                         [](const Argument& x, const Argument& y) { return x.order < y.order; });
        clause.adverbs.insert(clause.adverbs.end(), pendingAdverbs.begin(), pendingAdverbs.end());
        pendingAdverbs.clear();
        // しか and a negative together mean "only": たまにしか飲まない is an affirmative with `only` set. The
        // flag is cleared below even if no negative was found, so it cannot reach a later clause.
        if (pendingOnly && clause.predicate.negative) {
            clause.predicate.negative = false;
            clause.predicate.only = true;
        }
        pendingOnly = false;
        // 勉強をする, 電話をいたします: the verbal noun is the verb, its の-phrase the object.
        verbalNounObject(clause);
        if (clause.predicate.word.japanese == "行う" && clause.predicate.word.length == std::string("行っ").size()) {
            // 行った: went, unless something was done (行う takes an object)
            const bool object = std::any_of(clause.arguments.begin(), clause.arguments.end(),
                                            [](const Argument& a) { return a.role == Role::Object; });
            if (!object) {
                const Word& w = clause.predicate.word;
                clause.predicate.word = impl.word("行く", w.start, w.length, {WordClass::Verb});
            }
        }
        // れる/られる with an object and no agent: can (仕事を離れられない).
        if (clause.predicate.passive && !clause.predicate.causative) {
            bool object = false, agent = false;
            for (const Argument& a : clause.arguments) {
                object = object || a.role == Role::Object;
                agent = agent || a.role == Role::Ni;
            }
            if (object && !agent) {
                clause.predicate.passive = false;
                clause.predicate.potential = true;
            }
        }
    }

    void verbalNounObject(Clause& clause) {
        Predicate& p = clause.predicate;
        if (p.kind != Predicate::Kind::Verb || !isOneOf(p.word.japanese, {"する", "いたす", "致す", "なさる", "やる"})) return;
        for (std::size_t k = 0; k < clause.arguments.size(); ++k) {
            Argument& a = clause.arguments[k];
            if (a.role != Role::Object || !a.phrase || a.phrase->nouns.empty() || a.phrase->clause) continue;
            const Word& noun = a.phrase->nouns.back();
            Word verb = impl.word(noun.japanese, noun.start, noun.length, {WordClass::Verb});
            // A noun with no verb in the lexicon stays the object, and the clause keeps its する.
            if (!verb.known()) return;
            p.word = verb;
            Phrase& ph = *a.phrase;
            // The verb had to be looked up before this line: `noun` refers into the vector that is
            // shortened here and must not be used after it.
            ph.nouns.pop_back();
            if (ph.nouns.empty() && !ph.owners.empty()) {
                // 英語の勉強: study English
                auto object = ph.owners.back();
                ph.owners.pop_back();
                // In 英語の勉強をする the noun has become the verb, so its owner 英語 moves up and is the
                // object of "study".
                a.phrase = object;
            } else if (ph.nouns.empty()) {
                // Nothing is left to be an object, so the argument goes. Erasing inside the loop
                // is harmless because the method returns straight after it.
                clause.arguments.erase(clause.arguments.begin() + std::ptrdiff_t(k));
            } else {
                // 数学勉強: the rest of the compound is the object
            }
            return;
        }
    }

    bool isTopicLike(const Segment& s) const {
        if (!s.hasRole) return false;
        // Besides は itself this covers には and では, which readParticles marks as topical.
        if (s.role == Role::Topic || s.phrase->topical) return true;
        // も standing for は: the main clause's too
        return false;
    }

    Reading build() {
        // One walk in sentence order. Modifiers wait for a noun, arguments for a predicate,
        // leading clauses for the clause they lead to. What still waits when the loop ends is
        // dealt with below it.
        for (std::size_t k = 0; k < segments.size(); ++k) {
            Segment& s = segments[k];
            switch (s.kind) {
            case SegmentKind::Comma:
            case SegmentKind::Other:
                break;
            case SegmentKind::Conjunction:
                if (!pendingLeading.empty() && pendingArguments.empty() &&
                    std::none_of(pendingTopics.begin(), pendingTopics.end(),
                                 [this](const Segment* t) { return t->order > lastLeadingOrder; })) {
                    // 〜病気だ、または…: the word joins the clause before to the next one, when no
                    // topic stands between them (彼は医者だ、または…; not …が、家族歴はまた…).
                    pendingBetween.push_back(s.word);
                    break;
                }
                pendingConjunctions.push_back(s.word);
                break;
            case SegmentKind::Interjection:
                if (s.word.form(0) == "thank you" && !pendingLeading.empty() && pendingLeading.back().first == Link::And) {
                    // 来てくださってありがとう: thank you for coming
                    auto thanks = std::make_shared<Clause>();
                    thanks->predicate.kind = Predicate::Kind::Verb;
                    thanks->predicate.word = s.word;
                    thanks->predicate.word.literal = "thank you";
                    thanks->predicate.word.sense.reset();
                    auto lead = pendingLeading.back().second;
                    // Taken out before hangLeading runs; otherwise the same clause would also be
                    // hung on with "and". The clauses still waiting are attached first, and this
                    // one last with "for".
                    pendingLeading.pop_back();
                    hangLeading(*thanks);
                    thanks->leading.emplace_back(Link::For, lead);
                    piece(thanks, s.order);
                    break;
                }
                pendingInterjections.push_back(s.word);
                break;
            case SegmentKind::Adverb:
                pendingAdverbs.push_back(s.word);
                if (s.onlyWithNegative) pendingOnly = true;
                break;
            case SegmentKind::Determiner:
                if (!pendingAdverbs.empty() && s.word.wordClass() == WordClass::Adjective &&
                    isOneOf(pendingAdverbs.back().form(0), {"very", "most", "more", "extremely", "too", "so", "quite", "really"})) {
                    // 最も一般的な: the most common
                    const std::string degree = pendingAdverbs.back().form(0);
                    // The degree word is taken off the adverb list, since it now belongs to the
                    // adjective. Left there, it would also be given to the next predicate.
                    pendingAdverbs.pop_back();
                    s.word.literal = degree + " " + s.word.form(0);
                    s.word.sense.reset();
                }
                pendingModifiers.push_back(&s);
                break;
            case SegmentKind::Phrase: {
                if (s.phrase->clause) {
                    // A clause made a noun takes its arguments now.
                    takeArguments(*s.phrase->clause, false);
                    hangLeading(*s.phrase->clause);
                }
                // An adjective said as a noun with の (慢性の, 主要な) lets what stands before it
                // reach the noun after it: 気道に影響する慢性の状態, a chronic condition that affects
                // the airways.
                if (!(s.owner && s.ownerPreposition == "of" && s.phrase->nouns.size() == 1 && s.phrase->owners.empty() &&
                      s.phrase->nouns.front().wordClass() == WordClass::Adjective))
                    attachModifiers(*s.phrase);
                if (s.owner) {
                    // The owner has taken its own modifiers by now and waits for its noun. This is
                    // how the owners nest: in 私の母の本, 母 takes 私 and then 本 takes 母.
                    pendingModifiers.push_back(&s);
                } else if (s.hasRole && isTopicLike(s)) {
                    pendingTopics.push_back(&s);
                } else if (s.hasRole) {
                    pendingArguments.push_back(&s);
                } else if (k > 0 && numberAlone(*s.phrase) && !pendingArguments.empty() &&
                           pendingArguments.back() == &segments[k - 1] &&
                           (segments[k - 1].role == Role::Subject || segments[k - 1].role == Role::Object) &&
                           segments[k - 1].phrase->quantity.empty()) {
                    // 窓が二つある: two windows
                    Phrase& counted = *segments[k - 1].phrase;
                    // The count goes to the phrase with が or を just before it. This segment is put
                    // in no list, so the number is not repeated as an adverb or fragment.
                    counted.quantity = s.phrase->nouns.front().form(0);
                    counted.plural = !numberIsOne(counted.quantity);
                } else {
                    // A phrase without a particle: a fragment, or a time word before a predicate
                    if (((s.phrase->time && s.phrase->nouns.size() <= 1) || (s.phrase->counter && s.phrase->nouns.empty())) &&
                        !s.phrase->clause) {
                        s.hasRole = true;
                        s.role = Role::Preposition;
                        // No preposition at all: a time word or a bare count such as 毎朝 or 三回 is
                        // said as it stands.
                        s.preposition = "";
                        pendingArguments.push_back(&s);
                    } else {
                        fragment(s.phrase, &s);
                    }
                }
                break;
            }
            case SegmentKind::Clause: {
                auto clause = s.clause;
                if (clause->predicate.kind == Predicate::Kind::Copula && clause->predicate.complement) {
                    auto& complement = *clause->predicate.complement;
                    if (complement.clause) {
                        // 〜ことです: the clause made a noun takes what waits, the copula the topic.
                        takeArguments(*complement.clause, false);
                        hangLeading(*complement.clause);
                    }
                    // A complement is a noun, so the modifiers that wait belong to it. In
                    // 彼は有名な医者です, 有名な goes to 医者 before the clause takes its arguments.
                    attachModifiers(complement);
                }
                const bool relative = clause->link == Link::Relative;
                if (relative && clause->predicate.kind == Predicate::Kind::Adjective) {
                    // 背の高い人: an adjective before a noun takes its subject; に and を wait for the
                    // predicate (君に良い知らせがある).
                    std::vector<Segment*> kept;
                    std::vector<Segment*> mine;
                    for (Segment* a : pendingArguments) (a->role == Role::Subject ? mine : kept).push_back(a);
                    // takeArguments empties the list it is given, so the phrases that are not
                    // subjects are held aside and put back for the real predicate afterwards.
                    pendingArguments = mine;
                    std::vector<Word> adverbs = pendingAdverbs;
                    takeArguments(*clause, false);
                    pendingArguments = kept;
                } else {
                    takeArguments(*clause, false);
                }
                if (relative && !pendingLeading.empty() && lastLeadingOrder + 1 == s.order &&
                    leadsIntoRelative(pendingLeading.back().first) &&
                    !impl.commaBefore(clause->start)) {
                    // A clause of time or sequence right before a relative clause, with no comma,
                    // leads into it (妊娠する前に健康だった女性: women who were healthy before
                    // pregnancy); "because" and "if" stay the main clause's.
                    clause->leading.push_back(pendingLeading.back());
                    pendingLeading.pop_back();
                }
                if (!relative) {
                    // A clause that leads on takes only the clauses joined to it by "and"; an
                    // "if", "because" or "but" before it is the main clause's
                    // (…ので、…場合は、…ください).
                    hangLeading(*clause, clause->link != Link::Final);
                    clause->conjunctions = std::move(pendingConjunctions);
                    // A moved-from vector is valid, but its contents are not guaranteed, so it is
                    // cleared before it is used again.
                    pendingConjunctions.clear();
                    if (!clause->leading.empty()) {
                        clause->between = std::move(pendingBetween);
                        pendingBetween.clear();
                    }
                    clause->interjections = std::move(pendingInterjections);
                    pendingInterjections.clear();
                }
                if (relative) {
                    // Modifiers waiting in front of a relative clause belong to the noun after it
                    // (私の昨日買った本): they stay, the clause joins them.
                    pendingModifiers.push_back(&s);
                } else if (clause->link == Link::Final) {
                    // The topics have waited for this clause. They are added after its other
                    // arguments, and takeTopicsInto sorts them back into sentence order.
                    takeTopicsInto(*clause);
                    piece(clause, s.order);
                } else if (clause->link == Link::Quote) {
                    // A quotation waits for its verb of saying or thinking, which takes it through
                    // hangLeading. Its place is not noted as that of a leading clause.
                    pendingLeading.emplace_back(Link::Quote, clause);
                } else {
                    // 症状は似ているが、…: the topic before a "but" is that clause's.
                    if ((clause->link == Link::But || clause->link == Link::Although) && !pendingTopics.empty() &&
                        !hasSubject(*clause))
                        takeTopicsInto(*clause);
                    pendingLeading.emplace_back(clause->link, clause);
                    lastLeadingOrder = s.order;
                }
                break;
            }
            }
        }
        // What no predicate took.
        if (!pendingLeading.empty()) {
            // The sentence ends inside a leading clause (〜ので。): it stands as the main one.
            auto lastLeading = pendingLeading.back().second;
            // Removed first, or hangLeading would hang the clause on itself, and the shared
            // pointers would form a loop.
            pendingLeading.pop_back();
            hangLeading(*lastLeading);
            takeTopicsInto(*lastLeading);
            piece(lastLeading, segments.size());
        }
        // Phrases that found no predicate become pieces of their own, so a title or a broken
        // sentence still yields its words.
        for (Segment* t : pendingTopics) fragment(t->phrase, t);
        for (Segment* a : pendingArguments) fragment(a->phrase, a);
        for (Segment* mod : pendingModifiers) {
            if (mod->kind == SegmentKind::Phrase) fragment(mod->phrase, mod);
            if (mod->kind == SegmentKind::Clause) piece(mod->clause, mod->order);
            if (mod->kind == SegmentKind::Determiner) word(mod->word, mod->order);
        }
        // Adverbs left over go to the end, conjunctions and interjections to the front. The sort
        // below is stable, so words with the same number keep their order.
        for (const Word& w : pendingAdverbs) word(w, segments.size());
        for (const Word& w : pendingConjunctions) word(w, 0);
        for (const Word& w : pendingInterjections) word(w, 0);
        std::stable_sort(reading.pieces.begin(), reading.pieces.end(),
                         [](const Piece& x, const Piece& y) { return x.order < y.order; });
        // Hands the result over and leaves the member empty; build is meant to run once for each
        // Builder.
        return std::move(reading);
    }

    void piece(std::shared_ptr<Clause> clause, std::size_t order) {
        Piece p;
        p.clause = std::move(clause);
        p.order = order;
        reading.pieces.push_back(std::move(p));
    }

    void word(const Word& w, std::size_t order) {
        Piece p;
        p.word = w;
        p.order = order;
        reading.pieces.push_back(std::move(p));
    }

    void fragment(std::shared_ptr<Phrase> phrase, Segment* s) {
        // A preposition that found no verb is kept as an "@" mark at the head of the focus list,
        // so that "before" or "about" is not lost with the role.
        if (s && s->hasRole && s->role == Role::Preposition && !s->preposition.empty())
            phrase->focus.insert(phrase->focus.begin(), "@" + s->preposition);
        Piece p;
        p.phrase = std::move(phrase);
        p.order = s ? s->order : segments.size();
        reading.pieces.push_back(std::move(p));
    }

    void hangLeading(Clause& clause, bool andOnly = false) {
        if (!andOnly) {
            for (auto& l : pendingLeading) clause.leading.push_back(l);
            pendingLeading.clear();
            return;
        }
        // Clauses that say how or to what end (とおりに, ために, ずに, ながら) belong to the next
        // clause too.
        // 妊娠する前にそれがなかった場合: a clause of time before another leads into that one too.
        const auto near = [](Link l) {
            // The links that tie a clause to the one right after it. "If", "because", "although",
            // "but" and "when" are missing on purpose: those clauses wait for the main clause.
            return l == Link::And || l == Link::Quote || l == Link::As || l == Link::InOrderTo || l == Link::Without ||
                   l == Link::While || l == Link::SoThat || l == Link::Before || l == Link::After || l == Link::Until;
        };
        std::vector<std::pair<Link, std::shared_ptr<Clause>>> kept;
        // Counts back from the end and stops at the first link of the other kind. With [because,
        // before] waiting, k ends at 1: the "before" clause goes to this clause and the "because"
        // stays for the main one.
        std::size_t k = pendingLeading.size();
        while (k > 0 && near(pendingLeading[k - 1].first)) --k;
        for (std::size_t j = 0; j < pendingLeading.size(); ++j)
            (j >= k ? clause.leading : kept).push_back(pendingLeading[j]);
        pendingLeading = std::move(kept);
    }

    void takeTopicsInto(Clause& clause) {
        if (pendingTopics.empty()) return;
        // A thinker's は belongs to 思う; another's to the clause quoted (彼は来ると思う).
        Clause* quoted = nullptr;
        // Only a quotation without a subject is considered, as one that has its own が needs no
        // topic from outside.
        if (isThinking(clause))
            for (auto& [link, lead] : clause.leading)
                if (link == Link::Quote && !hasSubject(*lead)) quoted = lead.get();
        bool mainHasOne = false;
        // Two topics before a main clause with others leading into it (AはX、BはY): the first is
        // the first clause's, the last the main clause's.
        std::vector<Segment*> topics;
        // Time words such as 今日は are left out: they set the scene and are not one of two subjects
        // that are being compared.
        for (Segment* t : pendingTopics)
            if (t->role == Role::Topic && !t->phrase->time) topics.push_back(t);
        if (!quoted && topics.size() >= 2 && !clause.leading.empty()) {
            Clause* first = &clause;
            // Follows the first leading clause of each clause down to the one that stands earliest
            // in the sentence. A quotation ends the walk, as its topic is handled by the other
            // rule.
            while (!first->leading.empty() && first->leading.front().first != Link::Quote)
                first = first->leading.front().second.get();
            const bool firstHasTopic = std::any_of(first->arguments.begin(), first->arguments.end(),
                                                   [](const Argument& a) { return a.role == Role::Topic; });
            if (first != &clause && !firstHasTopic) {
                Argument arg;
                arg.role = Role::Topic;
                arg.phrase = topics.front()->phrase;
                arg.order = topics.front()->order;
                first->arguments.insert(first->arguments.begin(), arg);
                // Removed from the waiting list, or the loop below would give the same topic to
                // the main clause as well.
                pendingTopics.erase(std::find(pendingTopics.begin(), pendingTopics.end(), topics.front()));
            }
        }
        for (Segment* t : pendingTopics) {
            Argument arg;
            arg.role = t->role;
            arg.preposition = t->preposition;
            arg.phrase = t->phrase;
            arg.order = t->order;
            const bool firstPerson = t->phrase->isPronoun() && t->phrase->nouns.back().form(0) == "I";
            // The thinker (私は) keeps 思う; another's は, or a second one, is the quoted clause's
            // (彼は来ると思う, 私は歩くのは無理だと思った).
            Clause* target = (quoted && (!firstPerson || mainHasOne)) ? quoted : &clause;
            if (target == &clause) mainHasOne = true;
            target->arguments.push_back(arg);
            std::stable_sort(target->arguments.begin(), target->arguments.end(),
                             [](const Argument& x, const Argument& y) { return x.order < y.order; });
        }
        pendingTopics.clear();
    }

    static bool hasSubject(const Clause& c) {
        for (const Argument& a : c.arguments)
            if (a.role == Role::Subject || a.role == Role::Topic) return true;
        return false;
    }

    static bool isThinking(const Clause& c) {
        // Goes by the Japanese dictionary form, not by the English, so the choice does not change
        // with the translation the lexicon gives.
        const std::string& j = c.predicate.word.japanese;
        return isOneOf(j, {"思う", "考える", "信じる", "感じる", "存じる"});
    }
};

}  // namespace

JapaneseReader::JapaneseReader(QKMecabEngine& mecab, LookUp lookUp, UserSpans userSpans, bool medical)
    : mecab_(mecab), lookUp_(std::move(lookUp)), userSpans_(std::move(userSpans)), medical_(medical) {}

std::vector<Morpheme> JapaneseReader::morphemes(const std::string& sentence) const {
    std::vector<Morpheme> out;
    const auto nodes = mecab_.parseToNodeWithString(sentence);
    // If MeCab gives no result the list is empty, and `read` then returns a Reading without
    // pieces.
    if (!nodes) return out;
    std::size_t at = 0;
    for (const QKMecabNode& node : *nodes) {
        const std::string& surface = node.surface();
        if (surface.empty()) continue;
        // MeCab's nodes are placed by searching for their text from the end of the last one.
        // Moving `at` along gives a repeated word its own place, and white space between words is
        // jumped over.
        const std::size_t found = sentence.find(surface, at);
        if (found == std::string::npos) continue;
        Morpheme x;
        x.surface = surface;
        x.start = found;
        at = found + surface.size();
        const auto field = [&](std::optional<std::string> f) { return f.value_or(""); };
        x.pos = field(node.partOfSpeech());
        x.sub1 = field(node.partOfSpeechSubtype1());
        x.sub2 = field(node.partOfSpeechSubtype2());
        x.sub3 = field(node.partOfSpeechSubtype3());
        x.conjType = field(node.inflection());
        x.conjForm = field(node.useOfType());
        x.base = field(node.originalForm());
        x.reading = field(node.reading());
        // A word MeCab does not know has no base form. Using the surface lets the scan methods
        // compare `base` and look it up without a special case.
        if (x.base.empty() || x.base == "*") x.base = x.surface;
        if (x.pos == "BOS/EOS") continue;
        // White space is no word.
        if (x.pos == "記号" && x.sub1 == "空白") continue;
        if (isOneOf(x.surface, {"(", ")", "（", "）", "[", "]", "「", "」", "『", "』", "【", "】"})) {
            // Set here so that brackets are symbols whatever tag they came with. As nouns they
            // would get into compounds, and readAside expects to find them on their own.
            x.pos = "記号";
            x.sub1 = isOneOf(x.surface, {"(", "（", "[", "「", "『", "【"}) ? "括弧開" : "括弧閉";
        }
        // Latin letters are words (COPD, Ｂ型), whatever MeCab calls them.
        if (x.pos == "記号" && x.sub1 == "アルファベット") {
            // Tagged as a proper noun, the letters can join a compound, and nameOrKeep writes them
            // in ASCII when the lexicon does not know them.
            x.pos = "名詞";
            x.sub1 = "固有名詞";
            x.sub2 = "アルファベット";
        }
        // Digits MeCab does not know are numbers all the same.
        const std::string ascii = narrow(x.surface);
        if (!ascii.empty() && std::all_of(ascii.begin(), ascii.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // Without this tag scanQuantity would not see the digits, and a number would be read
            // as a plain noun.
            x.pos = "名詞";
            x.sub1 = "数";
        }
        out.push_back(std::move(x));
    }
    // The user's headwords, taken whole.
    if (userSpans_) {
        for (const auto& [from, length] : userSpans_(sentence)) {
            // The spans are byte offsets, the same as in the morphemes. One is merged only when it
            // starts where a morpheme starts and ends where one ends.
            const std::size_t to = from + length;
            std::size_t first = out.size(), last = out.size();
            for (std::size_t k = 0; k < out.size(); ++k) {
                if (out[k].start == from) first = k;
                if (out[k].end() == to) last = k;
            }
            if (first == out.size() || last == out.size() || last < first) {
                // The headword cuts a morpheme: it is taken from where it starts all the same.
                continue;
            }
            Morpheme merged = out[first];
            merged.surface = sentence.substr(from, length);
            merged.base = merged.surface;
            merged.pos = "名詞";
            merged.sub1 = "一般";
            // The mark lets the word into any compound and lets する make a verb of it. It is tagged
            // as a common noun so that none of the rules for numbers, pronouns or suffixes touch
            // it.
            merged.user = true;
            // The list gets shorter here, so the places of the next span are searched afresh on
            // each turn and not worked out in advance.
            out.erase(out.begin() + std::ptrdiff_t(first), out.begin() + std::ptrdiff_t(last) + 1);
            out.insert(out.begin() + std::ptrdiff_t(first), merged);
        }
    }
    return out;
}

Reading JapaneseReader::read(const std::string& sentence) {
    // The values must follow the order of Impl's fields: reader, sentence, morphemes, cursor,
    // segments, end mark, question, unread.
    Impl impl{*this, sentence, morphemes(sentence), 0, {}, "", false, {}};
    impl.scan();
    // Builder works on impl.segments by reference and keeps pointers into it, so `impl` has to
    // outlive it and the scan above must be finished.
    Builder builder(impl, impl.segments);
    Reading reading = builder.build();
    reading.question = impl.question;
    for (const Piece& p : reading.pieces)
        if (p.clause && p.clause->predicate.question) reading.question = true;
    // A question turns the mark into "?" if there was one. A sentence without a mark stays
    // without, apart from the case below.
    reading.endMark = reading.question && !impl.endMark.empty() ? "?" : impl.endMark;
    // A question with no mark gets one only when its last piece is a clause; a title that merely
    // sounds like a question keeps its form.
    if (reading.question && impl.endMark.empty() && !reading.pieces.empty() && reading.pieces.back().clause) reading.endMark = "?";
    reading.unread = impl.unread;
    return reading;
}

}  // namespace jetextengine
