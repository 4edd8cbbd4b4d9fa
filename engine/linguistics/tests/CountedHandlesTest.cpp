/*
 * Tests the ownership rules of the counted handles. Dictionary and entry handles share one object,
 * so a change through one copy shows through the others, and the object goes with its last handle.
 * Iterators share too, but clone their state before a change while another handle holds it, so
 * copies advance independently. The counts checked include the reference a dictionary keeps on its
 * own entries, and the last test covers the recursive lock.
 */
#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/DEShared.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/Iterators.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class CountedDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    inline static int sDestroyed = 0;
    ~CountedDictionaryRep() override { ++sDestroyed; }
};

// Counts its clones, so that a test can see when copy-on-write copies.
class CountingRep : public ForwardIteratorRep_<int> {
public:
    inline static int sClones = 0;
    inline static int sAlive = 0;
    explicit CountingRep(int position) : fPosition(position) { ++sAlive; }
    // Builds the base afresh instead of copying it, so just the position passes to the clone. It
    // must count itself in sAlive too, as the destructor takes one off for clones as well.
    CountingRep(const CountingRep& other) : ForwardIteratorRep_<int>(), fPosition(other.fPosition) { ++sAlive; }
    ~CountingRep() override { --sAlive; }

    ForwardIteratorRep_* Clone() const override {
        ++sClones;
        return new CountingRep(*this);
    }
    int Current() const override { return fPosition; }
    void GoForward() override { ++fPosition; }
    bool Equal(const ForwardIteratorRep_& other) const override {
        // Assumes the other iterator has the same kind of representation; the cast would be
        // undefined for a different one.
        return static_cast<const CountingRep&>(other).fPosition == fPosition;
    }
    bool IsAtEnd() const override { return fPosition >= 10; }

private:
    int fPosition;
};

}  // namespace

TEST(DEShared, CopiesOfADictionaryShareOneObject) {
    Dictionary_EX_Temporary original;
    {
        Dictionary_EX copy(original);
        EXPECT_EQ(copy.GetRep(), original.GetRep());
        EXPECT_EQ(original.GetRep()->GetCount(), 2);
        copy.CreateNewEntry("aspirin");
        copy.SetID(30005);
    }
    EXPECT_EQ(original.GetRep()->GetCount(), 1);
    EXPECT_EQ(headwords(original.Lookup("aspirin")), std::vector<std::string>{"aspirin"});
    EXPECT_EQ(original.GetID(), 30005);
}

TEST(DEShared, TheLastHandleDeletesTheDictionaryOnceAndReleasesItsEntries) {
    CountedDictionaryRep::sDestroyed = 0;
    CanBeNull<Entry_EX> kept;
    {
        Dictionary_EX first(new CountedDictionaryRep);
        Dictionary_EX second(first);
        Dictionary_EX third(second);
        kept.Set(first.CreateNewEntry("kept"));
        Entry_EX dropped = first.CreateNewEntry("dropped");
        EXPECT_EQ(dropped.GetRep()->GetCount(), 2);  // this handle and the dictionary's
        // The handle third already holds this object, so the count has to come out unchanged at 3.
        third = first;                               // assigning a handle of the same object
        EXPECT_EQ(first.GetRep()->GetCount(), 3);
    }
    EXPECT_EQ(CountedDictionaryRep::sDestroyed, 1);
    // The entry held elsewhere outlives its dictionary; the other one went with it.
    EXPECT_EQ(kept->GetSrcText(), "kept");
    EXPECT_EQ(kept->GetRep()->GetCount(), 1);
}

TEST(DEShared, AnEntryTakenFromADictionaryOutlivesItsRemoval) {
    Dictionary_EX_Temporary dictionary;
    Entry_EX entry = addWord(dictionary, "insulin", "{インスリン}");
    dictionary.RemoveEntry(entry);
    EXPECT_TRUE(dictionary.Lookup("insulin").IsAtEnd());
    EXPECT_EQ(entry.GetSrcText(), "insulin");
    EXPECT_EQ(collect(entry.GetFinePOSIterator()).size(), 1u);
    EXPECT_EQ(entry.GetRep()->GetCount(), 1);
}

