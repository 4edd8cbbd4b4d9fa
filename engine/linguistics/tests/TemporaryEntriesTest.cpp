/*
 * Covers what a temporary entry holds: its headword, its fine POSes, their paraphrases, and the
 * base form links between fine POSes. The tests work through handles that share the stored data,
 * so a change made through one handle is read back through another. A fine POS with a base form
 * reads its paraphrases and domain weights from that base, and the fine POSes linked this way form
 * a chain with the base first. Many tests rearrange such chains or remove parts of them, then
 * check that the remaining members have a valid base. The last test keeps an entry beyond the life
 * of its dictionary.
 */
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using FinePOSes = std::vector<FinePOS_EX>;

// Gives the whole chain, base first and then its followers, whichever member it is asked of. A
// fine POS without links gives just itself.
FinePOSes chain(const FinePOS_EX& finePOS) { return collect(finePOS.GetCFIterator_start()); }

std::vector<std::string> translations(const FinePOS_EX& finePOS) {
    std::vector<std::string> texts;
    for (const Paraphrase_EX& p : collect(finePOS.GetParaphraseIterator())) texts.push_back(p.GetCookedTranslation());
    return texts;
}

// A fine POS with one paraphrase.
FinePOS_EX withParaphrase(const Entry_EX& entry, const std::string& cooked) {
    FinePOS_EX finePOS = entry.CreateNewFinePOS();
    finePOS.CreateNewParaphrase().SetCookedTranslation(cooked);
    return finePOS;
}

// Each test gets a new, empty dictionary. It is a member of the fixture, so it outlives the
// handles that are local to the test body.
class TemporaryEntries : public ::testing::Test {
protected:
    Dictionary_EX_Temporary dictionary;
};

}  // namespace

TEST_F(TemporaryEntries, KeepTheirHeadwordWhole) {
    const std::string longWord(300, 'z');
    Entry_EX entry = dictionary.CreateNewEntry(longWord);
    EXPECT_EQ(entry.GetSrcText(), longWord) << "kept in memory: not cut to 255 bytes";
    EXPECT_EQ(entry.GetRep()->GetSrcTextLen(), 300u);
    EXPECT_STREQ(entry.PeekSrcText(), longWord.c_str());

    Entry_EX shortEntry = dictionary.CreateNewEntry("heart");
    char buffer[8];
    // The filler shows how far each call writes: with size 3 the fourth byte must stay '#', and
    // with size 7 the eighth.
    std::memset(buffer, '#', sizeof buffer);
    shortEntry.GetRep()->GetSrcText(buffer, 3);
    EXPECT_EQ(std::string(buffer, 4), "hea#") << "a short buffer gets an unterminated prefix";
    shortEntry.GetRep()->GetSrcText(buffer, 7);
    EXPECT_EQ(std::string(buffer, 8), std::string("heart\0\0#", 8)) << "the rest is zero-filled";
    EXPECT_TRUE(shortEntry.GetDictionary().GetRep() == dictionary.GetRep());
}

TEST_F(TemporaryEntries, ListFinePOSesAndParaphrasesNewestFirst) {
    Entry_EX entry = dictionary.CreateNewEntry("cold");
    FinePOS_EX first = entry.CreateNewFinePOS();
    FinePOS_EX second = entry.CreateNewFinePOS();
    FinePOS_EX third = entry.CreateNewFinePOS();
    // New fine POSes are put at the front of the list, so the order is the reverse of creation.
    // The paraphrases below follow the same rule.
    EXPECT_EQ(collect(entry.GetFinePOSIterator()), (FinePOSes{third, second, first}));

    for (const char* cooked : {"one", "two", "three"}) first.CreateNewParaphrase().SetCookedTranslation(cooked);
    EXPECT_EQ(translations(first), (std::vector<std::string>{"three", "two", "one"}));
    for (const Paraphrase_EX& p : collect(first.GetParaphraseIterator())) EXPECT_TRUE(p.GetFinePOS() == first);
    EXPECT_TRUE(collect(second.GetParaphraseIterator()).empty());
}

