#include "engine/lookup/Dictionary_EJ_ToPaperFormatter.h"

#include "LookupFixture.h"

#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <gtest/gtest.h>

using namespace lookuptest;
using Formatter = Dictionary_EJ_ToPaperFormatter;

namespace {

const char* const kWords = R"(dictionary id=1
@ book
pos N
tr {本} jpos=N
tr {書物} jpos=N
pos VT01
tr {予約}s- jpos=Vsus
pos VI01
tr {予約}s- jpos=Vsus
@ books
pos N base="book#1"
pos VT01 base="book#2"
pos VI01 base="book#3"
@ booked
pos VT01 base="book#2"
feat P0M
pos VT01 base="book#2"
feat E0M
pos VI01 base="book#3"
@ look after
pos VI01
tr {世話}s- jpos=Vsus
@ nothing
pos N
tr xxNOTRANS jpos=N
@ odd
pos VI16
tr {奇妙} jpos=N
pos VT31
tr {奇妙} jpos=N
pos N hidden
tr {奇数} jpos=N
@ date
pos N idiom=preferredpos
feat - | by_heart | on_time
tr {日付} jpos=N
pos N
feat - | Upper | -
tr {日付} jpos=N
pos ADV idiom=preferredalways
tr {日付} jpos=N
@ note
pos N
tr {メモ} jpos=N
pos N
tr {メモ} jpos=N
tr {注} jpos=N
)";

std::string Render(const Dictionary_EX& dictionary, const std::string& word) {
    return Utf8(Formatter(Formatter::kDefaultLabels).GetFormattedPaperForm(EntryOf(dictionary, word)));
}

Formatter::PAPER_INFL Form(std::uint16_t type, bool isBase, const char* form) { return {type, 0, isBase, form}; }

}  // namespace

TEST(PaperFormatter, AnEntryPrintsAsAPrintedDictionaryDoes) {
    Dictionary_EX words = Compiled(kWords);
    // "booked" is the past and the participle of the transitive verb, two forms spelled alike:
    // both are named, so its headline differs from the intransitive verb's.
    EXPECT_EQ(Render(words, "book"),
              "book (n) [=books]\n    本\n    書物\n"
              "book (v) [=books, booked, booked]\n  (vt)\n    予約する\n"
              "book (v) [=books, booked]\n  (vi)\n    予約する");
    // A phrasal verb shows its headword with the particle; its headline drops the particle.
    EXPECT_EQ(Render(words, "look after"), "look (v)\n  look after\n    世話する");
    // Nothing to translate, internal categories and hidden senses: nothing printed.
    EXPECT_EQ(Render(words, "nothing"), "");
    EXPECT_EQ(Render(words, "odd"), "");
}

TEST(PaperFormatter, UsageWordsPreferenceLabelsAndSharedTranslationBlocks) {
    Dictionary_EX words = Compiled(kWords);
    // Lower-case feature words join the text line, underscores as blanks, and show it; the
    // plain N's text line is the bare headword, not shown, and sorts first; a new text line
    // starts a new block, and the preferred label makes a different translation.
    EXPECT_EQ(Render(words, "date"),
              "date (n)\n    日付\n  date by heart on time\n    日付 (preferred POS)\n"
              "date (adv)\n    日付 (preferred always)");
    // Same headline and text: one block, a translation printed once.
    EXPECT_EQ(Render(words, "note"), "note (n)\n    メモ\n    注");
}

TEST(PaperFormatter, Headlines) {
    Formatter formatter(Formatter::kDefaultLabels);
    EXPECT_EQ(formatter.MakeHeadline({Form(5, false, "took"), Form(5, true, "take"), Form(5, false, "taken")}, 1),
              "take (v) [=took, taken]");
    EXPECT_EQ(formatter.MakeHeadline({Form(4, false, "data"), Form(3, true, "datum")}, 0), "datum (n) data");
    EXPECT_EQ(formatter.MakeHeadline({Form(3, true, "a"), Form(3, false, "b"), Form(5, false, "c"), Form(5, false, "d")}, 0),
              "a (n) [=b]; c, d");
    EXPECT_EQ(formatter.MakeHeadline({Form(3, true, "a"), Form(4, false, "b"), Form(4, false, "c")}, 2), "a (adj) b, c");
    EXPECT_EQ(formatter.MakeHeadline({}, 0), "");
}

TEST(PaperFormatter, ClassesAndInflectionTypes) {
    struct { const char* name; std::uint16_t gross; } classes[] = {
        {"N", 0}, {"ADJ01", 2}, {"ADJUNCT", 5}, {"ADV02", 3}, {"N2", 0}, {"NP", 0}, {"NPPOS1", 5},
        {"PREP3", 4}, {"VT01", 1}, {"VI16", 1}, {"VP", 5}, {"VT", 5}, {"CONJ", 5}};
    for (auto c : classes) EXPECT_EQ(Formatter::ConstitToGrossPOS(c.name), c.gross) << c.name;

    struct { const char* name; const char* features; std::uint16_t type; std::int32_t sub; } types[] = {
        {"N", "P", 4, 0},      {"N", "", 3, 0},        {"VT01", "P", 5, 0},  {"VT01", "S", 7, 0},
        {"VT01", "--G", 8, 0}, {"VT01", "-2-D", 6, 2}, {"VT01", "-2", 6, 1}, {"VT01", "---D", 6, 3},
        {"VT01", "", 5, 0},    {"ADJ", "P", 1, 0},     {"ADV", "", 2, 0},    {"PREP", "", 0, 0}, {"CONJ", "", 0, 0}};
    for (auto t : types) {
        std::int32_t sub = -1;
        EXPECT_EQ(Formatter::GetInflectType(t.name, t.features, &sub), t.type) << t.name << " " << t.features;
        EXPECT_EQ(sub, t.sub) << t.name << " " << t.features;
    }
    EXPECT_EQ(Formatter::cvt(1), Formatter::kLabelNoun);
    EXPECT_EQ(Formatter::cvt(4), Formatter::kLabelAdj);
    EXPECT_EQ(Formatter::cvt(19), Formatter::kLabelAdv);
    EXPECT_EQ(Formatter::cvt(22), Formatter::kLabelPP);
    EXPECT_EQ(Formatter::cvt(23), Formatter::kLabelSpecial);
    EXPECT_EQ(Formatter::cvt(0), Formatter::kLabelAdv);
    EXPECT_TRUE(Formatter::IsParticle("After"));
    EXPECT_FALSE(Formatter::IsParticle("afterwards"));
}

TEST(PaperFormatter, EntriesOfAnIterationEachEndWithALineFeed) {
    Dictionary_EX words = Compiled(kWords);
    Formatter formatter(Formatter::kDefaultLabels);
    std::string all = Utf8(formatter.GetFormattedPaperForm(ForwardIterator<Entry_EX>(
        new BiDir2ForwardIteratorRep_<Entry_EX>(words.GetEntryIterator_start()))));
    EXPECT_NE(all.find("\nlook (v)\n  look after\n    世話する\n"), std::string::npos);
    EXPECT_EQ(all.back(), '\n');
    EXPECT_EQ(all.find("\n\n"), std::string::npos);  // entries that print nothing add nothing
}
