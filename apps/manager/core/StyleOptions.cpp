/*
 * Holds the table of Japanese-to-English options and the checks built on it. Each row lists the
 * words an option may store, and a word's index in its row is its tag. Row methods convert between
 * words and tags, while isImportableStyle and fillJeOptionDefaults walk the whole table to judge
 * or complete a style. A change to a row thus affects conversion, import and defaults together.
 */
#include "apps/manager/core/StyleOptions.h"

namespace manager {

namespace {

constexpr const char* z = nullptr;

// Rows whose words are "0" and "1".
#define BINARY(key, deflt) {key, {"0", "1", z, z, z, z}, 0, deflt}

// After the key and words come the tag for an unknown word and the default word. These two need
// not agree: TRAN_ABBR defaults to "yes", but an unknown word gives tag 1, "no". The size must
// match the number of rows, since std::array accepts fewer and fills up the rest.
constexpr std::array<JeOptionRow, 36> kRows{{
    {"PARS_SAHEN", {"present", "past", z, z, z, z}, 1, "present"},
    BINARY("number", "0"),
    BINARY("maru_num", "0"),
    BINARY("roma_num", "0"),
    BINARY("alphabet", "0"),
    BINARY("katakana", "0"),
    BINARY("kigou", "0"),
    BINARY("KATA1", "1"),
    BINARY("KATA2", "1"),
    BINARY("KATA3", "0"),
    BINARY("CHOUON_CNV", "1"),
    BINARY("NAKATEN", "1"),
    BINARY("EQUAL", "0"),
    BINARY("SPACE", "0"),
    BINARY("TAIL_CHOUON", "1"),
    BINARY("CHOUON_IN_KANA", "0"),
    BINARY("KIGOU_CNV", "1"),
    BINARY("HandleInputEMailPrefixes", "1"),
    {"GENE_LIST", {"imperative", "declarative", "gerund", "toinf", "3sp", z}, 0, "imperative"},
    {"TRAN_NO_SUBJ", {"not_human", "passive", "human", "imperative", "3sp", z}, 2, "human"},
    {"GENE_ARTCL", {"the", "a", "Null", "Default", z, z}, 3, "Default"},
    {"TRAN_ABBR", {"yes", "no", z, z, z, z}, 1, "yes"},
    {"GENE_IMP", {"do", "please", z, z, z, z}, 0, "do"},
    {"IMP_SUBJ", {"must", "should", "asfor", z, z, z}, 1, "should"},
    {"ENGM_COMPN", {"hyphen", "space", z, z, z, z}, 0, "hyphen"},
    {"KATA_ROMAN", {"ON", "OFF", z, z, z, z}, 1, "OFF"},
    {"TRAN_CST", {"make", "Null", z, z, z, z}, 0, "make"},
    {"TRAN_SAHEN", {"verb", "noun", z, z, z, z}, 0, "verb"},
    {"TRAN_RENGO", {"noun", "verb", z, z, z, z}, 0, "noun"},
    {"TRAN_TEIRU_PG", {"progressive", "present", z, z, z, z}, 0, "progressive"},
    {"TRAN_TEIRU_PF", {"perfective", "present", z, z, z, z}, 0, "perfective"},
    {"TRAN_SARETA", {"past", "present", z, z, z, z}, 0, "past"},
    {"GENE_NADONO", {"such_as", "kakko", "example", "e.g.", "that_is", "instance"}, 0, "such_as"},
    {"ENGM_TITLE_CAP", {"all", "head", "top", z, z, z}, 1, "head"},
    {"TRAN_NIHA", {"how", "ing", z, z, z, z}, 0, "how"},
    {"TRAN_SAHEN_TITLE", {"noun", "ing", z, z, z, z}, 0, "noun"},
}};

#undef BINARY

}  // namespace

// Words must fill a row from the front, because counting stops at the first null. GENE_NADONO uses
// all six places, so the size test is what ends its count.
int JeOptionRow::count() const {
    int n = 0;
    while (n < int(values.size()) && values[std::size_t(n)]) ++n;
    return n;
}

QString JeOptionRow::valueForTag(int tag) const {
    if (tag < 0 || tag >= count()) return {};
    return QString::fromLatin1(values[std::size_t(tag)]);
}

// An unknown word gives the row's fallback tag, which looks like a real match; use accepts to tell
// them apart.
int JeOptionRow::tagForValue(const QString& value) const {
    for (int tag = 0; tag < count(); ++tag)
        if (value == QLatin1String(values[std::size_t(tag)])) return tag;
    return other;
}

bool JeOptionRow::accepts(const QString& value) const {
    for (int tag = 0; tag < count(); ++tag)
        if (value == QLatin1String(values[std::size_t(tag)])) return true;
    return false;
}

std::span<const JeOptionRow> jeOptionRows() { return kRows; }

const JeOptionRow* jeOptionRow(const QString& key) {
    for (const JeOptionRow& row : kRows)
        if (key == QLatin1String(row.key)) return &row;
    return nullptr;
}

namespace {

// The integer a stored value reads as: a number truncated, a text's leading decimal digits
// (after blanks and a sign), a boolean as 0 or 1; 0 for anything else.
std::int64_t integerValue(const platform::PlistValue& v) {
    if (v.isNumber()) return v.integer();
    if (v.isBoolean()) return v.boolean() ? 1 : 0;
    if (!v.isString()) return 0;
    const std::string& s = v.string();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t n = 0;
    // The bound is tested before each digit, so the value stays under ten thousand million and
    // cannot overflow. "-12abc" gives -12, and a text without leading digits gives 0.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 1000000000; ++i) n = n * 10 + (s[i] - '0');
    return negative ? -n : n;
}

}  // namespace

// The English-to-Japanese keys need only be present, whereas each table row must hold one of its
// listed words as text: a number 1 does not pass for "1".
bool isImportableStyle(const platform::PlistValue& style) {
    if (!style.isDict()) return false;
    const platform::PlistValue* ej = style.find("EJ");
    const platform::PlistValue* je = style.find("JE");
    if (!ej || !je || !ej->isDict() || !je->isDict()) return false;
    for (const char* key : kEjOptionKeys)
        if (!ej->find(key)) return false;
    const platform::PlistValue* tOpt4 = je->find("TOpt4");
    // A missing TOpt4 counts as mode 0, and so does a text that does not start with a number.
    const std::int64_t mode = tOpt4 ? integerValue(*tOpt4) : 0;
    if (mode != 0 && mode != 1) return false;
    for (const JeOptionRow& row : kRows) {
        const platform::PlistValue* v = je->find(row.key);
        if (!v || !v->isString() || !row.accepts(QString::fromStdString(v->string()))) return false;
    }
    return true;
}

// Adds only missing keys. A present value that its row does not accept stays, so a filled style
// can still fail isImportableStyle. The result tells whether anything changed.
bool fillJeOptionDefaults(platform::PlistValue& je) {
    bool added = false;
    for (const JeOptionRow& row : kRows) {
        if (je.find(row.key)) continue;
        je[row.key] = platform::PlistValue(row.defaultValue);
        added = true;
    }
    return added;
}

}  // namespace manager
