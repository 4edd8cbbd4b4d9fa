/*
 * Exercises the in-memory dictionary as a container: creating, finding, walking and removing
 * entries. Entries are kept in the order of a case-insensitive key comparison, and those that
 * compare equal stay in the order they were created; exact look-up, prefix look-up and iteration
 * all show that one order. Removal and iteration from an entry go by the identity of the entry,
 * not by its text. One test compares look-up with a plain scan over generated words, and another
 * repeats look-ups in a dictionary of 100000 entries.
 */
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

}  // namespace

TEST(TemporaryDictionary, StartsEmptyAndModifiable) {
    Dictionary_EX_Temporary dictionary;
    EXPECT_EQ(dictionary.GetID(), 30001);
    // Checking the constant beside the literal number makes a change to either the starting ID or
    // the constant fail here.
    EXPECT_EQ(dictionary.GetID(), kMinDynamicDictionaryID);
    EXPECT_FALSE(dictionary.GetDomainIDSet().Any());
    EXPECT_TRUE(dictionary.IsModifyable());
    EXPECT_TRUE(dictionary.GetEntryIterator_start() == dictionary.GetEntryIterator_end());

    DomainIDSet domains;
    domains.Set(32);
    dictionary.SetDomainIDSet(domains);
    dictionary.SetID(30002);
    EXPECT_EQ(dictionary.GetDomainIDSet(), domains);
    EXPECT_EQ(dictionary.GetID(), 30002);
}

TEST(TemporaryDictionary, LooksUpCaseVariantsInCreationOrder) {
    Dictionary_EX_Temporary dictionary;
    // The case variants are mixed with other words on purpose: the four that equal apple must come
    // back in creation order although apricot and Apples were created between them.
    Entry_EX apple = dictionary.CreateNewEntry("Apple");
    dictionary.CreateNewEntry("apricot");
    dictionary.CreateNewEntry("apple");
    dictionary.CreateNewEntry("Apples");
    dictionary.CreateNewEntry("APPLE");
    dictionary.CreateNewEntry("apple");  // the same headword again stays beside the first

    for (const char* key : {"APPLE", "apple", "Apple", "aPpLe"}) {
        EXPECT_EQ(headwords(dictionary.Lookup(key)), (Texts{"Apple", "apple", "APPLE", "apple"})) << key;
    }
    EXPECT_EQ(headwords(dictionary.Lookup("apples")), Texts{"Apples"});
    EXPECT_TRUE(dictionary.Lookup("appl").IsAtEnd());
    EXPECT_TRUE(dictionary.Lookup("").IsAtEnd());

    // One match comes as a single element, several as a list.
    ForwardIterator<Entry_EX> single = dictionary.Lookup("apricot");
    EXPECT_NE(dynamic_cast<const SingleEltForwardIteratorRep_<Entry_EX>*>(single.GetRep()), nullptr);
    // Dereferencing the result gives the first match, which is the oldest equal entry and not the
    // one spelled like the key.
    EXPECT_TRUE((*dictionary.Lookup("APPLE")) == apple);

    // Equal headwords keep their creation order, while different ones follow the key order, where
    // a word comes before its longer forms: apple before Apples.
    EXPECT_EQ(allHeadwords(dictionary), (Texts{"Apple", "apple", "APPLE", "apple", "Apples", "apricot"}));
}

TEST(TemporaryDictionary, TellsTheCallerOfEveryLookUp) {
    Dictionary_EX_Temporary dictionary;
    dictionary.CreateNewEntry("fever");
    CountingCallback callback;
    ForwardIterator<Entry_EX> none = dictionary.Lookup("chill", &callback);
    EXPECT_TRUE(none.IsAtEnd());
    // Stepping an iterator that is already at its end must leave it there and must not report a
    // second look-up, so the count below is still 1.
    ++none;
    EXPECT_TRUE(none.IsAtEnd());
    EXPECT_EQ(callback.fCalls, 1);
    EXPECT_FALSE(dictionary.Lookup("fever", &callback).IsAtEnd());
    // A hit counts the same as a miss: the callback is told of the look-up, not of its result.
    EXPECT_EQ(callback.fCalls, 2);
}

