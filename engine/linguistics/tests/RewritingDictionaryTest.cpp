#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

namespace {

Dictionary_EX_Temporary DictionaryWithID(std::uint16_t id, std::initializer_list<const char*> words = {}) {
    Dictionary_EX_Temporary dictionary;
    dictionary.SetID(id);
    for (const char* word : words) dictionary.CreateNewEntry(word).CreateNewFinePOS();
    return dictionary;
}

std::size_t LevelsOf(std::uint16_t id) {
    RewritingDictionary_EX view(DictionaryWithID(id));
    return dynamic_cast<RewritingDictionaryRep_<Dictionary_EX>*>(view.GetRep())->CountRuleSets();
}

std::vector<std::string> Headwords(ForwardIterator<Entry_EX> it) {
    std::vector<std::string> out;
    for (; !it.IsAtEnd(); ++it) out.push_back((*it).GetSrcText());
    return out;
}

// Offers the key as it is, with an acceptor that puts a lowered copy of what is found into the
// view's own dictionary.
class CopyingRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_ {
public:
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback*) override {
        return RuleResultsIterator(
            {RuleApplicationResult<Entry_EX>(key, EntryAcceptor<Entry_EX>(new PValueLoweringEntryAcceptor))});
    }
    RuleSetRep_* Clone() const override { return new CopyingRuleSetRep; }
};

}  // namespace

TEST(RewritingDictionary, RuleSetLevelsFollowTheDictionaryKind) {
    // User dictionaries get the placeholder level in front, technical ones the first-word suffixes.
    EXPECT_EQ(LevelsOf(1), 5u);
    EXPECT_EQ(LevelsOf(998), 5u);
    for (std::uint16_t id : {100, 997, 10000, 30000}) EXPECT_EQ(LevelsOf(id), 6u) << id;
}

