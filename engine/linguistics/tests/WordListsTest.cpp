/*
 * Tests the word lists that answer questions about sentence limits, periods, grammatical words and
 * lower-case words. The lists come in three kinds: look-ups that ask a live dictionary, string
 * tables that are searched directly, and composites that pass the question on to the lists
 * appended to them. Most tests fill a temporary dictionary through addFinePOS, put a list over it
 * and probe it with words in differing case.
 */
#include "engine/linguistics/WordLists.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An entry with one fine POS of the named category.
FinePOS_EX addFinePOS(const Dictionary_EX& dictionary, const std::string& text, const char* pos = "N") {
    FinePOS_EX finePOS = dictionary.CreateNewEntry(text).CreateNewFinePOS();
    finePOS.SetFinePOS(FindPOS_E_Source(pos));
    return finePOS;
}

TEST(InitialCaseStringCompare, IgnoresCaseButPutsALowerCaseInitialFirst) {
    InitialCaseStringCompare before;
    EXPECT_TRUE(before("apple", "Banana"));
    // Where two words differ only in the case of the initial, the lower-case one sorts first, so
    // the order is strict here.
    EXPECT_TRUE(before("mr", "Mr"));
    EXPECT_FALSE(before("Mr", "mr"));
    // An ordering must not hold both ways round for one pair, or sorting and searching with it
    // would break down.
    EXPECT_FALSE(before("mR", "MR") && before("MR", "mR"));
    EXPECT_FALSE(before("Mr", "MR"));  // later letters only: equivalent
    EXPECT_FALSE(before("MR", "Mr"));
}

TEST(WordListEntryTests, PeriodsAndBlanks) {
    Dictionary_EX_Temporary dictionary;
    struct Case {
        const char* text;
        // The two tests part over blanks. In these cases the first wants a period right before the
        // first blank or the end, so "e.g. x" passes and "  e.g." fails; the second lets leading
        // blanks by but accepts none after the word.
        bool canUseUpPeriod, singleWordWithPeriods;
    } cases[] = {
        {"a.m.", true, true},  {"et al.", false, false}, {"e.g. x", true, false},
        {"word", false, false}, {"  e.g.", false, true},  {"e.g. ", true, false},
    };
    for (const Case& c : cases) {
        Entry_EX entry = dictionary.CreateNewEntry(c.text);
        EXPECT_EQ(CanUseUpPeriodEntry(entry), c.canUseUpPeriod) << c.text;
        EXPECT_EQ(SingleWordsWithPeriodsEntry(entry), c.singleWordWithPeriods) << c.text;
    }
}

TEST(WordListLookup, ALowerCaseWordStandsOnlyForEntriesWrittenSo) {
    Dictionary_EX_Temporary lower, capital;
    addFinePOS(lower, "etc.").SetCannotEndSentenceFlag(true);
    addFinePOS(capital, "Etc.").SetCannotEndSentenceFlag(true);
    addFinePOS(capital, "so");  // no flag
    // The lists get the bare rep and, as the count at the end shows, hold no reference to it, so
    // the dictionaries are declared before them and outlive them.
    CannotEndSentInterface_Lookup lowerList(lower.GetRep()), capitalList(capital.GetRep());

    EXPECT_TRUE(lowerList.IsInInitialStringTable("etc."));
    // A capital may come merely from the start of a sentence, so "Etc." may stand for "etc."; the
    // reverse does not hold.
    EXPECT_TRUE(lowerList.IsInInitialStringTable("Etc."));
    EXPECT_FALSE(capitalList.IsInInitialStringTable("etc."));
    EXPECT_TRUE(capitalList.IsInInitialStringTable("Etc."));
    // The word is in the dictionary but lacks the flag: being there is not enough.
    EXPECT_FALSE(capitalList.IsInInitialStringTable("so"));

    std::string longWord(256, 'e');
    addFinePOS(lower, longWord).SetCannotEndSentenceFlag(true);
    // The entry exists and has its flag, yet a word of 256 letters is answered with false.
    EXPECT_FALSE(lowerList.IsInInitialStringTable(longWord.c_str()));
    // The question holds the dictionary only for its own duration.
    EXPECT_EQ(lower.GetRep()->GetCount(), 1);
}

TEST(WordListLookup, EachListHasItsOwnTest) {
    Dictionary_EX_Temporary dictionary;
    addFinePOS(dictionary, "however").SetCannotBeginSentenceFlag(true);
    addFinePOS(dictionary, "and").SetCannotBeginAndEndSentenceFlag(true);
    addFinePOS(dictionary, "a.m.");
    DictionaryRep_<Entry_EX>* rep = dictionary.GetRep();
    EXPECT_TRUE(CannotBeginSentInterface_Lookup(rep).IsInInitialStringTable("however"));
    // The flags are separate: a word barred from beginning a sentence is not thereby barred from
    // ending one.
    EXPECT_FALSE(CannotEndSentInterface_Lookup(rep).IsInInitialStringTable("however"));
    EXPECT_TRUE(CannotBeginAndEndSentInterface_Lookup(rep).IsInInitialStringTable("and"));
    EXPECT_TRUE(CanUseUpPeriodInterface_Lookup(rep).IsInInitialStringTable("a.m."));
    EXPECT_TRUE(SingleWordsWithPeriodsInterface_Lookup(rep).IsInInitialStringTable("A.M."));
}