TEST_F(TemporaryEntries, StoreEveryAttributeInItsOwnPlace) {
    Entry_EX entry = dictionary.CreateNewEntry("stent");
    FinePOS_EX fp = entry.CreateNewFinePOS();

    // Fresh defaults.
    EXPECT_EQ(fp.GetFinePOS(), POS_E_Source{});
    EXPECT_EQ(fp.GetIdiomType(), eIdiomNormal);
    EXPECT_EQ(fp.GetPValue(), 0);
    EXPECT_STREQ(fp.PeekFeatureSets()->Get(0), "");
    EXPECT_FALSE(fp.GetFlag());

    const POS_E_Source noun = FindPOS_E_Source("N");
    fp.SetFinePOS(noun);
    fp.SetIdiomType(eIdiomPreferredAlways);
    fp.SetPValue(-1234);
    using Getter = bool (FinePOS_EX::*)() const;
    using Setter = void (FinePOS_EX::*)(bool) const;
    // Pairing each getter with its setter lets the loop test the flags against one another. The
    // setters are const because they change the stored fine POS and not the handle.
    const std::pair<Getter, Setter> flags[] = {
        {&FinePOS_EX::GetPrimed, &FinePOS_EX::SetPrimed},
        {&FinePOS_EX::GetQuoted, &FinePOS_EX::SetQuoted},
        {&FinePOS_EX::GetAltOnly, &FinePOS_EX::SetAltOnly},
        {&FinePOS_EX::GetHidden, &FinePOS_EX::SetHidden},
        {&FinePOS_EX::GetCannotBeginSentenceFlag, &FinePOS_EX::SetCannotBeginSentenceFlag},
        {&FinePOS_EX::GetCannotEndSentenceFlag, &FinePOS_EX::SetCannotEndSentenceFlag},
        {&FinePOS_EX::GetCannotBeginAndEndSentenceFlag, &FinePOS_EX::SetCannotBeginAndEndSentenceFlag},
    };
    // One flag at a time is set and then cleared. While it is set the others must read false, and
    // the POS and idiom type must keep their values, so a flag that overlaps another attribute is
    // noticed.
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        (fp.*flags[i].second)(true);
        for (std::size_t j = 0; j < std::size(flags); ++j) EXPECT_EQ((fp.*flags[j].first)(), j == i) << i << " " << j;
        EXPECT_EQ(fp.GetFinePOS(), noun) << i;
        EXPECT_EQ(fp.GetIdiomType(), eIdiomPreferredAlways) << i;
        (fp.*flags[i].second)(false);
    }
    // 12 is 1100 in binary; its low three bits, 100, give 4, which must read back as
    // eIdiomAlmighty. The dropped bit must not reach the POS or the other attributes checked next.
    fp.SetIdiomType(static_cast<IdiomType>(12));  // only the low three bits are kept
    EXPECT_EQ(fp.GetIdiomType(), eIdiomAlmighty);
    EXPECT_EQ(fp.GetFinePOS(), noun);
    EXPECT_EQ(fp.GetPValue(), -1234);

    FeatureSets_E_Source sets;
    sets.Set(1, "ab1");
    fp.SetFeatureSets(sets);
    EXPECT_STREQ(fp.GetFeatureSets().Get(1), "ab1");
    // The weights keep the order they were given in: index 1 is domain 28 with weight 5, although
    // 28 is less than 32.
    fp.SetDomainWeights({{32, 40}, {28, 5}});
    EXPECT_EQ(fp.PeekDomainWeightsListSize(), 2u);
    EXPECT_EQ(fp.GetDomainWeights()[1].weight, 5);

    Paraphrase_EX p = fp.CreateNewParaphrase();
    EXPECT_EQ(p.GetTheyTransType(), eTheyAny);
    EXPECT_EQ(p.GetTransPOS(), POS_J_Target{});
    // A missing domain set is reported as a null pointer, while missing semantics still give an
    // object that can be asked whether it is blank.
    EXPECT_EQ(p.PeekDomainIDSet(), nullptr);
    EXPECT_TRUE(p.PeekSemantics()->IsBlank());
    const POS_J_Target jnoun = FindPOS_J_Target("N");
    p.SetTransPOS(jnoun);
    p.SetTheyTransType(eTheyCombined);
    p.SetAltOnly(true);
    p.SetPValue(77);
    p.SetParaID(123456);
    EXPECT_EQ(p.GetTransPOS(), jnoun);
    EXPECT_EQ(p.GetTheyTransType(), eTheyCombined);
    EXPECT_TRUE(p.GetAltOnly());
    // Type and alt-only are changed a second time so that old bits left behind would show, and the
    // POS must come through both changes.
    p.SetTheyTransType(eTheyHuman);
    p.SetAltOnly(false);
    EXPECT_EQ(p.GetTransPOS(), jnoun);
    EXPECT_EQ(p.GetTheyTransType(), eTheyHuman);
    EXPECT_EQ(p.GetPValue(), 77);
    EXPECT_EQ(p.GetParaID(), 123456);
    EXPECT_FALSE(fp.GetAltOnly()) << "the paraphrase's alt-only bit is its own";

    Dict_Semantics_E_Source semantics(Semantics_E_Source("SUBJ human"));
    p.SetSemantics(semantics);
    EXPECT_FALSE(p.GetSemantics().IsBlank());
    EXPECT_FALSE(p.PeekSemantics()->IsBlank());
}