TEST(RewritingDictionary, LooksUpThroughItsLevelsAndRefusesChanges) {
    Dictionary_EX_Temporary wrapped = DictionaryWithID(1, {"well-known", "wellknown", "walk"});
    RewritingDictionary_EX view(wrapped);
    EXPECT_EQ(view.GetID(), 1);
    EXPECT_THROW(view.SetID(5), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(view.CreateNewEntry("x"), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_THROW(view.LookupPrefix("w"), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_FALSE(view.IsModifyable());

    const std::vector<std::string> found = Headwords(view.Lookup("well-known"));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "well-known");
    EXPECT_NE(std::find(found.begin(), found.end(), "wellknown"), found.end()) << "the joined form";
    EXPECT_TRUE(view.Lookup(std::string(256, 'a')).IsAtEnd());
    EXPECT_TRUE(view.Lookup("nothing").IsAtEnd());

    // Clones advance independently.
    ForwardIterator<Entry_EX> a = view.Lookup("well-known");
    ForwardIterator<Entry_EX> b = a;
    EXPECT_EQ(Headwords(a), Headwords(b));
}

TEST(RewritingDictionary, NamedInterfaces) {
    Dictionary_EX_Temporary wrapped = DictionaryWithID(1, {"etc."});
    RewritingDictionary_EX view(wrapped);
    EXPECT_EQ(view.GetNamedInterface("DictionaryLearningInterface"), nullptr);
    DictionaryInterface_* lower = view.GetNamedInterface(LowerCaseWordsInterface_::kInterfaceName);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(view.GetNamedInterface(LowerCaseWordsInterface_::kInterfaceName), lower);
    ASSERT_NE(view.GetCanUseUpPeriodInterface(), nullptr);
    EXPECT_TRUE(view.GetCanUseUpPeriodInterface()->IsInInitialStringTable("etc."));
    EXPECT_FALSE(view.GetCanUseUpPeriodInterface()->IsInInitialStringTable("walk."));
    // Anything else is the wrapped dictionary's answer.
    EXPECT_EQ(view.GetAlmightyIdiomInterface(), wrapped.GetAlmightyIdiomInterface());
}

TEST(RewritingDictionary, ReverseMapKeepsTheFirstOriginalOfEachCopy) {
    Dictionary_EX_Temporary wrapped = DictionaryWithID(1, {"dose"});
    Dictionary_EX_Temporary rewritten = DictionaryWithID(1);
    auto* rep = new RewritingDictionary_EX_Rep(wrapped, rewritten, {RuleSet<Entry_EX>(new CopyingRuleSetRep)});
    Dictionary_EX view(rep);
    rep->SetReverseMapping(true);
    ForwardIterator<Entry_EX> it = view.Lookup("dose");
    ASSERT_FALSE(it.IsAtEnd());
    const Entry_EX copy = *it;
    EXPECT_TRUE(rep->IsFromDict(copy));
    EXPECT_EQ(copy.GetDictionary().GetRep(), rewritten.GetRep());
    const Entry_EX original = rep->MapToOriginal(copy);
    EXPECT_EQ(original.GetDictionary().GetRep(), wrapped.GetRep());
    EXPECT_EQ(rep->MapToOriginal(original).GetRep(), original.GetRep());
    EXPECT_EQ(rep->GetReverseMap()->size(), 1u);
    rep->SetReverseMapping(false);
    // Without a map a copy stands for itself rather than for unknown memory.
    EXPECT_EQ(rep->MapToOriginal(copy).GetRep(), copy.GetRep());
}

TEST(RewritingCompositeDictionary, MembersAreViewsAndEntriesMapBack) {
    const std::vector<Dictionary_EX> dictionaries = {DictionaryWithID(1, {"walk"}), DictionaryWithID(100, {"dose"}),
                                                     DictionaryWithID(10000)};
    RewritingCompositeDictionary_XX composite(dictionaries);
    const auto& members = composite.GetRep()->GetMembers();
    ASSERT_EQ(members.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        auto* view = dynamic_cast<RewritingDictionaryRep_<Dictionary_EX>*>(members[k].GetRep());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetWrapped().GetRep(), dictionaries[k].GetRep());
    }
    EXPECT_FALSE(composite.GetAllowReverseEntryMapping());
    composite.SetAllowReverseEntryMapping(true);
    EXPECT_TRUE(composite.GetAllowReverseEntryMapping());

    ForwardIterator<Entry_EX> found = composite.Lookup("walk");
    ASSERT_FALSE(found.IsAtEnd());
    const Entry_EX entry = *found;
    EXPECT_EQ(composite.MapToOriginal(entry).GetRep(), entry.GetRep());
    ForwardIterator<Entry_EX> mapped = composite.MapToOriginal(found);
    EXPECT_EQ(Headwords(mapped), Headwords(found));
    EXPECT_EQ((*found).GetRep(), entry.GetRep()) << "the given iterator stays";

    // An entry of no member maps to itself.
    Dictionary_EX_Temporary other = DictionaryWithID(2, {"walk"});
    const Entry_EX stranger = *other.Lookup("walk");
    EXPECT_EQ(composite.MapToOriginal(stranger).GetRep(), stranger.GetRep());
}

namespace {

void AddWord(Dictionary_EX& dictionary, const char* word, const char* pos, const char* japanese) {
    FinePOS_EX finePOS = dictionary.CreateNewEntry(word).CreateNewFinePOS();
    finePOS.SetFinePOS(FindPOS_E_Source(pos));
    finePOS.SetPValue(100);
    finePOS.CreateNewParaphrase().SetCookedTranslation(japanese);
}

// A general, a technical and a user dictionary: "restart" is a word of the first and the last,
// its stem of the first two, so one affix level stops at the key in one member and goes on to
// the stem in another.
std::vector<Dictionary_EX> ThreeMembers() {
    Dictionary_EX_Temporary general = DictionaryWithID(1), technical = DictionaryWithID(100),
                            user = DictionaryWithID(10000);
    AddWord(general, "start", "VT01", "始める");
    AddWord(general, "restart", "VT01", "再開する");
    AddWord(general, "king", "N", "王");
    AddWord(general, "color", "N", "色");
    AddWord(technical, "start", "VT01", "起動する");
    AddWord(technical, "kingdom", "N", "王国");
    AddWord(technical, "well known", "ADJ", "周知の");
    AddWord(user, "restart", "VT01", "再起動する");
    AddWord(user, "--", "N", "ダッシュ");
    return {general, technical, user};
}

// Each entry found, in order, with what tells rewritten and derived entries apart.
std::vector<std::string> Found(ForwardIterator<Entry_EX> it) {
    std::vector<std::string> out;
    for (; !it.IsAtEnd(); ++it) {
        const Entry_EX entry = *it;
        std::string line = entry.GetSrcText() + " @" + std::to_string(entry.GetDictionary().GetID());
        for (auto f = entry.GetFinePOSIterator(); !f.IsAtEnd(); ++f) {
            line += " " + std::to_string((*f).GetPValue());
            for (auto p = (*f).GetParaphraseIterator(); !p.IsAtEnd(); ++p) line += " " + (*p).GetCookedTranslation();
        }
        out.push_back(line);
    }
    return out;
}

// Looks each key up at each speed over a composite of the members, with a look-up dump (which
// turns off the shared candidates and every shortcut) and without, and expects both to find the
// same entries in the same order and to tell the callback the same. Twice each time: the second
// look-up meets the candidates the first one left.
void ExpectTheSameWithAndWithoutTheDump(const std::function<std::vector<Dictionary_EX>()>& members,
                                        const std::vector<const char*>& keys) {
    for (int speed : {-1, 0, 50, 85}) {
        for (const char* key : keys) {
            std::vector<std::string> results[2];
            bool found[2] = {};
            for (int plain = 0; plain < 2; ++plain) {
                std::ostringstream dump;
                dictlookdump = plain ? nullptr : &dump;
                RewritingCompositeDictionary_XX composite(members());
                RecordingCallback callback(speed);
                MaybeAnyLongerCallback* passed = speed < 0 ? nullptr : &callback;
                for (int round = 0; round < 2; ++round)
                    results[plain] = Found(composite.GetRep()->Lookup(key, std::strlen(key), passed));
                found[plain] = callback.Found();
                dictlookdump = nullptr;
            }
            EXPECT_EQ(results[1], results[0]) << key << " at speed " << speed;
            EXPECT_EQ(found[1], found[0]) << key << " at speed " << speed;
        }
    }
}

}  // namespace

TEST(RewritingCompositeDictionary, SharedCandidatesFindWhatEachViewFindsAlone) {
    // The views of a composite share their candidate keys; with a look-up dump each view makes
    // its own as it goes. Both must find the same entries in the same order and tell the
    // callback the same.
    ExpectTheSameWithAndWithoutTheDump(ThreeMembers, {"restart", "Restart", "restarts", "kingdom", "kings", "colour",
                                                      "well-known", "re-start", "start-", "zxjDASH", "start restart",
                                                      "king's"});
}

TEST(RewritingCompositeDictionary, ASearchKeepsItsCandidatesWhileTheCacheStartsOver) {
    // The thread's candidate cache starts over when full; a search under way goes on walking
    // the lists it holds, and finds what a search left alone finds.
    for (const char* key : {"colour", "Restart", "re-start", "well-known", "zxjDASH", "Kingdom"}) {
        RewritingCompositeDictionary_XX alone(ThreeMembers());
        const std::vector<std::string> expected = Found(alone.GetRep()->Lookup(key, std::strlen(key), nullptr));
        ASSERT_FALSE(expected.empty()) << key;

        RewritingCompositeDictionary_XX composite(ThreeMembers()), other(ThreeMembers());
        ForwardIterator<Entry_EX> held = composite.GetRep()->Lookup(key, std::strlen(key), nullptr);
        for (int i = 0; i < 6000; ++i) {
            const std::string filler = "unkings" + std::to_string(i) + " re" + std::to_string(i) + "s";
            Found(other.GetRep()->Lookup(filler.c_str(), filler.size(), nullptr));
        }
        EXPECT_EQ(Found(held), expected) << key;
    }
}

namespace {

// A dictionary whose headwords never change, as a compiled one's: it has a fixed look-up slot
// of its own and tells of longer headwords only when one begins with the key, so searches may
// take the shortcuts such dictionaries allow.
class SettledDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    explicit SettledDictionaryRep(std::uint16_t id) {
        SetID(id);
        // Test numbers from the top down: the process's compiled dictionaries take theirs from 0.
        static int next = kFixedLookupSlots;
        fSlot = --next;
    }
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override {
        const std::size_t n = ::strnlen(text, length);
        if (callback) {
            const std::string key = FoldedKey_E_Source(text, n);
            for (auto it = GetEntryIterator_start(); it != GetEntryIterator_end(); ++it) {
                const std::string headword = (*it).GetSrcText();
                const std::string folded = FoldedKey_E_Source(headword.c_str(), headword.size());
                if (folded.compare(0, key.size(), key) == 0) {
                    callback->FoundOne();
                    break;
                }
            }
        }
        return DictionaryRep_EX_Temporary::Lookup(text, length, nullptr);
    }
    int FixedLookupSlot() override { return fSlot; }

private:
    int fSlot;
};

// Multi-word headwords whose first words the levels reach in other forms: by case, by a
// first-word suffix (technical), a stripped prefix, a spelling; and a user dictionary's.
std::vector<Dictionary_EX> SettledMembers(Dictionary_EX_Temporary user) {
    Dictionary_EX general(new SettledDictionaryRep(1)), technical(new SettledDictionaryRep(100));
    for (const char* word : {"head start", "Head Office", "happy days", "start up", "color chart", "he", "failed", "start"})
        AddWord(general, word, "N", "見出し");
    for (const char* word : {"look after", "kingdom come", "Heart Failure"}) AddWord(technical, word, "N", "専門");
    return {general, technical, user};
}

}  // namespace