TEST(WordListStringTable, FindsLowerCaseAndCapitalisedForms) {
    // The results fit a search for the lower-cased word and the form with only its initial in
    // capitals, the latter just for words that start with a capital. So "MR" finds "Mr", "mr" does
    // not, and "mR" cannot even find itself.
    struct Case {
        std::vector<std::string> table;
        const char* word;
        bool found;
    } cases[] = {
        {{"mr"}, "Mr", true},   {{"mr"}, "mr", true},  {{"Mr"}, "Mr", true}, {{"Mr"}, "MR", true},
        {{"Mr"}, "mr", false},  {{"mR"}, "mR", false}, {{}, "mr", false},
        {{"dr", "mr", "prof"}, "Prof", true},          {{"dr", "mr", "prof"}, "ms", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CannotBeginSentInterface_StringTable(c.table).IsInInitialStringTable(c.word), c.found)
            << c.word << " in a table of " << c.table.size();
}

TEST(WordListStringTable, BuiltFromTheEntriesThatPassTheTest) {
    Dictionary_EX_Temporary dictionary;
    for (const char* text : {"Mr.", "dr.", "mr.", "Mr.", "Dr.", "sir"}) addFinePOS(dictionary, text);
    std::unique_ptr<CanUseUpPeriodInterface_StringTable> list(mkCanUseUpPeriodInterface(dictionary));
    // Of six texts "sir" fails the test and the second "Mr." is dropped. The rest follow
    // InitialCaseStringCompare, lower-case initial first, not plain byte order, which would put
    // both capitals ahead.
    EXPECT_EQ(list->GetTable(), (std::vector<std::string>{"dr.", "Dr.", "mr.", "Mr."}));
    EXPECT_TRUE(list->IsInInitialStringTable("Dr."));
    EXPECT_FALSE(list->IsInInitialStringTable("sir"));
}

TEST(WordListComposite, AsksItsListsInOrder) {
    Dictionary_EX_Temporary dictionary;
    addFinePOS(dictionary, "etc.").SetCannotEndSentenceFlag(true);
    CannotEndSentInterface_Lookup lookup(dictionary.GetRep());
    CannotEndSentInterface_StringTable table({"viz."});
    CannotEndSentInterface_Composite composite;
    EXPECT_FALSE(composite.IsInInitialStringTable("etc."));
    composite.Append(&table);
    composite.Append(&lookup);
    // Only the second list knows "etc.", so a miss in the first must lead on to the next.
    EXPECT_TRUE(composite.IsInInitialStringTable("etc."));
    EXPECT_TRUE(composite.IsInInitialStringTable("viz."));
    EXPECT_FALSE(composite.IsInInitialStringTable("ibid."));
}

TEST(GrammaticalFormWords, ArticlesConjunctionsAndPrepositions) {
    Dictionary_EX_Temporary dictionary;
    addFinePOS(dictionary, "of", "PREP");
    // Variants such as ART2 and CONJas count as articles and conjunctions just as the bare names
    // do.
    addFinePOS(dictionary, "the", "ART2");
    addFinePOS(dictionary, "as", "CONJas");
    addFinePOS(dictionary, "cat", "N");
    addFinePOS(dictionary, "big", "ADJ");
    GrammaticalFormWordsInterface_Lookup list(dictionary.GetRep());
    for (const char* word : {"of", "Of", "the", "as"}) EXPECT_TRUE(list.IsWordThere(word)) << word;
    for (const char* word : {"cat", "big", "from"}) EXPECT_FALSE(list.IsWordThere(word)) << word;

    // Intermediate categories are not grammatical forms whatever their name.
    FinePOS_EX intermediate = dictionary.CreateNewEntry("x").CreateNewFinePOS();
    intermediate.SetFinePOS(static_cast<POS_E_Source>(kFirstIntermediateCategory));
    EXPECT_FALSE(GrammaticalFormFinePOS(intermediate));
    FinePOS_EX notPrep = dictionary.CreateNewEntry("y").CreateNewFinePOS();
    // PP shares its first letter with PREP but is no preposition category, so a loose match on the
    // name would show here.
    notPrep.SetFinePOS(FindPOS_E_Source("PP"));
    EXPECT_FALSE(GrammaticalFormFinePOS(notPrep));
}

TEST(GrammaticalFormWords, TheStoredTableIsLowerCasedSortedAndUnique) {
    Dictionary_EX_Temporary dictionary;
    addFinePOS(dictionary, "The", "ART");
    addFinePOS(dictionary, "the", "ART");
    addFinePOS(dictionary, "and", "CONJ");
    addFinePOS(dictionary, "cat", "N");
    ForwardIterator<Entry_EX> start(new BiDir2ForwardIteratorRep_<Entry_EX>(dictionary.GetEntryIterator_start()));
    // "The" and "the" fall together once lower-cased, "cat" is left out as a noun, and "and" sorts
    // first.
    EXPECT_EQ(BuildGramaticalFormsWordsTable(start), (std::vector<std::string>{"and", "the"}));
}

TEST(LowerCaseWords, TheWordIsLowerCasedBeforeTheLookUp) {
    Dictionary_EX_Temporary dictionary;
    addFinePOS(dictionary, "May");
    LowerCaseWordsInterface_Lookup list(dictionary.GetRep());
    // The question becomes "may", and an entry written "May" does not answer it, so even the
    // identical spelling fails until "may" is added.
    EXPECT_FALSE(list.IsWordThere("May"));
    EXPECT_FALSE(list.IsWordThere("may"));
    addFinePOS(dictionary, "may");
    EXPECT_TRUE(list.IsWordThere("May"));
    EXPECT_TRUE(list.IsWordThere("may"));
    EXPECT_FALSE(list.IsWordThere(std::string(256, 'm').c_str()));

    LowerCaseWordsInterface_Composite composite;
    EXPECT_FALSE(composite.IsWordThere("may"));
    composite.Append(&list);
    EXPECT_TRUE(composite.IsWordThere("MAY"));
}

}  // namespace
