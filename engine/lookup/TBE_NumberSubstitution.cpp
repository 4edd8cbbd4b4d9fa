// A stored example serves a sentence that differs from it only in numbers, clock times, month
// names or weekday names: the stored Japanese is rewritten with the sentence's values.
#include "engine/lookup/TBE_NumberSubstitution.h"

#include "engine/lookup/TBE_File.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/tokens/dbcsval.h"
#include "platform/MacJapanese.h"

#include <cctype>
#include <cstring>

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The literals are converted because the stored texts are searched byte by byte in Shift-JIS.
std::string Sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

const std::string& Hour() { static const std::string s = Sjis("時"); return s; }
const std::string& Minute() { static const std::string s = Sjis("分"); return s; }

// upper is compared with the words of the upper-cased key; the other three are forms that may
// stand in the Japanese text. ascii has single-byte digits, but its 月 is double-byte like that of
// fullWidth.
struct MonthRow {
    std::string upper, mixed, fullWidth, ascii;
};
struct WeekRow {
    std::string upper, mixed, japanese;
};

const std::vector<MonthRow>& ETOJMonths() {
    static const std::vector<MonthRow> rows = [] {
        const char* names[][2] = {
            {"JANUARY", "January"}, {"FEBRUARY", "February"}, {"MARCH", "March"}, {"APRIL", "April"},
            {"MAY", "May"}, {"JUNE", "June"}, {"JULY", "July"}, {"AUGUST", "August"},
            {"SEPTEMBER", "September"}, {"OCTOBER", "October"}, {"NOVEMBER", "November"},
            {"DECEMBER", "December"}, {"JAN.", "Jan."}, {"FEB.", "Feb."}, {"MAR.", "Mar."},
            {"APR.", "Apr."}, {"JUN.", "Jun."}, {"JUL.", "Jul."}, {"AUG.", "Aug."}, {"SEP.", "Sep."},
            {"SEPT.", "Sept."}, {"OCT.", "Oct."}, {"NOV.", "Nov."}, {"DEC.", "Dec."}};
        // month[i] is the number of names[i], so both lists must keep the same length and order.
        // The short forms skip 5, as May has none, and have 9 twice, for SEP. and SEPT.
        const int month[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 6, 7, 8, 9, 9, 10, 11, 12};
        std::vector<MonthRow> out;
        for (std::size_t i = 0; i < std::size(month); ++i) {
            std::string digits = std::to_string(month[i]);
            // JUNE and JUN. both get ６月 and 6月.
            out.push_back({names[i][0], names[i][1], FullWidthDigits(digits) + Sjis("月"), digits + Sjis("月")});
        }
        return out;
    }();
    return rows;
}

const std::vector<WeekRow>& ETOJWeeks() {
    static const std::vector<WeekRow> rows = [] {
        const char* rows[][3] = {{"MONDAY", "Monday", "月曜日"},  {"TUESDAY", "Tuesday", "火曜日"},
                                 {"WEDNESDAY", "Wednesday", "水曜日"}, {"THURSDAY", "Thursday", "木曜日"},
                                 {"FRIDAY", "Friday", "金曜日"},  {"SATURDAY", "Saturday", "土曜日"},
                                 {"SUNDAY", "Sunday", "日曜日"},  {"MON.", "Mon.", "月曜日"},
                                 {"TUES.", "Tues.", "火曜日"},    {"WED.", "Wed.", "水曜日"},
                                 {"THUR.", "Thur.", "木曜日"},    {"FRI.", "Fri.", "金曜日"},
                                 {"SAT.", "Sat.", "土曜日"},      {"SUN.", "Sun.", "日曜日"}};
        std::vector<WeekRow> out;
        for (auto& r : rows) out.push_back({r[0], r[1], Sjis(r[2])});
        return out;
    }();
    return rows;
}

// The Japanese and English names that may stand in a stored translation.
const std::vector<std::string>& EJWeeks() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const char* j : {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"}) out.push_back(Sjis(j));
        for (const char* e : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
                              "Mon.", "Tues.", "Wed.", "Thur.", "Fri.", "Sat.", "Sun."})
            out.push_back(e);
        return out;
    }();
    return texts;
}

// Month names in Japanese are not needed here: they begin with a digit, so
// ReplaceNumbersForJapanese finds them by its digit tests.
const std::vector<std::string>& EMonths() {
    static const std::vector<std::string> texts = {
        "January", "February", "March", "April", "May",  "June", "July", "August",
        "September", "October", "November", "December", "Jan.", "Feb.", "Mar.", "Apr.",
        "Jun.", "Jul.", "Aug.", "Sep.", "Sept.", "Oct.", "Nov.", "Dec."};
    return texts;
}