TEST(TemporaryDictionary, KeysAreCutAt255BytesByTheHandleAnd1023ByTheDictionary) {
    Dictionary_EX_Temporary dictionary;
    const std::string longest(255, 'a');
    dictionary.CreateNewEntry(longest);
    // This headword of 256 bytes is stored, yet a look-up through the handle with the same 256
    // bytes finds neither it nor the entry of 255 bytes.
    dictionary.CreateNewEntry(longest + "a");
    const std::string huge(1023, 'b');
    dictionary.CreateNewEntry(huge);

    EXPECT_EQ(headwords(dictionary.Lookup(longest)).size(), 1u);
    EXPECT_EQ(headwords(dictionary.Lookup((longest + "a").c_str())).size(), 0u) << "256 bytes find nothing";
    EXPECT_TRUE(dictionary.LookupPrefix(longest + "a").IsAtEnd());

    // Below the handle, a key is cut to its first 1023 bytes.
    const std::string longer = huge + "bbbb";
    // Going through GetRep() passes by the 255-byte limit of the handle. The key of 1027 bytes
    // loses its last four and so equals the stored headword.
    EXPECT_EQ(headwords(dictionary.GetRep()->Lookup(longer.data(), longer.size(), nullptr)), Texts{huge});
    // A key ends at its first zero byte.
    const std::string withZero("fe\0ver", 6);
    dictionary.CreateNewEntry("fe");
    EXPECT_EQ(headwords(dictionary.GetRep()->Lookup(withZero.data(), withZero.size(), nullptr)), Texts{"fe"});
}

TEST(TemporaryDictionary, ComparesTheSecondByteOfADoubleByteCharacterExactly) {
    Dictionary_EX_Temporary dictionary;
    // The katakana A (0x83 0x41) and DI (0x83 0x61) differ in their second bytes as a capital
    // and a small letter would; they must stay apart.
    const std::string a = "\x83\x41", small = "\x83\x61";
    // The two are created in reverse so that the walk below proves they are sorted by their second
    // byte, 0x41 before 0x61, and not left in creation order.
    dictionary.CreateNewEntry(small);
    dictionary.CreateNewEntry(a);
    dictionary.CreateNewEntry("A");
    dictionary.CreateNewEntry("a");
    EXPECT_EQ(headwords(dictionary.Lookup(a)), Texts{a});
    EXPECT_EQ(headwords(dictionary.Lookup(small)), Texts{small});
    EXPECT_EQ(headwords(dictionary.Lookup("a")), (Texts{"A", "a"}));
    EXPECT_EQ(allHeadwords(dictionary), (Texts{"A", "a", a, small}));
    EXPECT_EQ(utf8(headwords(dictionary.Lookup(sjis("ア")))[0]), "ア");
}

TEST(TemporaryDictionary, FindsExactlyTheHeadwordsThatCompareEqualToTheKey) {
    // Short words over a few letters of both cases and the bytes of double-byte characters
    // whose second byte looks like a letter, so that many of them meet under the key order.
    const std::string alphabet[] = {"a", "A", "b", "B", "\x83\x41", "\x83\x61", "\x82\x60", "\x82\x81", "\x83"};
    // The fixed seed gives the same words and removals on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // The upper half of the state is used because the low bits of such a generator repeat after
    // short periods.
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    auto word = [&] {
        std::string w;
        // One to three pieces are joined. The lone 0x83 can pair with the piece after it: followed
        // by "a" it gives 0x83 0x61, the same bytes as another piece of the alphabet.
        for (unsigned n = 1 + next() % 3; n > 0; --n) w += alphabet[next() % std::size(alphabet)];
        return w;
    };
    Dictionary_EX_Temporary dictionary;
    std::vector<Entry_EX> created;
    for (int i = 0; i < 400; ++i) created.push_back(dictionary.CreateNewEntry(word()));
    // The same entry may be drawn twice; the second removal does nothing, so at least 300 entries
    // remain.
    for (int i = 0; i < 100; ++i) dictionary.RemoveEntry(created[next() % created.size()]);

    // The walk is taken after the removals and serves as the reference. Filtering it with the
    // comparison function gives the expected matches in dictionary order, so the look-up is
    // checked for order as well as content.
    std::vector<Entry_EX> inOrder;
    for (auto it = dictionary.GetEntryIterator_start(); !it.IsAtEnd(); ++it) inOrder.push_back(*it);
    for (int i = 0; i < 300; ++i) {
        std::string key = word();
        std::vector<Entry_EX> expected;
        for (const Entry_EX& entry : inOrder) {
            if (StringCompare_E_Source(key.c_str(), entry.PeekSrcText()) == 0) expected.push_back(entry);
        }
        EXPECT_EQ(collect(dictionary.Lookup(key)), expected) << key;
    }
}

TEST(TemporaryDictionary, PrefixLookUpWalksInDictionaryOrder) {
    Dictionary_EX_Temporary dictionary;
    for (const char* text : {"cardiac", "Cardiology", "car", "arm", "CARDIAC arrest"}) dictionary.CreateNewEntry(text);
    // An empty prefix matches every entry, unlike an empty key in Lookup, which finds nothing.
    EXPECT_EQ(headwords(dictionary.LookupPrefix("")),
              (Texts{"arm", "car", "cardiac", "CARDIAC arrest", "Cardiology"}));
    EXPECT_EQ(headwords(dictionary.LookupPrefix("CARD")), (Texts{"cardiac", "CARDIAC arrest", "Cardiology"}));
    EXPECT_TRUE(dictionary.LookupPrefix("cart").IsAtEnd());
    // In key order cardiacs falls between "CARDIAC arrest" and "Cardiology". The next headword
    // does not begin with it, so reaching a position in the order is not enough for a match.
    EXPECT_TRUE(dictionary.LookupPrefix("cardiacs").IsAtEnd());
}