TEST(DEShared, AssignmentReplacesTheHeldObject) {
    Dictionary_EX_Temporary a;
    Dictionary_EX_Temporary b;
    Entry_EX x = a.CreateNewEntry("x");
    Entry_EX y = b.CreateNewEntry("y");
    x = y;
    EXPECT_EQ(x.GetSrcText(), "y");
    // Held by x, y and dictionary b. Assigning x to itself below must leave that at 3, without
    // losing the object on the way.
    EXPECT_EQ(y.GetRep()->GetCount(), 3);
    x = x;
    EXPECT_EQ(y.GetRep()->GetCount(), 3);
}

TEST(Shared, AdvancingACopyLeavesTheOriginalWhereItWas) {
    CountingRep::sClones = 0;
    {
        ForwardIterator<int> first(new CountingRep(0));
        ++first;
        ++first;
        EXPECT_EQ(CountingRep::sClones, 0) << "an unshared iterator never clones";

        ForwardIterator<int> second(first);
        EXPECT_EQ(first.CountReferences(), 2u);
        EXPECT_EQ(*second, 2);
        EXPECT_TRUE(first == second);
        EXPECT_EQ(CountingRep::sClones, 0) << "reading never clones";

        // A change while two handles share the state: the clone is made before the step, so first
        // stays at 2 and second goes to 3, and afterwards each handle holds a state of its own.
        ++second;
        EXPECT_EQ(CountingRep::sClones, 1);
        EXPECT_EQ(*first, 2);
        EXPECT_EQ(*second, 3);
        EXPECT_EQ(first.CountReferences(), 1u);
        EXPECT_EQ(second.CountReferences(), 1u);

        ++first;  // alone again: no clone
        EXPECT_EQ(CountingRep::sClones, 1);

        ForwardIterator<int> third(new CountingRep(7));
        third = first;
        EXPECT_EQ(*third, 3);
        EXPECT_EQ(first.CountReferences(), 2u);
    }
    EXPECT_EQ(CountingRep::sAlive, 0);
}

TEST(CanBeNull, HoldsCopiesAndReleasesThem) {
    Dictionary_EX_Temporary dictionary;
    Entry_EX entry = dictionary.CreateNewEntry("dose");

    CanBeNull<Entry_EX> empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.Get(), nullptr);

    CanBeNull<Entry_EX> held(entry);
    // Three holders: entry, the dictionary and held. The copy below makes it 4, and emptying that
    // copy brings it back.
    EXPECT_EQ(entry.GetRep()->GetCount(), 3);
    CanBeNull<Entry_EX> copy(held);
    EXPECT_EQ(copy->GetSrcText(), "dose");
    EXPECT_EQ(entry.GetRep()->GetCount(), 4);

    held = held;  // self-assignment keeps the value
    ASSERT_FALSE(held.IsNull());
    EXPECT_EQ(held->GetSrcText(), "dose");

    copy = empty;  // from an empty one: empty
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(entry.GetRep()->GetCount(), 3);

    Entry_EX other = dictionary.CreateNewEntry("drug");
    held.Set(other);  // Set replaces
    EXPECT_EQ(held->GetSrcText(), "drug");
    EXPECT_EQ(entry.GetRep()->GetCount(), 2);

    // The argument refers to the value about to be replaced, so it must be copied before the old
    // one is released. The count of 3 stands for other, the dictionary and held.
    held.Set(*held);  // a value that is the held one itself
    EXPECT_EQ(held->GetSrcText(), "drug");
    EXPECT_EQ(other.GetRep()->GetCount(), 3);
}

TEST(VadoreCriticalSection, IsRecursiveForItsHolderAndExcludesOthers) {
    VadoreCriticalSection section;
    section.Lock();
    EXPECT_TRUE(section.TryLock()) << "the holder may take it again";
    bool otherGotIt = true;
    // Needs a second thread, as the holder itself would get the lock again. Joining it before the
    // check makes the flag ready to read.
    std::thread other([&] { otherGotIt = section.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // One Unlock for each of the two successful takes; after a single one the section would still
    // be held.
    section.Unlock();
    section.Unlock();
    std::thread after([&] {
        otherGotIt = section.TryLock();
        if (otherGotIt) section.Unlock();
    });
    after.join();
    EXPECT_TRUE(otherGotIt);
}