// strchr also finds the terminator, so a zero byte has to be ruled out separately.
bool IsDigitSeperator(char c) { return std::strchr("$%',-./", c) && c != 0; }
bool IsNumberChar(char c) { return IsAsciiDigit(c) || IsDigitSeperator(c); }
bool IsTimeChar(char c) { return IsAsciiDigit(c) || c == ':'; }

// A table name stands for the whole word: what follows it in the word, if anything, starts
// with no letter ("MAY." is May, "MAYOR" is not).
bool NameStartsWord(std::string_view word, std::string_view name, std::string_view& rest) {
    if (!word.starts_with(name)) return false;
    rest = word.substr(name.size());
    return rest.empty() || !IsAsciiLetter(rest.front());
}

// Number forms: full-width digits and percent sign, the dollar sign dropped, a comma or period
// dropped at the end of the word.
bool NumberForm(std::string_view word, bool fullWidth, std::string& out) {
    // Returns false at the first character that cannot stand in a number, with out partly filled.
    // A lone dollar sign returns true with an empty out, so callers have to test for that.
    out.clear();
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (!IsNumberChar(c)) return false;
        if (c == '$') continue;
        // Only the last character is dropped: $1,250. keeps its inner comma and becomes １,２５０ in
        // full width.
        if ((c == ',' || c == '.') && i + 1 == word.size()) continue;
        if (fullWidth && (IsAsciiDigit(c) || c == '%')) {
            char two[2];
            MakeJapaneseDigit(&c, two);
            out.append(two, 2);
        } else {
            out += c;
        }
    }
    return true;
}

