/*
 * Checks a dictionary composed of several member dictionaries, which answers by asking its
 * members. A look-up walks the members in list order and moves on when the current one runs out,
 * so later members stay unsearched until reached. Named word lists come from the members too,
 * passed on or merged, while changes and walking the entries are refused. The tests add words to
 * the members directly and read the outcome through the composite.
 */
#include "engine/linguistics/AlmightyIdioms.h"
#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/linguistics/WordLists.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

namespace {

// Three in-memory members; each headword is tagged with its member in the cooked translation.
struct Members {
    Dictionary_EX_Temporary first, second, third;
    // Copies of the handles, not of the dictionaries: a word added to a member after the composite
    // is built is still seen through it.
    std::vector<Dictionary_EX> All() const { return {first, second, third}; }
};

// Takes the iterator by value, so the caller's own one stays where it is. It reads the first
// paraphrase of the first fine POS without checking that there is one, so the entries must have
// both, as those from addWord do.
std::vector<std::string> translations(ForwardIterator<Entry_EX> it) {
    std::vector<std::string> found;
    for (; !it.IsAtEnd(); ++it)
        found.push_back((*(*(*it).GetFinePOSIterator()).GetParaphraseIterator()).GetCookedTranslation());
    return found;
}

TEST(CompositeDictionary, AnswersMemberAfterMemberInListOrder) {
    Members m;
    addWord(m.first, "cat", "first-1");
    // The key matches without regard to case, so both spellings come back for "cat", in the order
    // they were added.
    addWord(m.first, "Cat", "first-2");
    addWord(m.second, "dog", "second");
    addWord(m.third, "cat", "third");
    addWord(m.third, "dog", "third");
    CompositeDictionary_EX composite(m.All());

    struct Case {
        const char* key;
        std::vector<std::string> expected;
    } cases[] = {
        {"cat", {"first-1", "first-2", "third"}},  // the first member's entries first, in its order
        {"dog", {"second", "third"}},             // a member without the key is passed over
        {"bird", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(translations(composite.Lookup(c.key)), c.expected) << c.key;

    // The same entry in two members is yielded twice.
    addWord(m.first, "owl", "owl");
    CompositeDictionary_EX twice(std::vector<Dictionary_EX>{m.first, m.first});
    EXPECT_EQ(headwords(twice.Lookup("owl")), (std::vector<std::string>{"owl", "owl"}));

    // A key of 256 bytes finds nothing even where a member has it.
    std::string longKey(256, 'a');
    m.second.CreateNewEntry(longKey);
    EXPECT_TRUE(composite.Lookup(longKey).IsAtEnd());
}

TEST(CompositeDictionary, PassesTheCallbackToEveryMember) {
    Members m;
    CompositeDictionary_EX composite(m.All());
    CountingCallback callback;
    EXPECT_TRUE(composite.Lookup("nothing", &callback).IsAtEnd());
    EXPECT_EQ(callback.fCalls, 3);
}

TEST(CompositeDictionary, AMemberIsLookedUpWhenTheIterationReachesIt) {
    // A look-up may write rewritten entries into a member's view, so a caller that stops at the
    // first entry must not have made the later members search.
    Members m;
    addWord(m.first, "cat", "a");
    addWord(m.third, "cat", "c");
    CompositeDictionary_EX composite(m.All());
    CountingCallback callback;  // told by every member it asks
    // The look-up itself searches as far as the first hit, here in the first member, hence a count
    // of 1 before any advance.
    ForwardIterator<Entry_EX> it = composite.Lookup("cat", &callback);
    EXPECT_EQ(callback.fCalls, 1);
    ++it;  // the first member is done: the empty second is passed over, the third found
    EXPECT_EQ(callback.fCalls, 3);
    EXPECT_EQ(translations(it), (std::vector<std::string>{"c"}));
}

TEST(CompositeDictionary, ACopyOfTheIterationAdvancesOnItsOwn) {
    Members m;
    addWord(m.first, "cat", "a");
    addWord(m.second, "cat", "b");
    addWord(m.second, "Cat", "c");
    CompositeDictionary_EX composite(m.All());

    ForwardIterator<Entry_EX> it = composite.Lookup("cat");
    // This crosses from the first member into the second, so the copy below is taken in the middle
    // of the composite's results. If both iterators shared the position inside that member,
    // advancing the copy would cost the original its "b".
    ++it;
    ForwardIterator<Entry_EX> copy = it;
    ++copy;
    EXPECT_EQ(translations(it), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(translations(copy), (std::vector<std::string>{"c"}));
}

TEST(CompositeDictionary, TheIterationOutlivesTheComposite) {
    ForwardIterator<Entry_EX> it = EmptyForwardIterator<Entry_EX>();
    {
        Dictionary_EX_Temporary member;
        addWord(member, "cat", "kept");
        CompositeDictionary_EX composite(std::vector<Dictionary_EX>{member});
        // Both handles go out of scope at the end of this block, so the iteration has to keep the
        // member alive by itself.
        it = composite.Lookup("cat");
    }
    EXPECT_EQ(translations(it), (std::vector<std::string>{"kept"}));
}

TEST(CompositeDictionary, ThreeConstructorsAgreeOnTheMembers) {
    Members m;
    addWord(m.second, "cat", "b");
    std::vector<Dictionary_EX> members = m.All();
    ForwardIterator<Dictionary_EX> from = VectorByValueForwardIterator<Dictionary_EX, std::vector<Dictionary_EX>>(members);
    // Skips the first member, so two of the three remain for the composite. The constructor must
    // leave this iterator where it stands, which the check that it is not at its end confirms.
    ++from;
    CompositeDictionary_EX fromIterator(from);
    EXPECT_FALSE(from.IsAtEnd());
    EXPECT_EQ(static_cast<CompositeDictionaryRep_EX*>(fromIterator.GetRep())->GetMembers().size(), 2u);
    EXPECT_EQ(translations(fromIterator.Lookup("cat")), (std::vector<std::string>{"b"}));

    auto* rep = new CompositeDictionaryRep_EX(members);
    // The handle takes over the bare pointer: the count is 1, not 2, and the representation goes
    // when its last handle does, so the test must not delete it.
    CompositeDictionary_EX adopted(rep);
    EXPECT_EQ(adopted.GetRep(), rep);
    EXPECT_EQ(rep->GetCount(), 1);
}

TEST(CompositeDictionary, DomainsAreTheUnionOfTheMembers) {
    Members m;
    DomainIDSet a, b;
    a.Set(3);
    b.Set(40);
    m.first.SetDomainIDSet(a);
    m.third.SetDomainIDSet(b);
    EXPECT_EQ(CompositeDictionary_EX(m.All()).GetDomainIDSet(), a | b);
    EXPECT_EQ(CompositeDictionary_EX().GetDomainIDSet(), DomainIDSet());
}

TEST(CompositeDictionary, RefusesEveryChangeAndTheEntryWalk) {
    Members m;
    CompositeDictionary_EX composite(m.All());
    EXPECT_FALSE(composite.IsModifyable());
    EXPECT_THROW(composite.GetID(), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(composite.SetID(3), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(composite.SetDomainIDSet(DomainIDSet()), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(composite.CreateNewEntry("x"), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(composite.GetEntryIterator_start(), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(composite.GetEntryIterator_end(), NotSupportedOnDictionary<Dictionary_EX>);
    try {
        // The word is added to the member itself, which allows it, before the composite is asked
        // to remove it, so the refusal comes from the composite. FAIL covers the case of no
        // exception.
        composite.RemoveEntry(addWord(m.first, "x"));
        FAIL();
    } catch (const NotSupportedOnDictionary<Dictionary_EX>& refusal) {
        EXPECT_EQ(refusal.GetDictionary().GetRep(), composite.GetRep());
    }
    addWord(m.first, "cat");
    // A prefix search is not refused but yields nothing, even with a matching word in a member.
    EXPECT_TRUE(composite.LookupPrefix("c").IsAtEnd());
    // A dictionary that cannot walk its entries cannot be made into a string table.
    EXPECT_THROW(delete mkCannotEndSentInterface(composite), NotSupportedOnDictionary<Dictionary_EX>);
}

TEST(CompositeDictionary, AnEmptyCompositeHasNothing) {
    CompositeDictionary_EX empty;
    EXPECT_TRUE(empty.Lookup("anything").IsAtEnd());
    for (const char* name : {"GrammaticalFormWordsInterface_", "LowerCaseWordsInterface_", "CannotBeginSentInterface_",
                             "CannotEndSentInterface_", "CannotBeginAndEndSentInterface_", "CanUseUpPeriodInterface_",
                             "SingleWordsWithPeriodsInterface_", "AlmightyIdiomInterface_", "DictionaryLearningInterface"})
        EXPECT_EQ(empty.GetNamedInterface(name), nullptr) << name;
}

// Members that offer named interfaces of their own, as the compiled dictionaries do.
class ListingDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    DictionaryInterface_* GetNamedInterface(const std::string& name) override {
        if (name == LowerCaseWordsInterface_::kInterfaceName && fLowerCase) return &fLowerCaseList;
        if (name == AlmightyIdiomInterface_::kInterfaceName) return fIdioms;
        return nullptr;
    }
    bool fLowerCase = false;
    LowerCaseWordsInterface_Composite fLowerCaseList;  // answers false to everything
    // Not owned; the test that sets it keeps the list as a local.
    AlmightyIdiomInterface_* fIdioms = nullptr;
};

TEST(CompositeDictionary, OneMembersListIsPassedOnSeveralAreLookedUpThroughTheComposite) {
    auto* firstRep = new ListingDictionaryRep;
    auto* secondRep = new ListingDictionaryRep;
    Dictionary_EX first(firstRep), second(secondRep);
    Dictionary_EX_Temporary plain;
    CompositeDictionary_EX composite(std::vector<Dictionary_EX>{plain, first, second});

    // No member offers a list yet. The null must not be remembered, since the answer changes as
    // the flags below are set: null for none, the member's own list for one, a merged list for
    // two.
    EXPECT_EQ(composite.GetLowerCaseWordsInterface(), nullptr);
    secondRep->fLowerCase = true;
    EXPECT_EQ(composite.GetLowerCaseWordsInterface(), &secondRep->fLowerCaseList);

    firstRep->fLowerCase = true;
    LowerCaseWordsInterface_* merged = composite.GetLowerCaseWordsInterface();
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged, &firstRep->fLowerCaseList);
    EXPECT_EQ(composite.GetLowerCaseWordsInterface(), merged);
    // The merged list looks through the composite, so it sees a member without a list of its own.
    EXPECT_FALSE(merged->IsWordThere("May"));
    addWord(plain, "may");
    EXPECT_TRUE(merged->IsWordThere("May"));
}

TEST(CompositeDictionary, AlmightyIdiomsAreTheFirstMembersThatHasThem) {
    auto* firstRep = new ListingDictionaryRep;
    auto* secondRep = new ListingDictionaryRep;
    auto* thirdRep = new ListingDictionaryRep;
    Dictionary_EX first(firstRep), second(secondRep), third(thirdRep);
    // Braces keep these from being read as function declarations. Both lists are built on empty
    // dictionaries, as just their addresses matter.
    AlmightyIdiomInterface_Lookup secondList{Dictionary_EX_Temporary()}, thirdList{Dictionary_EX_Temporary()};
    secondRep->fIdioms = &secondList;
    thirdRep->fIdioms = &thirdList;
    CompositeDictionary_EX composite(std::vector<Dictionary_EX>{first, second, third});
    // Idiom lists are not merged even when two members have one; the first member, which answers
    // null, is passed over.
    EXPECT_EQ(composite.GetAlmightyIdiomInterface(), &secondList);
}

}  // namespace
