/*
 * Covers the inflection of cooked Japanese translations and the tables behind it.
 * CreateInflectedTranslation changes the stem and adds an ending according to part of speech and
 * form name; the AWSet tests look at single table cells, the later ones at the finished text. The
 * copula tests turn surface spellings into "dear-" forms and back. Those two calls share lastform,
 * which the first one sets and the second one consults, so their order within a test matters.
 */
#include "engine/linguistics/JapaneseInflection.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

POS_J_Target jpos(const char* name) { return FindPOS_J_Target(name); }

// Takes UTF-8 literals, converts them to Shift-JIS for the call and converts the result back, so
// that expectations can be written as plain text.
std::string inflect(const char* cooked, const char* pos, int cls, const char* form) {
    return utf8(CreateInflectedTranslation(sjis(cooked), jpos(pos), cls, form));
}

// Scans the row numbers, then the form names. An index that reaches its count means nothing
// matched, and the checks report that as a failure.
const AWCell& adjectiveCell(JPOSN row, const char* form) {
    const AWSet& set = GetAWSet(kAWSetAdjectives);
    int r = 0, f = 0;
    while (r < set.rowCount && set.rowJPOSN[r] != row) ++r;
    while (f < set.formCount && std::string(set.formNames[f]) != form) ++f;
    EXPECT_LT(r, set.rowCount);
    EXPECT_LT(f, set.formCount);
    return set.cells[r][f];
}

// An empty left side means that the stem gets no replacement letter: " -> kaQta" just adds kaQta,
// while "i -> ta" puts i in place of the stem's last letter and then adds ta.
std::string cellText(const AWCell& cell) { return cell.stemReplacement + " -> " + cell.ending; }

}  // namespace

TEST(AWSets, Shapes) {
    const AWSet& verbs = GetAWSet(kAWSetVerbs);
    EXPECT_EQ(verbs.formCount, 13);
    EXPECT_EQ(verbs.rowCount, 17);
    EXPECT_EQ(verbs.cells[0][3].formFlags, 0);  // Gerund
    EXPECT_EQ(verbs.cells[0][1].formFlags, 1);
    const AWSet& adjectives = GetAWSet(kAWSetAdjectives);
    EXPECT_EQ(adjectives.formCount, 42);
    EXPECT_EQ(adjectives.rowCount, 68);
    EXPECT_EQ(adjectives.rowJPOSN[10], 0);
    EXPECT_EQ(adjectives.rowJPOSN[67], 139);
}

TEST(AWSets, AdjectiveRowsBuiltByTheirRules) {
    struct Case {
        JPOSN row;
        const char* form;
        const char* cell;
    } cases[] = {
        {118, "Attributive", "i -> ta"},   {118, "Present", "i -> teiru"}, {118, "Cohort-P", "k -> imasyou"},
        {157, "Past", "i -> ta"},          {157, "Present", "u -> ru"},    {136, "Past", "Q -> ta"},
        {136, "Perfect", "Q -> teit"},     {150, "Present-P", "k -> imasu"}, {101, "Past", " -> kaQta"},
        {146, "Present-IP", " -> da"},     {148, "Attributive", " -> no"}, {174, "Attributive", " -> "},
        {145, "Gerund", " -> dearuyouni"}, {145, "Present", " -> dearu"},  {115, "Negha", "Q -> tehaina"},
        {158, "Past", " -> ita"},
    };
    for (const Case& c : cases) EXPECT_EQ(cellText(adjectiveCell(c.row, c.form)), c.cell) << c.row << ' ' << c.form;
    // The unnamed row at position 25: ADJTAte for VCk, but six forms as VADJ.
    const AWSet& set = GetAWSet(kAWSetAdjectives);
    EXPECT_EQ(cellText(set.cells[25][0]), "k -> u");             // Attributive
    EXPECT_EQ(cellText(set.cells[25][1]), "i -> teiru");         // Present
}

// Whole flag words are compared, so a surplus bit fails just as a missing one does; 0x801, for
// example, is 0x800 together with 1.
TEST(AWSets, FormFlags) {
    struct Case {
        JPOSN row;
        const char* form;
        std::uint16_t flags;
    } cases[] = {
        {150, "Attributive", 0x4000}, {150, "Present-IP", 0x8001}, {150, "Perfect", 0x801}, {150, "Gerund-Co", 0x401},
        {150, "D-Polite", 0x1001},    {150, "Cont", 1},            {101, "LookGerund", 0x2001}, {101, "D-Past", 1},
        {146, "Attributive", 0},      {146, "Neg-IP", 1},          {118, "Attributive", 0},  {136, "Perfect", 1},
        {120, "Past-IP", 0x8000},     {136, "Past-IP", 0x8000},    {101, "Attributive", 0x4000},
    };
    for (const Case& c : cases) EXPECT_EQ(adjectiveCell(c.row, c.form).formFlags, c.flags) << c.row << ' ' << c.form;
}