TEST_F(TemporaryEntries, StoreEmptyTextsAndDomainSetsAsNone) {
    Paraphrase_EX p = dictionary.CreateNewEntry("ward").CreateNewFinePOS().CreateNewParaphrase();
    EXPECT_EQ(p.GetCookedTranslation(), "");
    EXPECT_EQ(p.GetTransplant(), "");

    DomainIDSet medical;
    medical.Set(32);
    p.SetDomainIDSet(medical);
    ASSERT_NE(p.PeekDomainIDSet(), nullptr);
    EXPECT_EQ(*p.PeekDomainIDSet(), medical);
    // Storing an empty set brings the null pointer back. GetDomainIDSet() still returns a set by
    // value, so callers that do not peek need no null check.
    p.SetDomainIDSet(DomainIDSet());
    EXPECT_EQ(p.PeekDomainIDSet(), nullptr);
    EXPECT_FALSE(p.GetDomainIDSet().Any());

    // A text is stored first so that the empty string has something to clear.
    p.SetTransplant("zxqX");
    EXPECT_EQ(p.GetTransplant(), "zxqX");
    p.SetTransplant("");
    EXPECT_EQ(p.GetTransplant(), "");
    p.SetCookedTranslation("abc");
    p.SetCookedTranslation("");
    EXPECT_EQ(p.GetCookedTranslation(), "");
}

TEST_F(TemporaryEntries, MakeTheRawTranslationFromTheCookedOne) {
    FinePOS_EX fp = dictionary.CreateNewEntry("write").CreateNewFinePOS();
    fp.SetFinePOS(FindPOS_E_Source("VT01"));
    Paraphrase_EX p = fp.CreateNewParaphrase();
    // The parts of speech on both sides are set before the translation is read, since the raw form
    // needs an ending: {書}k- loses its braces, and k- becomes く.
    p.SetTransPOS(FindPOS_J_Target("VCk"));
    p.SetCookedTranslation(sjis("{書}k-"));
    EXPECT_EQ(utf8(p.GetRawTranslation()), "書く");
    // Setting the raw form has no effect here: it is made from the cooked one, which still says
    // {書}k-. Clearing the cooked text therefore empties the raw one too.
    p.SetRawTranslation(sjis("読む"));
    EXPECT_EQ(utf8(p.GetRawTranslation()), "書く");
    EXPECT_EQ(utf8(p.GetCookedTranslation()), "{書}k-");
    p.SetCookedTranslation("");
    EXPECT_EQ(p.GetRawTranslation(), "");
}