TEST(RewritingCompositeDictionary, MultiWordKeysFindWhatAFullSearchFinds) {
    // Over dictionaries whose headwords never change a key of several words may be answered
    // without a search when no form of its first word begins a headword; it must answer what
    // the search answers (the look-up dump turns every shortcut off).
    Dictionary_EX_Temporary user = DictionaryWithID(10000);
    const std::vector<Dictionary_EX> members = SettledMembers(user);
    ExpectTheSameWithAndWithoutTheDump(
        [&] { return members; },
        {"head start", "Head start", "HEAD START", "head office", "HEAD office", "he failed", "He failed",
         "heads start", "looks after", "looked after", "Looking after", "unhappy days", "Unhappy days",
         "restart up", "Restart up", "colour chart", "heart failure", "HEART FAILURE", "hearts failure",
         "kingdoms come", "he  failed", "he failed now", "start it", "heeead start", "he-ad start",
         "mchead start", "he\tfailed", "he "});
    // Without the user's dictionary (which tells of longer headwords whatever the key), the
    // forms the levels reach are told of, and a first word that begins nothing tells nothing:
    // the table above is not vacuous.
    RewritingCompositeDictionary_XX settled({members[0], members[1]});
    auto told = [&](const char* key) {
        RecordingCallback callback(0);
        Found(settled.GetRep()->Lookup(key, std::strlen(key), &callback));
        return callback.Found();
    };
    for (const char* key : {"HEAD START", "head office", "looks after", "restart up", "colour chart",
                            "hearts failure", "heeead start"})
        EXPECT_TRUE(told(key)) << key;
    for (const char* key : {"he failed", "He failed now", "start it"}) EXPECT_FALSE(told(key)) << key;
}

TEST(RewritingCompositeDictionary, AUserDictionaryGainingAPhraseIsSearchedAfresh) {
    // A user's dictionary changes while views over it live: a phrase whose first word begins
    // none of its headwords is found once the user adds it.
    Dictionary_EX_Temporary user = DictionaryWithID(10000);
    AddWord(user, "start", "N", "開始");
    const std::vector<Dictionary_EX> members = SettledMembers(user);
    RewritingCompositeDictionary_XX composite(members);
    auto lookUp = [&](const char* key, bool* told) {
        RecordingCallback callback(0);
        std::vector<std::string> found = Found(composite.GetRep()->Lookup(key, std::strlen(key), &callback));
        *told = callback.Found();
        return found;
    };
    bool told = false;
    EXPECT_TRUE(lookUp("she failed", &told).empty());
    AddWord(user, "she failed", "N", "彼女は失敗した");
    const std::vector<std::string> found = lookUp("she failed", &told);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().substr(0, found.front().find(' ', 4)), "she failed");
    EXPECT_TRUE(told);
    AddWord(user, "sheer luck", "N", "まぐれ");
    EXPECT_EQ(lookUp("Sheer luck", &told).size(), 1u);
}
