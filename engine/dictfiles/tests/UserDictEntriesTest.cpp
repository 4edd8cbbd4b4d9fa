// Entries, entry groups, iterators and learning over a real user dictionary file.
#include "UserDictFixture.h"

#include "engine/dictfiles/UserDictPOS.h"
#include "engine/dictfiles/UserDictRecords.h"

#include <gtest/gtest.h>

using namespace udtest;
using Kind = UDEntryGroupInfo_EX::Kind;

namespace {

class UserDictEntries : public ::testing::Test {
protected:
    TempUD file;
    // The dictionary is opened from `file`, and `groups` is taken from the dictionary, so these
    // members must stay in this order.
    Dictionary_EX dict = file.Open();
    UD35EntryGroupInterface_EJ* groups = Groups(dict);

    void Add(const UDEntryGroupInfo_EX& info) { groups->CreateNew(info, false); }
    // Five groups with the headword run in two of them. The forms of a verb stand in the order
    // base, past, past participle, third person and -ing form; an empty string keeps the place of
    // a missing one. The number after the translation is 2 for run, which yields an intransitive
    // and a transitive row for each form, and 0 for write, which yields one row.
    void AddSample() {
        Add(Group(Kind::kNoun, {"run", "runs"}, "走り"));
        Add(Group(Kind::kVerb, {"run", "ran", "", "runs", "running"}, "走る", 2));
        Add(Group(Kind::kNoun, {"Tokyo"}, "東京"));
        Add(Group(Kind::kVerb, {"write", "wrote", "written"}, "書く", 0));
        Add(Group(Kind::kPhrase, {"in front of"}, "の前に"));
    }
    Entry_EX One(const std::string& word) {
        auto found = Entries(dict.Lookup(word));
        EXPECT_EQ(found.size(), 1u) << word;
        // With no entry found, at() throws and ends the test, so the callers never go on with a
        // missing entry.
        return found.at(0);
    }
};

TEST_F(UserDictEntries, AddedGroupsReadBackAsEntriesWithTheirFinePOSAndJapanese) {
    AddSample();
    // 'run' as a noun and as a verb: one entry over both records, noun row 2, verb rows 6 and 7.
    Entry_EX run = One("run");
    // The entry joins both records, one for the noun group and one for the verb group.
    EXPECT_EQ(static_cast<EntryRep_EJ_35UserDict*>(run.GetRep())->IDs().size(), 2u);
    EXPECT_EQ(Rows(run), (std::vector<unsigned>{2, 6, 7}));
    std::vector<std::string> names;
    for (auto fp = run.GetFinePOSIterator(); !fp.IsAtEnd(); ++fp) names.push_back(POS_E_SourceName((*fp).GetFinePOS()));
    EXPECT_EQ(names, (std::vector<std::string>{"N", "VI01", "VT01"}));
    auto fp = run.GetFinePOSIterator();
    Paraphrase_EX noun = *(*fp).GetParaphraseIterator();
    EXPECT_EQ(noun.GetRawTranslation(), Sjis("走り"));
    EXPECT_FALSE(noun.GetCookedTranslation().empty());
    // The fine POS come in row order: noun, intransitive, transitive. Two steps from the noun
    // therefore reach the transitive one.
    ++fp;
    ++fp;
    Paraphrase_EX transitive = *(*fp).GetParaphraseIterator();
    EXPECT_EQ(transitive.GetRawTranslation(), Sjis("走る"));
    EXPECT_EQ(transitive.GetTransplant(), "(NP* : +wo:Acc)");
    ++fp;
    EXPECT_TRUE(fp.IsAtEnd());

    // Case of the key does not matter to the look-up.
    EXPECT_EQ(Entries(dict.Lookup("RUN")).size(), 1u);

    // A capital initial makes a proper noun with proper-noun semantics.
    Entry_EX tokyo = One("Tokyo");
    // An ordinary noun such as run has row 2, so row 4 shows that the capital letter alone changed
    // the kind of noun.
    EXPECT_EQ(Rows(tokyo), (std::vector<unsigned>{4}));
    Paraphrase_EX city = *(*tokyo.GetFinePOSIterator()).GetParaphraseIterator();
    // Only the Dict_Semantics_E_Source part of the semantics is compared, byte for byte.
    EXPECT_EQ(std::memcmp(&static_cast<const Dict_Semantics_E_Source&>(city.GetSemantics()),
                          &GetDefaultProperNounSemantics(), sizeof(Dict_Semantics_E_Source)),
              0);

    // Without a past participle the past doubles as it (rows 30, 31); with one ("Y") the past
    // and the participle are separate (rows 10, 11 and 12, 13).
    EXPECT_EQ(Rows(One("ran")), (std::vector<unsigned>{30, 31}));
    // Both forms of write were given, so wrote and written each have a row of their own, unlike
    // ran, whose rows 30 and 31 serve as past and participle at once.
    EXPECT_EQ(Rows(One("wrote")), (std::vector<unsigned>{23}));
    EXPECT_EQ(Rows(One("written")), (std::vector<unsigned>{24}));
}

TEST_F(UserDictEntries, VerbFormsKnowTheirBaseFormAndConjugations) {
    AddSample();
    // The first fine POS of ran is the intransitive one, row 30, so the forms counted below belong
    // to that use of the verb.
    FinePOS_EX past = *One("ran").GetFinePOSIterator();
    FinePOS_EX base = past.GetBaseForm();
    EXPECT_EQ(Headword(base.GetOwningEntry()), "run");
    int forms = 0;
    for (auto cf = past.GetCFIterator_start(); !cf.IsAtEnd(); ++cf) ++forms;
    EXPECT_EQ(forms, 4);  // run, ran, runs, running: the intransitive ones
}

TEST_F(UserDictEntries, PhraseFeatureIsItsOwnWord) {
    AddSample();
    FinePOS_EX phrase = *One("in front of").GetFinePOSIterator();
    // The feature is made from the headword itself, with its blanks turned into underscores.
    EXPECT_STREQ(phrase.GetFeatureSets().Get(0), "in_front_of");
    EXPECT_STREQ(POS_E_SourceName(phrase.GetFinePOS()), "PP");
}

TEST_F(UserDictEntries, ARepeatedGroupIsRefusedWith204AndNothingIsWritten) {
    AddSample();
    auto before = file.Bytes();
    // Refusals are thrown as a bare std::uint16_t. A catch clause converts no numbers, so a
    // handler for int would miss them.
    try {
        Add(Group(Kind::kNoun, {"Tokyo"}, "東京"));
        FAIL() << "no refusal";
    } catch (std::uint16_t code) {
        EXPECT_EQ(code, 204);
    }
    // The whole file is compared, so a refusal that wrote something and then gave up would show.
    EXPECT_EQ(file.Bytes(), before);
    EXPECT_EQ(groups->GetCount(), 5u);
}

TEST_F(UserDictEntries, EveryValidationCodeRefusesBeforeAnythingIsWritten) {
    // One byte more than the longest word accepted; the end of the test adds one of 79.
    const std::string longWord(80, 'a');
    struct Case {
        const char* what;
        UDEntryGroupInfo_EX info;
        std::uint16_t code;
    };
    // Takes the description by value, so each case changes a copy and differs from a valid group
    // in one field.
    auto with = [](UDEntryGroupInfo_EX info, auto change) {
        change(info);
        return info;
    };
    const UDEntryGroupInfo_EX noun = Group(Kind::kNoun, {"apple"}, "林檎");
    const UDEntryGroupInfo_EX verb = Group(Kind::kVerb, {"eat"}, "食べる", 0);
    // The order of the checks matters where a case breaks two rules. The form of 128 + 1 + 127 =
    // 256 bytes also has words over 79 bytes, yet it must give 206 for its whole length and not
    // 203 for a word. The byte \x82 opens a two-byte Shift-JIS character that never ends. The
    // blank translation includes a full-width blank, which must count as blank too.
    std::vector<Case> cases = {
        {"blank translation", with(noun, [](auto& i) { i.translation = Sjis("　 "); }), 206},
        {"translation too long", with(noun, [](auto& i) { i.translation = std::string(1024, 'x'); }), 206},
        {"no forms", with(noun, [](auto& i) { i.forms[0] = "  "; }), 206},
        {"form too long", with(noun, [](auto& i) { i.forms[0] = std::string(128, 'a') + " " + std::string(127, 'b'); }),
         206},
        {"translation not Shift-JIS", with(noun, [](auto& i) { i.translation = "\x82"; }), 306},
        {"answer not Shift-JIS", with(noun, [](auto& i) { i.jposAnswer = "\x82"; }), 306},
        {"answer too long", with(noun, [](auto& i) { i.jposAnswer = std::string(1040, 'x'); }), 203},
        {"word of 80 bytes", with(noun, [&](auto& i) { i.forms[0] = "an " + longWord; }), 203},
        {"answer not on the menu", with(noun, [](auto& i) { i.jposAnswer = "nonsense"; }), 301},
        {"unknown postposition", with(verb, [](auto& i) { i.postposition = Sjis("は"); }), 310},
        {"non-ASCII form", with(noun, [](auto& i) { i.forms[0] = Sjis("りんご"); }), 311},
    };
    auto before = file.Bytes();
    for (const Case& c : cases) {
        try {
            Add(c.info);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (std::uint16_t code) {
            EXPECT_EQ(code, c.code) << c.what;
        }
    }
    // One comparison after the loop covers all the cases, since none of them may have changed the
    // file.
    EXPECT_EQ(file.Bytes(), before);
    // The normalised form of exactly 255 bytes and a word of 79 are fine.
    Add(with(noun, [&](auto& i) { i.forms[0] = std::string(79, 'a'); }));
    EXPECT_EQ(Entries(dict.Lookup(std::string(79, 'a'))).size(), 1u);
}

TEST_F(UserDictEntries, GroupsRoundTripWithSlotsFrequenciesAndPostpositions) {
    // The base form is left empty on purpose: swam and swum must come back in slots 1 and 2 and
    // not move up to fill the gap.
    UDEntryGroupInfo_EX verb = Group(Kind::kVerb, {"", "swam", "swum", "", ""}, "泳ぐ", 2, "で");
    verb.freq[1] = {3, 4};
    verb.freq[2] = {5, 6};
    UDEntryGroupInfo_EX intransitive = Group(Kind::kVerb, {"sleep"}, "眠る", 1);
    auto it = groups->CreateNew(verb, false);
    UDEntryGroupInfo_EX back = *it;
    EXPECT_EQ(back.forms[1], "swam");
    EXPECT_EQ(back.forms[2], "swum");
    EXPECT_EQ(back.postposition, Sjis("で"));
    EXPECT_EQ(back.freq[1].batch, 3u);
    EXPECT_EQ(back.freq[1].interactive, 4u);
    EXPECT_EQ(back.freq[2].batch, 5u);
    // Frequencies stay with their slot: those given for slots 1 and 2 do not spill into slot 0.
    EXPECT_EQ(back.freq[0].batch, 0u);
    EXPECT_TRUE(ExactMatch(verb, back));

    UDEntryGroupInfo_EX sleep = *groups->CreateNew(intransitive, false);
    // An intransitive verb reads back without a postposition, and ExactMatch must accept this as
    // equal to the description it was made from.
    EXPECT_EQ(sleep.postposition, "");
    EXPECT_TRUE(ExactMatch(intransitive, sleep));
    // And so the same group is found again as a duplicate.
    EXPECT_THROW(groups->CreateNew(intransitive, false), std::uint16_t);
}

TEST_F(UserDictEntries, EraseUpdateAndLookupPrefixKeepTheGroupOrder) {
    AddSample();
    std::vector<std::string> keys;
    for (auto it = groups->GetIterator_start(); !it.IsAtEnd(); ++it) keys.push_back((*it).Key());
    // Groups are sorted without regard to case: by character code Tokyo would come first, but it
    // stands between run and write. Both groups of run are listed.
    EXPECT_EQ(keys, (std::vector<std::string>{"in front of", "run", "run", "Tokyo", "write"}));

    // No base form begins with "wro"; the group is found through its past, wrote, and the iterator
    // stands on the whole group of write.
    auto wrote = groups->LookupPrefix("wro");
    EXPECT_EQ((*wrote).forms[0], "write");
    EXPECT_TRUE(groups->LookupPrefix("zz").IsAtEnd());

    // Erasing the last group returns the one before it.
    auto last = groups->GetIthEntry(4);
    auto before = groups->Erase(last);
    EXPECT_EQ((*before).Key(), "Tokyo");
    // The other forms of an erased group go with it, so its past is no longer found either.
    EXPECT_TRUE(Entries(dict.Lookup("wrote")).empty());
    EXPECT_EQ(groups->GetCount(), 4u);

    auto tokyo = groups->LookupMatching(Group(Kind::kNoun, {"Tokyo"}, "東京"));
    ASSERT_FALSE(tokyo.IsAtEnd());
    // The update changes the sort key, so the group moves: Tokyo was at index 3 and Kyoto belongs
    // at 1. The iterator returned follows the group to its new place.
    auto updated = groups->UpdateEntryGroup(tokyo, Group(Kind::kNoun, {"Kyoto"}, "京都"));
    EXPECT_EQ((*updated).forms[0], "Kyoto");
    EXPECT_TRUE(Entries(dict.Lookup("Tokyo")).empty());
    EXPECT_EQ(Entries(dict.Lookup("Kyoto")).size(), 1u);
    EXPECT_EQ(groups->GetIndexOf(updated), 1u);  // in front of, Kyoto, run, run
}

TEST_F(UserDictEntries, EntryIteratorsWalkRecordsAndGroups) {
    Add(Group(Kind::kNoun, {"run"}, "走り"));
    Add(Group(Kind::kVerb, {"run"}, "走る", 2));
    int records = 0;
    for (auto it = dict.GetEntryIterator_start(); !it.IsAtEnd(); ++it) {
        // The iterator steps from record to record, but each step answers the joined entry. The
        // word run therefore comes up twice, each time with both records.
        EXPECT_EQ(static_cast<EntryRep_EJ_35UserDict*>((*it).GetRep())->IDs().size(), 2u);
        ++records;
    }
    EXPECT_EQ(records, 2);
    // Copies move on their own; stepping back from the first record leaves the start.
    auto start = dict.GetEntryIterator_start();
    auto copy = start;
    ++copy;
    // Moving the copy must leave `start` where it is, so the two cannot share a position.
    EXPECT_FALSE(copy == start);
    EXPECT_TRUE(start.IsAtStart());
    --copy;
    EXPECT_TRUE(copy == start);
    --copy;
    EXPECT_TRUE(copy.IsAtStart());
    // The interface is looked up by name and then cast; a cast that does not fit gives null, which
    // the assertion catches before use.
    auto* inOrder = dynamic_cast<Dictionary<Entry_EX>::InOrderDictionaryIteratorInterface_*>(
        dict.GetNamedInterface("InOrderDictionaryIteratorInterface"));
    ASSERT_NE(inOrder, nullptr);
    // Positions here count records too, so there are two although both answer the headword run.
    EXPECT_EQ(inOrder->GetCount(), 2u);
    auto second = inOrder->GetIthEntry(1);
    EXPECT_EQ(inOrder->GetIndexOf(second), 1u);
    EXPECT_EQ(Headword(*second), "run");
}

TEST_F(UserDictEntries, LearningCountsLiveInTheRecords) {
    Add(Group(Kind::kNoun, {"apple"}, "林檎"));
    auto* learning = dict.GetDictionaryLearningInterface(false);
    ASSERT_NE(learning, nullptr);  // opened writable
    Paraphrase_EX pp = *(*One("apple").GetFinePOSIterator()).GetParaphraseIterator();
    // Read after the group was added and before any learning, so a later difference could only
    // come from the learning calls.
    std::uint32_t counter = file.Word(36);
    learning->SetCount(pp, 4);
    learning->Increment(pp);
    // 4 set and 1 added; Increment builds on the stored count.
    EXPECT_EQ(learning->GetCount(pp), 5);
    learning->SetFlag(pp, 7);
    EXPECT_EQ(learning->GetFlag(pp), 7u);
    // Count and flag are kept apart: storing 7 in the flag leaves the count at 5.
    EXPECT_EQ(learning->GetCount(pp), 5);
    EXPECT_EQ(file.Word(36), counter);  // counters change no structure
    groups->ClearLearningData(groups->GetIterator_start());
    EXPECT_EQ(learning->GetCount(pp), 0);
    EXPECT_EQ(file.Word(36), counter);
    // The clearing above set the count to 0, so both values are stored again to give
    // DeleteAllStats something to reset.
    learning->SetCount(pp, 5);
    learning->SetFlag(pp, 7);
    learning->DeleteAllStats();
    EXPECT_EQ(learning->GetCount(pp), 0);
    EXPECT_EQ(learning->GetFlag(pp), 0u);
}

TEST_F(UserDictEntries, TheModelSeesTheDictionaryAsReadOnly) {
    AddSample();
    Entry_EX run = One("run");
    FinePOS_EX fp = *run.GetFinePOSIterator();
    EXPECT_THROW(fp.SetPrimed(true), NotSupportedOnReadOnlyDictionary<Dictionary_EX>);
    EXPECT_THROW((*fp.GetParaphraseIterator()).SetRawTranslation("x"), NotSupportedOnReadOnlyDictionary<Dictionary_EX>);
    // Creating an entry throws another type than the setters do, so a handler for one does not
    // catch the other. Changes go through the entry groups instead.
    EXPECT_THROW(dict.CreateNewEntry("new"), NotSupportedOnDictionary<Dictionary_EX>);
    EXPECT_EQ(dict.GetNamedInterface("AlmightyIdiomInterface_"), nullptr);
    // Asking twice gives the same pointer, so callers share one interface object.
    EXPECT_EQ(dict.GetNamedInterface("UDEntryGroupInterface_EX_"), dict.GetNamedInterface("UDEntryGroupInterface_EX_"));
    EXPECT_NE(dict.GetLockingInterface(), nullptr);
    // The same `fp` answers 0 and then 12288, so the value is worked out at each call from this
    // global flag, which the test leaves set to true.
    gFixedType = false;
    EXPECT_EQ(fp.GetPValue(), 0);
    gFixedType = true;
    EXPECT_EQ(fp.GetPValue(), 12288);
}

}  // namespace