TEST_F(TemporaryEntries, FollowersUseTheirBaseFormsParaphrasesAndWeights) {
    FinePOS_EX a = withParaphrase(dictionary.CreateNewEntry("take"), "A's");
    a.SetDomainWeights({{32, 9}});
    FinePOS_EX b = dictionary.CreateNewEntry("took").CreateNewFinePOS();

    // A fine POS without a base form names itself as its base, so callers get a usable handle and
    // need no test for null.
    EXPECT_TRUE(b.GetBaseForm() == b);
    EXPECT_EQ(chain(b), FinePOSes{b});

    b.SetBaseForm(a);
    EXPECT_TRUE(b.GetBaseForm() == a);
    // Nothing was added to b; the paraphrase and the weight of 9 are read from a.
    EXPECT_EQ(translations(b), std::vector<std::string>{"A's"});
    EXPECT_EQ(b.PeekDomainWeightsListSize(), 1u);
    EXPECT_EQ(b.GetDomainWeights()[0].weight, 9);
    // Paraphrases of a follower come with the entry that owns them.
    EXPECT_TRUE((*b.GetParaphraseIterator()).GetOwningEntry() == a.GetOwningEntry());
    EXPECT_EQ(chain(a), (FinePOSes{a, b}));
    EXPECT_EQ(chain(b), (FinePOSes{a, b}));

    // Paraphrases and weights belong to the base, so changing them through a follower is refused
    // with an exception, even when the paraphrase passed in does exist on the base.
    EXPECT_THROW(b.CreateNewParaphrase(), CannotSetThatOnCF);
    EXPECT_THROW(b.SetDomainWeights({}), CannotSetThatOnCF);
    EXPECT_THROW(b.RemoveParaphrase(*a.GetParaphraseIterator()), CannotSetThatOnCF);
    EXPECT_EQ(translations(a), std::vector<std::string>{"A's"}) << "a refusal changes nothing";

    // A follower made its own base leaves the chain alone.
    b.SetBaseForm(b);
    EXPECT_EQ(chain(b), FinePOSes{b});
    EXPECT_EQ(chain(a), FinePOSes{a});
    EXPECT_TRUE(translations(b).empty());
}

TEST_F(TemporaryEntries, ABaseFormThatGainsABaseHandsOnItsFollowers) {
    Entry_EX entry = dictionary.CreateNewEntry("go");
    FinePOS_EX x = entry.CreateNewFinePOS();
    FinePOS_EX y = entry.CreateNewFinePOS();
    FinePOS_EX a = entry.CreateNewFinePOS();
    FinePOS_EX b = entry.CreateNewFinePOS();
    FinePOS_EX c = entry.CreateNewFinePOS();
    // Two chains are built, x with y and a with b and c. A new follower goes directly after the
    // base, which is why c stands before b.
    y.SetBaseForm(x);
    b.SetBaseForm(a);
    c.SetBaseForm(a);  // a's chain: a, c, b
    EXPECT_EQ(chain(a), (FinePOSes{a, c, b}));

    // The base a moves alone. Its former followers do not come along under x: c, the first of
    // them, becomes the base of b.
    a.SetBaseForm(x);
    EXPECT_EQ(chain(x), (FinePOSes{x, a, y})) << "inserted directly after its new base";
    EXPECT_EQ(chain(c), (FinePOSes{c, b})) << "the first follower is the base of the rest";
    EXPECT_TRUE(b.GetBaseForm() == c);

    // Given a follower as its base, a fine POS takes that follower out of its chain first.
    b.SetBaseForm(y);
    EXPECT_EQ(chain(y), (FinePOSes{y, b}));
    EXPECT_EQ(chain(x), (FinePOSes{x, a}));
    EXPECT_EQ(chain(c), FinePOSes{c});
}