TEST(TemporaryDictionary, IteratesBothWaysAndStartsFromAnEntry) {
    Dictionary_EX_Temporary dictionary;
    Dictionary_EX_Temporary other;
    for (const char* text : {"b", "c", "a"}) dictionary.CreateNewEntry(text);
    Entry_EX b2 = dictionary.CreateNewEntry("B");

    // The order is a, b, B, c. Starting at B, two steps back reach a, which is the first entry and
    // already counts as the start.
    BidirectionalIterator<Entry_EX> it = dictionary.GetEntryIterator_from(b2);
    EXPECT_TRUE((*it) == b2);
    --it;
    EXPECT_EQ((*it).GetSrcText(), "b");
    --it;
    EXPECT_TRUE(it.IsAtStart());
    EXPECT_TRUE(it == dictionary.GetEntryIterator_start());
    // The copy moves on its own: four steps take it past c to the end, while the original still
    // stands on a.
    BidirectionalIterator<Entry_EX> copy(it);
    ++copy;
    ++copy;
    ++copy;
    ++copy;
    EXPECT_TRUE(copy.IsAtEnd());
    EXPECT_TRUE(copy == dictionary.GetEntryIterator_end());
    EXPECT_EQ((*it).GetSrcText(), "a");

    // The entry has the same text as one held here but belongs to the other dictionary, so it is
    // not found, and removing it changes neither dictionary.
    Entry_EX foreign = other.CreateNewEntry("a");
    EXPECT_TRUE(dictionary.GetEntryIterator_from(foreign).IsAtEnd());
    dictionary.RemoveEntry(foreign);
    EXPECT_EQ(allHeadwords(dictionary), (Texts{"a", "b", "B", "c"}));
    EXPECT_EQ(allHeadwords(other), Texts{"a"});
}

TEST(TemporaryDictionary, RemovesOnlyTheEntryItIsGiven) {
    Dictionary_EX_Temporary dictionary;
    Entry_EX first = dictionary.CreateNewEntry("dose");
    Entry_EX second = dictionary.CreateNewEntry("Dose");
    Entry_EX third = dictionary.CreateNewEntry("dose");
    // The middle one of three equal headwords goes, so a removal that matched by text would take
    // the wrong entry.
    dictionary.RemoveEntry(second);
    EXPECT_EQ(collect(dictionary.Lookup("DOSE")), (std::vector<Entry_EX>{first, third}));
    dictionary.RemoveEntry(second);  // no longer held: nothing happens
    EXPECT_TRUE(dictionary.GetEntryIterator_from(second).IsAtEnd());
    dictionary.RemoveEntry(first);
    dictionary.RemoveEntry(third);
    EXPECT_TRUE(dictionary.Lookup("dose").IsAtEnd());
    EXPECT_TRUE(dictionary.GetEntryIterator_start().IsAtEnd());
}

TEST(TemporaryDictionary, LooksUpEveryWordOfALargeDictionary) {
    // A rewriting composite looks words up in three dictionaries of this size for every word of
    // a sentence (bench_composite_lookup measures how fast): each key finds its one entry,
    // whatever its case, and a key beyond the dictionary's words finds none.
    constexpr int kEntries = 100000;
    constexpr int kLookups = 20000;
    Dictionary_EX_Temporary dictionary;
    char text[32];
    for (int i = 0; i < kEntries; ++i) {
        // 7919 shares no factor with 100000, so each number from 0 to 99999 comes up exactly once,
        // in scattered order. The largest product, 99999 * 7919 = 791892081, fits in an int.
        std::snprintf(text, sizeof text, "word%06d", (i * 7919) % kEntries);
        dictionary.CreateNewEntry(text);
    }
    int found = 0;
    for (int i = 0; i < kLookups; ++i) {
        // Every other key lies beyond the dictionary's words.
        std::snprintf(text, sizeof text, "WORD%06d", (i % 2) * kEntries + (i * 31) % kEntries);
        // Each match is counted, so duplicates would raise the total. For i = 2 the key is
        // WORD000062, which is held; for i = 1 it is WORD100031, which is not.
        for (auto it = dictionary.Lookup(text); !it.IsAtEnd(); ++it) ++found;
    }
    EXPECT_EQ(found, kLookups / 2);
}
