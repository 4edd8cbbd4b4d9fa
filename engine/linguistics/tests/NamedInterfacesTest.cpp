/*
 * Checks how optional abilities of a dictionary are found by name and who owns the objects that
 * provide them. A typed accessor and GetNamedInterface lead to the same object, which the
 * dictionary's rep holds; the caller gets a bare pointer, or null when the ability is missing. The
 * fixtures at the top supply a rep that owns such objects and count what is made and destroyed.
 * The last tests turn to refusals: changing a read-only dictionary throws, and the exception
 * carries a handle that keeps the rep alive.
 */
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// A learning interface whose use can be switched, as a file-backed one is by attaching a file.
class SwitchableLearning : public DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX> {
public:
    bool IsReadOnly() override { return true; }
    void DeleteAllStats() override {}
    void FlushAllStats() override {}
    bool GetLearningValue(FinePOS_EX, Paraphrase_EX, float*) const override { return false; }
    void ClearLearningValue(FinePOS_EX, Paraphrase_EX) override {}
    void SetLearningValue(FinePOS_EX, Paraphrase_EX, float) override {}
    bool IsRecorded(FinePOS_EX, Paraphrase_EX) const override { return false; }
    bool GetUseLearning() const override { return fInUse; }
    // Any non-null path turns the switch on and null turns it off. The path is neither kept nor
    // opened, so a test may pass one that does not exist.
    void SetUseLearning(const char* path) override { fInUse = path != nullptr; }

private:
    // Starts off, so an accessor that asks for learning in use gets null until SetUseLearning has
    // been given a path.
    bool fInUse = false;
};

class LowerCaseWords : public LowerCaseWordsInterface_ {
public:
    // Static because it is read after the object itself is gone. It lasts for the whole process,
    // so a test sets it to 0 before counting.
    inline static int sDeleted = 0;
    // The rep deletes this object through a DictionaryInterface_ pointer, which needs a virtual
    // destructor to reach this body; override makes the compiler insist that the base has one.
    ~LowerCaseWords() override { ++sDeleted; }
    bool IsWordThere(const char*) const override { return true; }
};

// Adds nothing, yet can be created, so the base leaves no pure virtual function open; the lock
// calls made on it run inherited bodies.
class FileLock : public Dictionary<Entry_EX>::LockingInterface_ {};

// A dictionary that owns one object per name it knows, made on the first request.
class InterfaceOwningRep : public DictionaryRep_EX_Temporary {
public:
    // Names are compared exactly, case included. A name outside the three below leaves its slot
    // empty and yields null, which callers read as an ability the dictionary lacks.
    DictionaryInterface_* GetNamedInterface(const std::string& name) override {
        // operator[] adds an empty slot for a new name, and holding it by reference lets the
        // assignments below fill that slot in place.
        auto& held = fInterfaces[name];
        if (!held) {
            if (name == SwitchableLearning::kInterfaceName) held = std::make_unique<SwitchableLearning>();
            else if (name == LowerCaseWordsInterface_::kInterfaceName) held = std::make_unique<LowerCaseWords>();
            else if (name == FileLock::kInterfaceName) held = std::make_unique<FileLock>();
            // Goes up on each request that finds its slot empty: the first request for a name made
            // here brings it to 1, and a repeat leaves it there.
            ++fMade;
        }
        // Ownership stays with the map. A filled slot is not replaced, so the pointer stays good
        // until the rep is destroyed.
        return held.get();
    }
    int fMade = 0;

private:
    std::map<std::string, std::unique_ptr<DictionaryInterface_>> fInterfaces;
};

}  // namespace

TEST(NamedInterfaces, CarryTheirNamesExactly) {
    // The right-hand column repeats the names as literals, because callers may look an interface
    // up by literal too. Odd spellings, suffixes and trailing underscores are part of the key, so
    // altering a constant must fail here.
    const std::pair<const char*, const char*> names[] = {
        {DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>::kInterfaceName, "DictionaryLearningInterface"},
        {AlmightyIdiomInterface_::kInterfaceName, "AlmightyIdiomInterface_"},
        {CannotBeginSentInterface_::kInterfaceName, "CannotBeginSentInterface_"},
        {CannotEndSentInterface_::kInterfaceName, "CannotEndSentInterface_"},
        {CannotBeginAndEndSentInterface_::kInterfaceName, "CannotBeginAndEndSentInterface_"},
        {CanUseUpPeriodInterface_::kInterfaceName, "CanUseUpPeriodInterface_"},
        {SingleWordsWithPeriodsInterface_::kInterfaceName, "SingleWordsWithPeriodsInterface_"},
        {LowerCaseWordsInterface_::kInterfaceName, "LowerCaseWordsInterface_"},
        {GrammaticalFormWordsInterface_::kInterfaceName, "GrammaticalFormWordsInterface_"},
        {UDEntryGroupInterface_EX_::kInterfaceName, "UDEntryGroupInterface_EX_"},
        {Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_::kInterfaceName,
         "MiscelaneousDictionaryInfoInterface_X"},
        {Dictionary<Entry_EX>::InOrderDictionaryIteratorInterface_::kInterfaceName, "InOrderDictionaryIteratorInterface"},
        {Dictionary<Entry_EX>::LockingInterface_::kInterfaceName, "Dictionary_EJ_35UserDict_LockingInterface"},
    };
    // Compares characters; plain equality would compare the addresses of two arrays.
    for (auto [constant, name] : names) EXPECT_STREQ(constant, name);
}