TEST_F(TemporaryEntries, RemovingABaseFormLeavesItsFirstFollowerAsBase) {
    Entry_EX entry = dictionary.CreateNewEntry("run");
    FinePOS_EX base = withParaphrase(entry, "base");
    FinePOS_EX f1 = entry.CreateNewFinePOS();
    FinePOS_EX f2 = entry.CreateNewFinePOS();
    f1.SetBaseForm(base);
    f2.SetBaseForm(base);  // base, f2, f1
    // The next in the chain, f2, takes over as base of f1. The paraphrase goes with the removed
    // base and is not handed on, so f1 has none left to show.
    entry.RemoveFinePOS(base);
    EXPECT_EQ(collect(entry.GetFinePOSIterator()), (FinePOSes{f2, f1}));
    EXPECT_EQ(chain(f1), (FinePOSes{f2, f1}));
    EXPECT_TRUE(translations(f1).empty());

    // A fine POS of another entry is not this entry's to remove.
    FinePOS_EX elsewhere = dictionary.CreateNewEntry("ran").CreateNewFinePOS();
    entry.RemoveFinePOS(elsewhere);
    EXPECT_EQ(collect(elsewhere.GetOwningEntry().GetFinePOSIterator()), FinePOSes{elsewhere});
    EXPECT_EQ(collect(entry.GetFinePOSIterator()).size(), 2u);

    // This works only because f2 is now a base; as a follower it would throw CannotSetThatOnCF.
    // The newer of the two is removed, so the older one must remain.
    Paraphrase_EX kept = f2.CreateNewParaphrase();
    Paraphrase_EX gone = f2.CreateNewParaphrase();
    f2.RemoveParaphrase(gone);
    EXPECT_EQ(collect(f2.GetParaphraseIterator()), std::vector<Paraphrase_EX>{kept});
}

TEST_F(TemporaryEntries, DeletingAnEntryFreesNoFinePOSThatOthersStillUse) {
    FinePOS_EX follower = dictionary.CreateNewEntry("went").CreateNewFinePOS();
    FinePOS_EX other = dictionary.CreateNewEntry("gone").CreateNewFinePOS();
    {
        Entry_EX go = dictionary.CreateNewEntry("go");
        FinePOS_EX base = withParaphrase(go, "{行}k-");
        follower.SetBaseForm(base);
        // This link is made second, so the chain is base, other, follower, and other is next in
        // line when the base goes.
        other.SetBaseForm(base);
        EXPECT_EQ(translations(follower).size(), 1u);
        // The entry leaves the dictionary here, but the two local handles still refer to it until
        // the block closes.
        dictionary.RemoveEntry(go);
    }  // the last handle on "go" goes here
    EXPECT_EQ(chain(follower), (FinePOSes{other, follower}));
    EXPECT_TRUE(other.GetBaseForm() == other);
    EXPECT_TRUE(translations(follower).empty());
    // Adding a paraphrase proves that other is a full base now: it accepts the call, and follower
    // reads the new text through it.
    other.CreateNewParaphrase().SetCookedTranslation("new");
    EXPECT_EQ(translations(follower), std::vector<std::string>{"new"});
}

