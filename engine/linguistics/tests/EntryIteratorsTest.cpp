/*
 * Exercises the forward iterators over dictionary entries: the empty one, the one over a single
 * element, the one that holds its own copy of a container, and the adapter over a bidirectional
 * iterator. Several cases go through the ForwardIterator handle, whose copies must advance
 * independently of each other and of the iterator they were made from. Entries come from a
 * dictionary local to each test, and headwords() lists what lies ahead of a handle without moving
 * it.
 */
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/Iterators.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

#include <list>
#include <stdexcept>
#include <vector>

TEST(EmptyForwardIterator, IsAtItsEndAndStaysThere) {
    EmptyForwardIterator<Entry_EX> empty;
    EXPECT_TRUE(empty.IsAtEnd());
    // Stepping past the end changes nothing and raises nothing, whereas reading there throws.
    ++empty;
    EXPECT_TRUE(empty.IsAtEnd());
    EXPECT_THROW(*empty, std::logic_error);
    EXPECT_TRUE(empty == EmptyForwardIterator<Entry_EX>());
}

TEST(SingleEltForwardIterator, YieldsOneElementAndComparesByPosition) {
    Dictionary_EX_Temporary dictionary;
    SingleEltForwardIterator<Entry_EX> a(dictionary.CreateNewEntry("alpha"));
    SingleEltForwardIterator<Entry_EX> b(dictionary.CreateNewEntry("beta"));
    EXPECT_TRUE(a == b) << "both at the start, whatever their elements";
    EXPECT_EQ((*a).GetSrcText(), "alpha");
    // The copy is taken before the increment, so it must stay on "alpha" while a runs to its end.
    ForwardIterator<Entry_EX> copy(a);
    ++a;
    EXPECT_TRUE(a.IsAtEnd());
    EXPECT_FALSE(copy.IsAtEnd());
    EXPECT_FALSE(a == b);
}

TEST(VectorByValueForwardIterator, CopiesAdvanceIndependently) {
    Dictionary_EX_Temporary dictionary;
    std::list<Entry_EX> entries;
    for (const char* text : {"one", "two", "three", "four", "five"}) entries.push_back(dictionary.CreateNewEntry(text));

    ForwardIterator<Entry_EX> first = VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(entries);
    ++first;
    ++first;
    EXPECT_EQ((*first).GetSrcText(), "three");
    ForwardIterator<Entry_EX> second(first);
    EXPECT_TRUE(first == second);
    ++second;
    EXPECT_EQ((*second).GetSrcText(), "four");
    EXPECT_EQ((*first).GetSrcText(), "three");
    EXPECT_FALSE(first == second);
    EXPECT_EQ(headwords(second), (std::vector<std::string>{"four", "five"}));
    EXPECT_EQ(headwords(first), (std::vector<std::string>{"three", "four", "five"}));

    // Two iterators over separate copies never meet.
    ForwardIterator<Entry_EX> other = VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(entries);
    ForwardIterator<Entry_EX> again = VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(entries);
    EXPECT_FALSE(other == again);
}

TEST(VectorByValueForwardIterator, KeepsItsEntriesAfterTheDictionaryDropsThem) {
    std::vector<Entry_EX> entries;
    // Declared outside the block so that the handle outlives the dictionary; assignment later
    // replaces the empty iterator with one of another kind.
    ForwardIterator<Entry_EX> it = EmptyForwardIterator<Entry_EX>();
    {
        Dictionary_EX_Temporary dictionary;
        entries.push_back(addWord(dictionary, "ache"));
        entries.push_back(addWord(dictionary, "acne"));
        it = VectorByValueForwardIterator<Entry_EX, std::vector<Entry_EX>>(entries);
        // From here the iterator can rely on neither the caller's vector nor the dictionary's own
        // list, so both entries must come from its copy.
        entries.clear();
        dictionary.RemoveEntry(*it);
    }
    ASSERT_FALSE(it.IsAtEnd());
    EXPECT_EQ(headwords(it), (std::vector<std::string>{"ache", "acne"}));
}

TEST(BiDir2ForwardIteratorRep, EndsExactlyWhenTheWrappedIteratorDoes) {
    Dictionary_EX_Temporary dictionary;
    for (const char* text : {"b", "a", "c"}) dictionary.CreateNewEntry(text);
    BidirectionalIterator<Entry_EX> wrapped = dictionary.GetEntryIterator_start();
    ForwardIterator<Entry_EX> forward(new BiDir2ForwardIteratorRep_<Entry_EX>(wrapped));
    ForwardIterator<Entry_EX> copy(forward);
    int steps = 0;
    for (; !forward.IsAtEnd(); ++forward) ++steps;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ((*wrapped).GetSrcText(), "a") << "the wrapped handle did not move";
    // The entries were created as b, a, c but come out sorted by headword.
    EXPECT_EQ(headwords(copy), (std::vector<std::string>{"a", "b", "c"}));
}