TEST(NamedInterfaces, TheTemporaryDictionaryOffersOnlyItsLearning) {
    Dictionary_EX_Temporary dictionary;
    auto* learning = dictionary.GetDictionaryLearningInterface(true);
    ASSERT_NE(learning, nullptr);
    // The flag asks for learning only if it is in use. Both values give the same object here, so
    // this dictionary's learning counts as in use from the start.
    EXPECT_EQ(dictionary.GetDictionaryLearningInterface(false), learning);
    EXPECT_EQ(dictionary.GetNamedInterface("DictionaryLearningInterface"), learning) << "the same object every time";
    // A difference in case or one trailing blank is enough to miss: names are neither folded nor
    // trimmed.
    EXPECT_EQ(dictionary.GetNamedInterface("dictionarylearninginterface"), nullptr);
    EXPECT_EQ(dictionary.GetNamedInterface("DictionaryLearningInterface "), nullptr);

    // A missing ability is reported as null, not by an exception, so callers must test the pointer
    // before using it.
    EXPECT_EQ(dictionary.GetAlmightyIdiomInterface(), nullptr);
    EXPECT_EQ(dictionary.GetCannotBeginSentInterface(), nullptr);
    EXPECT_EQ(dictionary.GetCannotEndSentInterface(), nullptr);
    EXPECT_EQ(dictionary.GetCannotBeginAndEndSentInterface(), nullptr);
    EXPECT_EQ(dictionary.GetCanUseUpPeriodInterface(), nullptr);
    EXPECT_EQ(dictionary.GetSingleWordsWithPeriodsInterface(), nullptr);
    EXPECT_EQ(dictionary.GetLowerCaseWordsInterface(), nullptr);
    EXPECT_EQ(dictionary.GetGrammaticalFormWordsInterface(), nullptr);
    EXPECT_EQ(dictionary.GetUDEntryGroupInterface(), nullptr);
    EXPECT_EQ(dictionary.GetLockingInterface(), nullptr);
    EXPECT_EQ(dictionary.GetNamedInterface("MiscelaneousDictionaryInfoInterface_X"), nullptr);
    EXPECT_EQ(dictionary.GetNamedInterface("InOrderDictionaryIteratorInterface"), nullptr);
}

TEST(NamedInterfaces, TheLearningAccessorHonoursTheUseLearningSwitch) {
    Dictionary_EX dictionary(new InterfaceOwningRep);
    // With false the object is handed out even while switched off, which is the way to reach it
    // and switch it on.
    auto* learning = dictionary.GetDictionaryLearningInterface(false);
    ASSERT_NE(learning, nullptr);
    EXPECT_FALSE(learning->GetUseLearning());
    EXPECT_EQ(dictionary.GetDictionaryLearningInterface(true), nullptr);
    learning->SetUseLearning("/tmp/stats.txt");
    EXPECT_EQ(dictionary.GetDictionaryLearningInterface(true), learning);
    EXPECT_EQ(dictionary.GetDictionaryLearningInterface(false), learning);
}

TEST(NamedInterfaces, BelongToTheDictionaryThatMadeThem) {
    // Clears what other tests may have added to the process-wide counter.
    LowerCaseWords::sDeleted = 0;
    {
        // The inner block ends the handle's life before the final count is read.
        Dictionary_EX dictionary(new InterfaceOwningRep);
        // The cast needs no check because the handle was built from this very type one line
        // earlier.
        auto* rep = static_cast<InterfaceOwningRep*>(dictionary.GetRep());
        LowerCaseWordsInterface_* words = dictionary.GetLowerCaseWordsInterface();
        ASSERT_NE(words, nullptr);
        EXPECT_TRUE(words->IsWordThere("may"));
        EXPECT_EQ(dictionary.GetLowerCaseWordsInterface(), words);
        EXPECT_EQ(rep->fMade, 1);
        EXPECT_EQ(dictionary.GetNamedInterface("lowercasewordsinterface_"), nullptr);

        // An interface with two bases comes back as itself.
        Dictionary<Entry_EX>::LockingInterface_* lock = dictionary.GetLockingInterface();
        ASSERT_NE(lock, nullptr);
        // With two bases the DictionaryInterface_ part may sit at another address than the lock
        // itself, so the pointer is converted to that base before the comparison.
        EXPECT_EQ(static_cast<DictionaryInterface_*>(lock),
                  dictionary.GetNamedInterface("Dictionary_EJ_35UserDict_LockingInterface"));
        // No result is checked; the pair only has to run on the pointer the accessor returned,
        // which a wrongly converted pointer could break.
        lock->DoAcquiredReadLock(1.0f);
        lock->DoReleaseReadLock();
        EXPECT_EQ(LowerCaseWords::sDeleted, 0);
    }
    // Exactly one deletion: the rep went with its last handle and took the interface with it,
    // though the test never deleted the pointer it held.
    EXPECT_EQ(LowerCaseWords::sDeleted, 1);
}