TEST_F(TemporaryEntries, RemoveAllFinePOSesWalksSafely) {
    Entry_EX entry = dictionary.CreateNewEntry("stroke");
    FinePOS_EX base = withParaphrase(entry, "one");
    withParaphrase(entry, "two");
    FinePOS_EX follower = entry.CreateNewFinePOS();
    // With the link from outside added below, the chain runs base, outside, follower and spans two
    // entries, two of its members lying in the entry about to be emptied.
    follower.SetBaseForm(base);
    FinePOS_EX outside = dictionary.CreateNewEntry("strokes").CreateNewFinePOS();
    outside.SetBaseForm(base);

    // Each removal can relink the chain while the list is being walked. At the end outside must
    // stand alone, with no link to a removed fine POS.
    entry.RemoveAllFinePOSes();
    EXPECT_TRUE(entry.GetFinePOSIterator().IsAtEnd());
    EXPECT_EQ(chain(outside), FinePOSes{outside});
    entry.RemoveAllFinePOSes();  // nothing left: nothing to do
    EXPECT_TRUE(entry.GetFinePOSIterator().IsAtEnd());
}

TEST_F(TemporaryEntries, FinePOSHandlesCompareByEntryAndCookie) {
    Entry_EX entry = dictionary.CreateNewEntry("pulse");
    FinePOS_EX one = entry.CreateNewFinePOS();
    FinePOS_EX two = entry.CreateNewFinePOS();
    // The entry is fetched again by look-up, so equality has to rest on the entry and the cookie
    // and not on using the same handle object.
    Entry_EX sameEntry = *dictionary.Lookup("pulse");
    FinePOS_EX again(sameEntry, one.GetFinePosCookieID());
    EXPECT_TRUE(again == one);
    EXPECT_FALSE(again == two);

    std::map<FinePOS_EX, int, FinePOS_EX_MapSorter> byFinePOS;
    byFinePOS[one] = 1;
    byFinePOS[two] = 2;
    // The rebuilt handle must land on the key of one and overwrite its value: two keys remain, and
    // one now gives 3.
    byFinePOS[again] = 3;
    EXPECT_EQ(byFinePOS.size(), 2u);
    EXPECT_EQ(byFinePOS[one], 3);

    Paraphrase_EX p = one.CreateNewParaphrase();
    std::map<Paraphrase_EX, int, Paraphrase_EX_MapSorter> byParaphrase;
    byParaphrase[p] = 1;
    // Paraphrase handles follow the same rule: this one replaces the value stored for p, while the
    // new paraphrase on the next line gets a key of its own.
    byParaphrase[Paraphrase_EX(sameEntry, p.GetParaphraseCookieID())] = 2;
    byParaphrase[one.CreateNewParaphrase()] = 3;
    EXPECT_EQ(byParaphrase.size(), 2u);
    EXPECT_EQ(byParaphrase[p], 2);
}

TEST_F(TemporaryEntries, OutliveTheirDictionaryWithoutReachingBack) {
    // Declared outside the block so that it can hold the entry after the dictionary has been
    // destroyed.
    CanBeNull<Entry_EX> survivor;
    {
        Dictionary_EX_Temporary shortLived;
        Entry_EX entry = addWord(shortLived, "orphan");
        FinePOS_EX fp = *entry.GetFinePOSIterator();
        fp.CreateNewParaphrase();
        // The learning value gives the dictionary something recorded for this fine POS and
        // paraphrase, and the removals after the block must work although that dictionary is gone.
        shortLived.GetDictionaryLearningInterface(true)->SetLearningValue(fp, *fp.GetParaphraseIterator(), 0.5f);
        survivor.Set(entry);
    }
    EXPECT_EQ(survivor->GetSrcText(), "orphan");
    // The entry no longer has a dictionary to name, so the call throws instead of returning a
    // handle to a destroyed one.
    EXPECT_THROW(survivor->GetDictionary(), std::logic_error);
    FinePOS_EX fp = *survivor->GetFinePOSIterator();
    // One paraphrase was created in the block and the other came with addWord.
    EXPECT_EQ(collect(fp.GetParaphraseIterator()).size(), 2u);
    // Removing parts changes only what the entry itself holds, so it must succeed without a
    // dictionary.
    fp.RemoveParaphrase(*fp.GetParaphraseIterator());
    survivor->RemoveAllFinePOSes();
    EXPECT_TRUE(survivor->GetFinePOSIterator().IsAtEnd());
}
