/*
 * Checks which dictionary entries BrowseFilter lets a browsing client see, and in what form. The
 * filter tests compile a small dictionary from text or build a temporary one, pass entries to
 * FilterEntryIfNecessary and look at the result: null when nothing may be shown, the same entry
 * when all of it may, else a trimmed copy. Copies live in the filter's own scratch dictionary,
 * which Reset empties, so they are read before that call. The last test checks the table of
 * viewable parts of speech by itself.
 */
#include "engine/lookup/BrowseFilter.h"

#include "LookupFixture.h"

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lookuptest;

namespace {

std::vector<std::string> POSNames(const Entry_EX& entry) {
    std::vector<std::string> names;
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) names.push_back(POS_E_SourceName((*it).GetFinePOS()));
    return names;
}

std::vector<std::string> Translations(const FinePOS_EX& finePOS) {
    std::vector<std::string> texts;
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) texts.push_back(Utf8((*it).GetCookedTranslation()));
    return texts;
}

// The number in base="chart#3" counts the parts of speech of chart from 1 as stored, 5SKIP
// included: #1 is VT01 and #3 is N. Adding or removing a pos of chart therefore changes what
// charts and charted refer to.
const char* const kSystem = R"(dictionary id=1
@ chart
pos VT01
tr {記録}s- jpos=Vsus
pos 5SKIP
tr {図} jpos=N
pos N
tr {図表} jpos=N
tr {海図} jpos=N
@ charts
pos VT01 base="chart#1"
pos N base="chart#3"
@ charted
pos VT01 base="chart#1"
@ secret
pos N hidden
tr {秘密} jpos=N
@ inner
pos 5SKIP
tr {内側} jpos=N
@ ward
pos N
tr {病棟} jpos=N
@ out of date
pos ADJ
tr {古い} jpos=N
pos N
tr {期限切れ} jpos=N
@ check  up
pos ADJ
tr {点検} jpos=N
@ follow up
pos ADJ
tr {追跡} jpos=N
)";

}  // namespace

// A hidden-only entry like the one that gives null under id 1 must come back as itself under ids
// 100 and 997, and must not be null under 10000.
TEST(BrowseFilter, OnlyEntriesOfSystemDictionariesAreFiltered) {
    std::string hiddenOnly = "@ secret\npos N hidden\ntr {秘密} jpos=N\n";
    for (const char* header : {"dictionary id=100\n", "dictionary id=997\n"}) {
        Dictionary_EX technical = Compiled(header + hiddenOnly);
        BrowseFilter filter;
        Entry_EX entry = EntryOf(technical, "secret");
        CanBeNull<Entry_EX> shown = filter.FilterEntryIfNecessary(entry);
        ASSERT_FALSE(shown.IsNull()) << header;
        EXPECT_TRUE(*shown == entry);
    }
    Dictionary_EX user = Dictionary_EX_Temporary();
    user.SetID(10000);
    Entry_EX entry = user.CreateNewEntry("secret");
    entry.CreateNewFinePOS().SetHidden(true);
    BrowseFilter filter;
    EXPECT_FALSE(filter.FilterEntryIfNecessary(entry).IsNull());
}

TEST(BrowseFilter, WhatMayNotBeShownGivesNothing) {
    Dictionary_EX system = Compiled(kSystem);
    BrowseFilter filter;
    EXPECT_TRUE(filter.FilterEntryIfNecessary(EntryOf(system, "secret")).IsNull());  // hidden
    EXPECT_TRUE(filter.FilterEntryIfNecessary(EntryOf(system, "inner")).IsNull());   // not viewable

    // An entry without a single part of speech has nothing to show, so under id 1 it gives null
    // too.
    Dictionary_EX empty = Dictionary_EX_Temporary();
    empty.SetID(1);
    EXPECT_TRUE(filter.FilterEntryIfNecessary(empty.CreateNewEntry("nothing")).IsNull());
}

TEST(BrowseFilter, AFullyShownEntryIsItselfAndATrimmedOneACopyInStoredOrder) {
    Dictionary_EX system = Compiled(kSystem);
    BrowseFilter filter;
    Entry_EX ward = EntryOf(system, "ward");
    CanBeNull<Entry_EX> same = filter.FilterEntryIfNecessary(ward);
    ASSERT_FALSE(same.IsNull());
    EXPECT_TRUE(*same == ward);

    Entry_EX chart = EntryOf(system, "chart");
    CanBeNull<Entry_EX> copy = filter.FilterEntryIfNecessary(chart);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_FALSE(*copy == chart);
    EXPECT_EQ(copy->GetSrcText(), "chart");
    EXPECT_EQ(POSNames(*copy), (std::vector<std::string>{"VT01", "N"}));
    EXPECT_EQ(POSNames(chart), (std::vector<std::string>{"VT01", "5SKIP", "N"}));
    auto finePOSes = copy->GetFinePOSIterator();
    ++finePOSes;
    // With 5SKIP gone N moves from third to second place, so one step from the start reaches it.
    EXPECT_EQ(Translations(*finePOSes), (std::vector<std::string>{"{図表}", "{海図}"}));

    // A copied base form keeps its inflected forms, in their order.
    std::vector<std::string> forms;
    for (auto it = (*copy->GetFinePOSIterator()).GetCFIterator_start(); !it.IsAtEnd(); ++it)
        forms.push_back((*it).GetOwningEntry().GetSrcText());
    // The iteration starts at the base form itself, so chart stands before its inflected forms.
    EXPECT_EQ(forms, (std::vector<std::string>{"chart", "charts", "charted"}));

    // A copy belongs to the scratch dictionary and passes again unchanged.
    CanBeNull<Entry_EX> again = filter.FilterEntryIfNecessary(*copy);
    EXPECT_TRUE(*again == *copy);

    filter.Reset();
    EXPECT_TRUE(filter.ScratchDictionary().GetEntryIterator_start().IsAtEnd());
}

// From three words on an adjective is dropped: "out of date" keeps only its N. CountWords takes
// the blanks plus one, so "check  up" counts 2 + 1 = 3 and loses its lone ADJ, while "follow up"
// counts 2 and passes.
TEST(BrowseFilter, PhrasesOfThreeWordsShowOnlyNounsAndPronouns) {
    Dictionary_EX system = Compiled(kSystem);
    BrowseFilter filter;
    CanBeNull<Entry_EX> phrase = filter.FilterEntryIfNecessary(EntryOf(system, "out of date"));
    ASSERT_FALSE(phrase.IsNull());
    EXPECT_EQ(POSNames(*phrase), std::vector<std::string>{"N"});
    // Two blanks in a row count as two separators.
    EXPECT_TRUE(filter.FilterEntryIfNecessary(EntryOf(system, "check  up")).IsNull());
    EXPECT_FALSE(filter.FilterEntryIfNecessary(EntryOf(system, "follow up")).IsNull());
    EXPECT_EQ(CountWords("a  b"), 3);
    EXPECT_EQ(CountWords(""), 1);
}

TEST(BrowseFilter, TheViewableListIsTheLexicographersList) {
    EXPECT_EQ(kViewablePOSSet.size(), 336u);
    for (const wchar_t* name : {L"N", L"PRN", L"VT01", L"VI01", L"ADJ", L"N'", L"YET", L"NUMBER20_90/1_9"})
        EXPECT_TRUE(kViewablePOSSet.count(name)) << std::wstring(name).size();
    EXPECT_FALSE(kViewablePOSSet.count(L"5SKIP"));
    EXPECT_FALSE(kViewablePOSSet.count(L"n"));
}