TEST(NamedInterfaces, EnumerationsPrintTheirNames) {
    const char* idioms[] = {"eIdiomNormal",        "eIdiomPreferential", "eIdiomPreferredPOS",
                            "eIdiomQuasiAlmighty", "eIdiomAlmighty",     "eIdiomPreferredAlways"};
    // Casting from the index pins each enumerator's number as well as its text, so reordering the
    // enumeration fails here. One past the last value prints as an empty string.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(print(static_cast<IdiomType>(i)), idioms[i]);
    EXPECT_EQ(print(static_cast<IdiomType>(6)), "");
    const char* they[] = {"eTheyAny", "eTheyHuman", "eTheyNonHuman", "eTheyCombined"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(print(static_cast<TheyTransType>(i)), they[i]);
    EXPECT_EQ(print(static_cast<TheyTransType>(4)), "");
}

TEST(ReadOnlyDictionaries, RefuseEveryChangeWithAHandleOnThemselves) {
    ReadOnlyDictionaryRep::sDestroyed = 0;
    {
        auto* rep = new ReadOnlyDictionaryRep;
        Dictionary_EX dictionary(rep);
        // Filled through the rep, since the handle refuses changes; the 3 is the number of fine
        // POSes counted again at the end.
        Entry_EX entry = rep->Fill("fixed", 3);
        EXPECT_FALSE(dictionary.IsModifyable());

        // Wrapped in functions so that each change runs in its own try block and one refusal does
        // not keep the next from being tried.
        const std::function<void()> changes[] = {
            [&] { dictionary.SetID(5); },
            [&] { dictionary.SetDomainIDSet(DomainIDSet()); },
            [&] { dictionary.CreateNewEntry("new"); },
            [&] { dictionary.RemoveEntry(entry); },
            [&] { entry.CreateNewFinePOS(); },
            [&] { (*entry.GetFinePOSIterator()).SetPValue(3); },
            [&] { entry.RemoveAllFinePOSes(); },
        };
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            try {
                // Returning normally is the failure, reported on the next line. The handler takes
                // the base type by reference, so the dynamic_cast can still see the more specific
                // type thrown.
                changes[i]();
                ADD_FAILURE() << "change " << i << " was not refused";
            } catch (const NotSupportedOnDictionary<Dictionary_EX>& refusal) {
                EXPECT_NE(dynamic_cast<const NotSupportedOnReadOnlyDictionary<Dictionary_EX>*>(&refusal), nullptr) << i;
                EXPECT_EQ(refusal.GetDictionary().GetRep(), rep) << i;
            }
        }
        EXPECT_EQ(collect(entry.GetFinePOSIterator()).size(), 3u) << "the first removal was refused";
    }
    EXPECT_EQ(ReadOnlyDictionaryRep::sDestroyed, 1);

    // The refusal keeps the dictionary alive while it travels.
    try {
        // The only handle is a temporary, destroyed by unwinding before the handler runs. The
        // count still reads 1 there because the exception holds another handle; it reaches 2 once
        // the handler ends and the exception goes.
        Dictionary_EX(new ReadOnlyDictionaryRep).SetID(7);
    } catch (const NotSupportedOnReadOnlyDictionary<Dictionary_EX>& refusal) {
        EXPECT_EQ(ReadOnlyDictionaryRep::sDestroyed, 1);
        EXPECT_FALSE(refusal.GetDictionary().IsModifyable());
    }
    EXPECT_EQ(ReadOnlyDictionaryRep::sDestroyed, 2);
}

TEST(ReadOnlyDictionaries, EntriesThatDoNotStoreTheBeginAndEndFlagRefuseIt) {
    // The interface's own answer, which a user-dictionary entry keeps: false, and a refusal to
    // set it even in a modifiable dictionary.
    Dictionary_EX_Temporary dictionary;
    FinePOS_EX fp = dictionary.CreateNewEntry("hence").CreateNewFinePOS();
    EntryRep_EX* rep = fp.GetOwningEntry().GetRep();
    fp.SetCannotBeginAndEndSentenceFlag(true);
    // Naming EntryRep_EX in the call bypasses virtual dispatch, so the base's body answers false
    // although the flag was just set through the override.
    EXPECT_FALSE(rep->EntryRep_EX::GetCannotBeginAndEndSentenceFlag(fp.GetFinePosCookieID()));
    EXPECT_THROW(rep->EntryRep_EX::SetCannotBeginAndEndSentenceFlag(fp.GetFinePosCookieID(), true),
                 NotSupportedOnReadOnlyDictionary<Dictionary_EX>);
    // Read through the handle, the call is virtual again and finds the stored value, untouched by
    // the refused base call.
    EXPECT_TRUE(fp.GetCannotBeginAndEndSentenceFlag()) << "the in-memory entry stores it";
}
