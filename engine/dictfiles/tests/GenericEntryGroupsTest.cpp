// Entry groups over an in-memory dictionary: leaders, skipping, erasing and refusals.
#include "engine/dictfiles/GenericEntryGroups.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <gtest/gtest.h>

namespace {

// The count operations are a derived class's business.
class Groups : public GenericUDEntryGroupInterface_EX {
public:
    using GenericUDEntryGroupInterface_EX::GenericUDEntryGroupInterface_EX;
    unsigned long GetCount() override { return 0; }
    Iterator GetIthEntry(unsigned long) override { return GetIterator_end(); }
    unsigned long GetIndexOf(Iterator) override { return 0; }
};

// The text of the entry that heads the group under the iterator. The tests call it only for
// iterators that are not at the end.
std::string Leader(const UDEntryGroupInterface_EX_::Iterator& it) {
    return GenericUDEntryGroupInterface_EX::GetCurrentEntryGroup(it).GetSrcText();
}

class GenericEntryGroups : public ::testing::Test {
protected:
    Dictionary_EX_Temporary dict;
    // Works on the representation held by `dict`, so `dict` must be declared first: it is then
    // built before `groups` and destroyed after it.
    Groups groups{static_cast<DictionaryRep_EX*>(dict.GetRep())};

    void SetUp() override {
        // bake (infinitive), baked (its past), cat (a noun of its own)
        FinePOS_EX bake = dict.CreateNewEntry("bake").CreateNewFinePOS();
        // An entry whose fine POS is its own base form heads a group. Since baked points to bake,
        // it joins that group and heads none.
        bake.SetBaseForm(bake);
        FinePOS_EX baked = dict.CreateNewEntry("baked").CreateNewFinePOS();
        baked.SetBaseForm(bake);
        FinePOS_EX cat = dict.CreateNewEntry("cat").CreateNewFinePOS();
        cat.SetBaseForm(cat);
    }
};

TEST_F(GenericEntryGroups, IteratorsStandOnLeadersOnly) {
    // Three entries make two groups, so the iterator goes from bake straight to cat, past baked,
    // and then to the end.
    auto it = groups.GetIterator_start();
    EXPECT_EQ(Leader(it), "bake");
    ++it;
    EXPECT_EQ(Leader(it), "cat");
    ++it;
    EXPECT_TRUE(it.IsAtEnd());
    // Only the past matches: its group is the next leader in entry order.
    EXPECT_EQ(Leader(groups.LookupPrefix("baked")), "cat");
    // An empty description matches no group, which is answered with the end and not with the first
    // group.
    EXPECT_TRUE(groups.LookupMatching(UDEntryGroupInfo_EX()).IsAtEnd());
}

TEST_F(GenericEntryGroups, EraseRemovesTheWholeGroupAndReturnsANeighbour) {
    // The group of bake takes baked with it, and the iterator returned stands on the leader that
    // follows.
    auto next = groups.Erase(groups.GetIterator_start());
    EXPECT_EQ(Leader(next), "cat");
    EXPECT_TRUE(dict.Lookup("bake").IsAtEnd());
    EXPECT_TRUE(dict.Lookup("baked").IsAtEnd());
    // Now cat is the only group left, so there is no neighbour to return and the answer is the
    // end.
    auto end = groups.Erase(groups.GetIterator_start());
    EXPECT_TRUE(end.IsAtEnd());
    EXPECT_TRUE(dict.Lookup("cat").IsAtEnd());
}

TEST_F(GenericEntryGroups, CreatingMakesAPlaceholderGroup) {
    // The description is empty, so the new group is headed by the placeholder text, which is
    // stored in the dictionary as an ordinary entry.
    auto made = groups.CreateNew(UDEntryGroupInfo_EX(), false);
    EXPECT_EQ(Leader(made), GenericUDEntryGroupInterface_EX::kPlaceholderEntryText);
    EXPECT_FALSE(dict.Lookup(GenericUDEntryGroupInterface_EX::kPlaceholderEntryText).IsAtEnd());
    // It is a group like the others: erasing it leaves the words as they were.
    groups.Erase(made);
    // Counts entries, not groups: bake, baked and cat remain once the placeholder is gone.
    int entries = 0;
    for (auto it = dict.GetEntryIterator_start(); !it.IsAtEnd(); ++it) ++entries;
    EXPECT_EQ(entries, 3);
}

TEST_F(GenericEntryGroups, PostfixStepsAnswerTheOldPositionAndMoveOnlyTheIterator) {
    auto it = groups.GetIterator_start();
    auto old = it++;
    // By now `it` stands on cat, so an `old` that shared its position with `it` would answer cat
    // here.
    EXPECT_EQ(Leader(old), "bake");
    EXPECT_EQ(Leader(it), "cat");
    auto before = it--;
    EXPECT_EQ(Leader(before), "cat");
    EXPECT_EQ(Leader(it), "bake");
    EXPECT_EQ(Leader(old), "bake");
}

// "without doubt" passes although its second word is no preposition, while "infront of" fails
// although its last word is one: a preposition at the end is not enough.
TEST(UDValidPrepPhrase, KnowsItsPrepositions) {
    EXPECT_TRUE(UDValidPrepPhrase("in front of"));
    EXPECT_FALSE(UDValidPrepPhrase("infront of"));
    EXPECT_TRUE(UDValidPrepPhrase("through"));
    EXPECT_TRUE(UDValidPrepPhrase("without doubt"));
    EXPECT_FALSE(UDValidPrepPhrase("zebra"));
    EXPECT_FALSE(UDValidPrepPhrase(""));
}

}  // namespace