// The colon is always made full-width, the digits only on request. The word may hold nothing but
// digits and colons, which bothTimes checks first, because MakeJapaneseDigit writes nothing for
// other characters.
std::string TimeForm(std::string_view word, bool fullDigits) {
    std::string out;
    for (char c : word) {
        char two[2];
        if (c == ':' || fullDigits) {
            MakeJapaneseDigit(&c, two);
            out.append(two, 2);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Takes only digits, colons and percent signs; for others MakeJapaneseDigit would leave the two
// bytes unset.
std::string FullWidthDigits(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        char two[2];
        MakeJapaneseDigit(&c, two);
        out.append(two, 2);
    }
    return out;
}

// Writes exactly two bytes and no terminator. Full-width zero is 0x82 0x4F in Shift-JIS, so 7
// becomes 0x82 0x56.
void MakeJapaneseDigit(const char* from, char* to) {
    char c = *from;
    if (IsAsciiDigit(c)) {
        to[0] = static_cast<char>(0x82);
        to[1] = static_cast<char>(0x4F + (c - '0'));
    } else if (c == ':') {
        to[0] = static_cast<char>(0x81);
        to[1] = static_cast<char>(0x46);
    } else if (c == '%') {
        to[0] = static_cast<char>(0x81);
        to[1] = static_cast<char>(0x93);
    }
}

// w is the sentence's word and e the stored one. The translation may have its number in either
// width, so both forms are paired with the new full-width one: $25 against $10 gives １０ to ２５ and
// 10 to ２５.
bool bothNumbers(std::string_view w, std::string_view e, Array<tagMatchPair>& pairs) {
    std::string fresh, storedFull, storedPlain;
    // All refusals come before the first Append, so a failed try leaves pairs as it was for the
    // next kind of word.
    if (!NumberForm(w, true, fresh) || fresh.empty() || fresh.size() >= 256) return false;
    if (!NumberForm(e, true, storedFull) || !NumberForm(e, false, storedPlain)) return false;
    if (!storedFull.empty() && storedFull.size() < 256) pairs.Append({storedFull, fresh});
    if (!storedPlain.empty() && storedPlain.size() < 256) pairs.Append({storedPlain, fresh});
    return true;
}

bool bothTimes(std::string_view w, std::string_view e, Array<tagMatchPair>& pairs) {
    for (char c : w)
        if (!IsTimeChar(c)) return false;
    for (char c : e)
        if (!IsTimeChar(c)) return false;
    if (w.empty() || e.empty()) return false;
    std::string fresh = TimeForm(w, true);
    if (fresh.size() >= 256) return false;
    // Each side gets its own suffix: 分 when the word has a colon, 時 when it has none.
    std::string freshSuffixed = fresh + (w.find(':') != std::string_view::npos ? Minute() : Hour());
    const std::string& suffix = e.find(':') != std::string_view::npos ? Minute() : Hour();
    std::string f3 = TimeForm(e, true);
    if (f3.size() + suffix.size() >= 256) return false;
    // The forms with a suffix must come first, because SubstitutionOfJapanese takes the first pair
    // that fits. For 3:30 against 5, ５時 becomes ３：３０分; with the bare ５ in front, the 時 would be
    // left standing.
    pairs.Append({f3 + suffix, freshSuffixed});
    pairs.Append({TimeForm(e, false) + suffix, freshSuffixed});
    pairs.Append({f3, fresh});
    pairs.Append({std::string(e), fresh});
    return true;
}

namespace {

// The first rows of the table that name the key word and the stored word, when both do and
// anything after the names is the same on both sides.
template <typename Row>
bool BothNamed(const std::vector<Row>& table, std::string_view w, std::string_view e, const Row*& key,
               const Row*& stored) {
    std::string_view keyRest, storedRest;
    auto find = [&](std::string_view word, std::string_view& rest) -> const Row* {
        for (auto& row : table)
            if (NameStartsWord(word, row.upper, rest)) return &row;
        return nullptr;
    };
    key = find(w, keyRest);
    stored = find(e, storedRest);
    // On false, either pointer may be null, so callers must test the result before they use the
    // rows.
    return key && stored && keyRest == storedRest;
}

}  // namespace

// MARCH against a stored JUNE gives ６月 to ３月, 6月 to ３月 and June to March, so a month written in
// digits comes out full-width and an English name stays English.
bool bothMonths(std::string_view w, std::string_view e, Array<tagMatchPair>& pairs) {
    const MonthRow *key, *stored;
    if (!BothNamed(ETOJMonths(), w, e, key, stored)) return false;
    pairs.Append({stored->fullWidth, key->fullWidth});
    pairs.Append({stored->ascii, key->fullWidth});
    pairs.Append({stored->mixed, key->mixed});
    return true;
}

bool bothWeeks(std::string_view w, std::string_view e, Array<tagMatchPair>& pairs) {
    const WeekRow *key, *stored;
    if (!BothNamed(ETOJWeeks(), w, e, key, stored)) return false;
    pairs.Append({stored->japanese, key->japanese});
    pairs.Append({stored->mixed, key->mixed});
    return true;
}

// Goes through both texts word by word. english must have single spaces and pairs must be empty on
// entry, since an empty list at the end means that nothing was there to substitute. MEET AT 5 PM
// against MEET AT 3 PM pairs ３ and 3 with ５ and registers the spans 0 to 4, 5 to 7 and 10 to 12.
// On false, pairs may hold what the earlier words added.
bool OnlyNumbersDiffer(const std::string& key, const std::string& english, Array<tagMatchPair>& pairs) {
    std::vector<EXTENT> spans;
    std::size_t p = 0, position = 0;
    bool anyWord = false;
    for (std::size_t start = 0; start < key.size();) {
        std::size_t stop = key.find(' ', start);
        if (stop == std::string::npos) stop = key.size();
        std::string_view w(key.data() + start, stop - start);
        start = stop + 1;
        if (w.empty()) continue;
        anyWord = true;
        if (p >= english.size()) return false;  // a key word is left over
        std::size_t wordEnd = english.find(' ', p);
        if (wordEnd == std::string::npos) wordEnd = english.size();
        std::string_view e(english.data() + p, wordEnd - p);
        bool sameWord = e == w;
        // Tried even when the words are equal, so an unchanged number gets its pairs too. The
        // first kind that fits ends the chain, and plain digits are taken as numbers before times.
        if (bothNumbers(w, e, pairs) || bothTimes(w, e, pairs) || bothMonths(w, e, pairs) ||
            bothWeeks(w, e, pairs)) {
            if (sameWord) spans.push_back({static_cast<unsigned short>(position),
                                           static_cast<unsigned short>(position + w.size())});
        } else if (!sameWord) {
            return false;
        } else {
            spans.push_back({static_cast<unsigned short>(position), static_cast<unsigned short>(position + w.size())});
        }
        // The limit keeps p at the end after the last word, so a smaller p after the loop means
        // that stored words are left over.
        p = std::min(wordEnd + 1, english.size());
        position += w.size() + 1;
    }
    if (!anyWord || p < english.size() || pairs.IsEmpty()) return false;
    // Registered before any Japanese is rewritten; ExactMatchWithPunctuationMarks later shifts
    // these spans back to its key.
    gTBE_Matcher.RegisterExt(spans, 100);
    return true;
}

// Tests only whether a name begins here. A hit replaces nothing yet: SubstitutionOfJapanese copies
// the character when no pair fits.
bool IsWeekDays(const char* at) {
    for (auto& t : EJWeeks())
        if (std::strncmp(at, t.c_str(), t.size()) == 0) return true;
    return false;
}

bool IsMonths(const char* at) {
    for (auto& t : EMonths())
        if (std::strncmp(at, t.c_str(), t.size()) == 0) return true;
    return false;
}

// Counts bytes, not characters: １時 gives 4. A lead byte right before the terminator counts as one,
// so the terminator is not passed.
int GetJStrLen(const char* text) {
    int n = 0;
    while (text[n]) n += IsSJISLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] ? 2 : 1;
    return n;
}

namespace {

int CharWidth(const std::string& s, std::size_t i) {
    return IsSJISLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

}  // namespace

// Returns the bytes consumed from text, not the bytes written, as newForm may be longer or
// shorter. prevStart has to be the start of the character before at; it is not read when at is 0.
int SubstitutionOfJapanese(const std::string& text, std::size_t at, std::size_t prevStart,
                           std::string& out, Array<tagMatchPair>& pairs) {
    bool hasPrev = at > 0;
    bool prevFull = hasPrev && IsDBCSDigit(text.c_str() + prevStart);
    bool prevAscii = hasPrev && IsAsciiDigit(text[prevStart]);
    for (auto& pair : pairs) {
        std::size_t len = static_cast<std::size_t>(GetJStrLen(pair.storedForm.c_str()));
        if (len == 0 || text.compare(at, len, pair.storedForm) != 0 || at + len > text.size()) continue;
        const char* next = text.c_str() + at + len;
        // Keeps a pair from replacing the middle of a longer number: the ５ in １５０ is left alone.
        // The next line does the same for single-byte digits.
        if ((prevFull || prevAscii) && IsDBCSDigit(next)) continue;
        if (prevAscii && IsAsciiDigit(*next)) continue;
        out += pair.newForm;
        return static_cast<int>(len);
    }
    // Without a fitting pair one whole character is copied, so the caller's loop moves on.
    int w = CharWidth(text, at);
    out.append(text, at, static_cast<std::size_t>(w));
    return w;
}

// Goes through the Japanese character by character and offers each place where a digit or an
// English or Japanese name begins to the pairs. Positions count in source, so text already
// replaced is not searched again.
void ReplaceNumbersForJapanese(TBE_Entry& entry, Array<tagMatchPair>& pairs, int politeness) {
    std::string source = entry.JapaneseAt(politeness);
    std::string out;
    std::size_t prev = 0;
    for (std::size_t i = 0; i < source.size();) {
        const char* at = source.c_str() + i;
        int n;
        if (IsDBCSDigit(at) || IsWeekDays(at) || IsMonths(at) || IsAsciiDigit(*at))
            n = SubstitutionOfJapanese(source, i, prev, out, pairs);
        else {
            n = CharWidth(source, i);
            out.append(source, i, static_cast<std::size_t>(n));
        }
        // The character before the next position: the last one consumed.
        std::size_t last = i;
        // After a replacement of several characters, prev has to be the last one consumed, not the
        // first, because the digit tests look at the direct neighbour in source.
        for (std::size_t j = i; j < i + static_cast<std::size_t>(n) && j < source.size(); j += CharWidth(source, j)) last = j;
        prev = last;
        i += static_cast<std::size_t>(n);
    }
    // The result is no longer the stored entry, so its ids are made unknown. The other politeness
    // levels still have the old values and are emptied; the new text has to be set after that, or
    // it would be wiped too.
    entry.SetEntryID(kUnknown_TBE_EntryID);
    entry.SetEntryIDRevIdx(kUnknown_TBE_EntryID);
    entry.SetFormalJapanese("");
    entry.SetPoliteJapanese("");
    entry.SetInformalJapanese("");
    entry.SetJapaneseAt(politeness, out);
}

bool TBE_File::AutomaticNumberSubstitutions(const std::string& key, TBE_Entry& entry, int politeness) {
    return ReplaceNumbersInEntry(key, entry, politeness);
}

// key must already be upper-cased with single spaces; the English is brought to that form here, as
// the words are compared byte by byte. If the words do not fit, entry is left unchanged. If false
// comes from the last line, entry has already been rewritten and must not be used.
bool TBE_File::ReplaceNumbersInEntry(const std::string& key, TBE_Entry& entry, int politeness) {
    std::string english = entry.GetEnglish();
    TBE_Matcher::PrepareKeyForMatching(english, true);
    Array<tagMatchPair> pairs;
    if (!OnlyNumbersDiffer(key, english, pairs)) return false;
    ReplaceNumbersForJapanese(entry, pairs, politeness);
    return entry.HasAnyJapanese();
}