TEST(CreateInflectedTranslation, VerbsAndAdjectives) {
    EXPECT_EQ(inflect("{書}k-", "VCk", 3, "Present"), "書く");
    // In {書}k- the k before the hyphen is what the stem replacement exchanges: the past puts i
    // there and adds ta, which gives 書いた.
    EXPECT_EQ(inflect("{書}k-", "VCk", 3, "Past"), "書いた");
    // A null form and an unknown form name both give the same text as Present instead of failing.
    EXPECT_EQ(inflect("{書}k-", "VCk", 3, nullptr), "書く");
    EXPECT_EQ(inflect("{書}k-", "VCk", 3, "NoSuchForm"), "書く");
    // VCik differs from VCk here: the same k- stem gives 行った, not 行いた.
    EXPECT_EQ(inflect("{行}k-", "VCik", 3, "Past"), "行った");
    EXPECT_EQ(inflect("{勉強}su-", "Vsu", 3, "Past"), "勉強した");
    EXPECT_EQ(inflect("{赤}-", "ADJ", 0, "Past"), "赤かった");
    EXPECT_EQ(inflect("{静か}", "NAna", 0, "Present-P"), "静かです");
    // Without a hyphen there is no stem to replace; only the ending is added.
    EXPECT_EQ(inflect("{書}", "VCk", 3, "Past"), "書た");
}

TEST(CreateInflectedTranslation, NeverCutsTheBracedWord) {
    // 来る is cooked {来}-: the stem replacement of Vku would eat the closing brace.
    EXPECT_EQ(inflect("{来}-", "Vku", 3, "Past"), "来た");
    EXPECT_EQ(inflect("{来}-", "Vku", 3, "Present"), "来る");
}

TEST(CreateInflectedTranslation, PartsOfSpeechWithoutARow) {
    // With no row for N the requested form has no effect, and the braces are still removed.
    EXPECT_EQ(inflect("{本}", "N", 2, "Past"), "本");
    EXPECT_EQ(inflect("hoN", "N", 2, nullptr), "ほん");  // no dictionary form: converted as it is
}

TEST(Copula, SurfaceAndInternalForms) {
    std::string text = "desu";
    // 37 is the external number of VCr, the one part of speech for which these tests expect a
    // conversion.
    EXPECT_TRUE(MaybeVCrFromSurface(text, 37));
    EXPECT_EQ(text, "dear-imasu");
    EXPECT_EQ(lastform, 7);
    EXPECT_TRUE(MaybeVCrToSurface(text, 37));
    EXPECT_EQ(text, "desu");

    text = "zyaarimaseNdesita";
    EXPECT_TRUE(MaybeVCrFromSurface(text, 37));
    EXPECT_EQ(text, "dear-imaseNdesita");
    EXPECT_TRUE(MaybeVCrToSurface(text, 37));
    EXPECT_EQ(text, "zyaarimaseNdesita");  // the remembered row, not the first that fits

    text = "dehaarimaseNdesita";
    EXPECT_TRUE(MaybeVCrFromSurface(text, 37));
    EXPECT_EQ(lastform, 1);

    text = "desu";
    // With another part of speech the text stays as it is and lastform is reset to -1, so no row
    // from an earlier conversion lingers.
    EXPECT_FALSE(MaybeVCrFromSurface(text, 36));
    EXPECT_EQ(lastform, -1);
    EXPECT_FALSE(MaybeVCrToSurface(text, 36));
    EXPECT_EQ(text, "desu");
    text = "hon";
    EXPECT_FALSE(MaybeVCrFromSurface(text, 37));
}

TEST(Copula, RemembersOnlyWhatTheTextStillShows) {
    std::string text = "dearimaseNdesita";
    ASSERT_TRUE(MaybeVCrFromSurface(text, 37));  // row 3
    // The remembered row no longer agrees with the text, so the way back has to search the table
    // again and finds dehanai.
    text = "dear-anai";                           // a different form since
    EXPECT_TRUE(MaybeVCrToSurface(text, 37));
    EXPECT_EQ(text, "dehanai");
    text = "denaiyounisitekudasai";
    ASSERT_TRUE(MaybeVCrFromSurface(text, 37));  // row 2, a long internal form
    // The text is now shorter than the internal form of the remembered row, so that row must be
    // rejected and da found by searching.
    text = "dear-u";
    EXPECT_TRUE(MaybeVCrToSurface(text, 37));
    EXPECT_EQ(text, "da");
    // Without a hyphen and an ending this is no internal form, so the call reports false and
    // leaves the text alone.
    text = "dear";
    EXPECT_FALSE(MaybeVCrToSurface(text, 37));
    EXPECT_EQ(text, "dear");
}
