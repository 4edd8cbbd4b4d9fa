/*
 * Checks the steps that drop or rewrite entries once the cells are filled, for instance for a
 * missing particle, for want of an enabled paraphrase, or because a user entry outranks them.
 * Typically a test registers entries in dictionaries with different IDs, puts them into cells by
 * hand and runs one step of ParseChartCreator. The outcome is read back through the sentence's
 * table of fine parts of speech, since a chart entry holds an index into it. Survivors are
 * expected in the order in which they were put in.
 */
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"
#include "engine/parser/tests/ChartTestSupport.h"

namespace {

struct Filtering : ::testing::Test {
    void prepare(const std::string& text) {
        loadWords(sentence, makeWords(text));
        sentence.AllocateChart();
    }
    // Fills cell (start, L) and returns the entry's position.
    std::uint16_t put(const FinePOS_EX& finePOS, short start, std::uint16_t L = 0) {
        // L is the span length less one, so the span ends at word start + L: put(entry, 0, 1)
        // fills words 0 to 1, which is Cell(1, 1).
        creator.FillChartEntry(finePOS, start, L, false);
        return sentence.Cell(L, start + L).count - 1;
    }
    // Going through the index also finds replacements that a step has put into the chart. k is not
    // checked against the cell's count, so a test has to check the count first.
    const FinePOS_EX& entryFinePOS(std::size_t row, std::size_t last, std::uint16_t k) {
        return sentence.fFinePOSTable.at(sentence.Cell(row, last).entries[k].finePOSIndex);
    }
    Sentence sentence;
    ParseChartCreator creator{&sentence};
    Dictionary_EX_Temporary system = makeDictionary(1);
    Dictionary_EX_Temporary technical = makeDictionary(100);
    Dictionary_EX_Temporary user = makeDictionary(10000);
};

// Replaces the semantics of the first paraphrase as a whole. The number of codes is not checked
// against the slot; the tests here pass ten at most.
void setSemantics(const FinePOS_EX& finePOS, std::initializer_list<std::uint16_t> codes) {
    Dict_Semantics_E_Source semantics;
    int i = 0;
    for (auto code : codes) semantics.slots[0].atoms[i++] = code;
    (*finePOS.GetParaphraseIterator()).SetSemantics(semantics);
}

// Zero codes are unused places and are skipped, so an entry without semantics gives an empty list.
std::vector<std::uint16_t> firstSlotCodes(const FinePOS_EX& finePOS) {
    std::vector<std::uint16_t> codes;
    for (auto code : (*finePOS.GetParaphraseIterator()).GetSemantics().slots[0].atoms)
        if (code) codes.push_back(code);
    return codes;
}

}  // namespace

TEST_F(Filtering, AlwaysUseStrength) {
    // Lower values are stronger: 2.0 against 4.3 gives 2, while 2.0 against 2.7 is too close and
    // gives 0.
    sentence.fPriorityMap.Set(1, 2.0);
    sentence.fPriorityMap.Set(100, 2.7);
    sentence.fPriorityMap.Set(10000, 4.3);
    sentence.fPriorityMap.Normalize();
    FinePOS_EX always1 = addFinePOS(system, "a", "N"), always2 = addFinePOS(technical, "a", "N");
    FinePOS_EX always3 = addFinePOS(user, "a", "N"), pos = addFinePOS(user, "b", "N"), plain = addFinePOS(system, "c", "N");
    for (auto& f : {always1, always2, always3}) f.SetIdiomType(eIdiomPreferredAlways);
    pos.SetIdiomType(eIdiomPreferredPOS);
    using N = CanBeNull<FinePOS_EX>;
    // The result is 1 or -1 when just one side is always-use, 2 or -2 when both are and one is
    // clearly stronger, and 0 for a tie or two nulls. With no always-use entry on either side the
    // order of the arguments counts: pos against plain gives -2, plain against pos -1.
    struct Case {
        N a, b;
        int expected;
    } cases[] = {
        {N(), N(), 0},           {N(always1), N(), 1},     {N(), N(always1), -1},
        {N(always1), N(always2), 0},  // 0.7 apart
        {N(always1), N(always3), 2},  {N(always3), N(always1), -2},
        {N(pos), N(always1), -1},     {N(pos), N(plain), -2},   {N(plain), N(pos), -1},
        {N(always2), N(pos), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(AlwaysUseStrengthCmp(c.a, c.b, sentence), c.expected);
}

TEST_F(Filtering, EachCellKeepsItsStrongestAlwaysUseFinePOS) {
    prepare("w");
    // These two values compare as equal, which the test needs: with a wider gap the priority would
    // decide and not the position in the cell.
    sentence.fPriorityMap.Set(1, 2.0);
    sentence.fPriorityMap.Set(100, 2.7);
    sentence.fPriorityMap.Normalize();
    FinePOS_EX a = addFinePOS(system, "w", "N"), b = addFinePOS(technical, "w", "N");
    a.SetIdiomType(eIdiomPreferredAlways);
    b.SetIdiomType(eIdiomPreferredAlways);
    put(a, 0);
    put(b, 0);
    creator.FindAUFinePOSForEachCell();
    // Equal in strength: the one met first, walking from the last entry, stays.
    EXPECT_EQ(*sentence.Cell(0, 0).alwaysUseFinePOS, b);
}

TEST_F(Filtering, EntriesNeedTheirParticles) {
    prepare("look at it");
    FinePOS_EX needsAt = addFinePOS(system, "look", "VI01");
    // Slot 1 of the verb names the particle it needs, and slot 0 of the preposition below names
    // the one it supplies. The object is reused, so the three verbs differ in slot 1 only.
    FeatureSets_E_Source sets;
    sets.Set(0, "S1");
    sets.Set(1, "at");
    needsAt.SetFeatureSets(sets);
    FinePOS_EX needsUp = addFinePOS(system, "look", "VI01");
    sets.Set(1, "up");
    needsUp.SetFeatureSets(sets);
    FinePOS_EX needsGrammar = addFinePOS(system, "look", "VI01");
    // No word in the sentence supplies this either, yet the entry stays: unlike "up", it does not
    // count as an absent particle.
    sets.Set(1, "from_to");
    needsGrammar.SetFeatureSets(sets);
    FinePOS_EX suppliesAt = addFinePOS(system, "at", "PREP");
    // Starts afresh, or the preposition would also get the "from_to" left in slot 1.
    sets = FeatureSets_E_Source();
    sets.Set(0, "at");
    suppliesAt.SetFeatureSets(sets);
    put(needsAt, 0);
    put(needsUp, 0);
    put(needsGrammar, 0);
    put(suppliesAt, 1);
    creator.EliminateEntriesWithAbsentParticles();
    ASSERT_EQ(sentence.Cell(0, 0).count, 2);
    EXPECT_EQ(entryFinePOS(0, 0, 0), needsAt);
    EXPECT_EQ(entryFinePOS(0, 0, 1), needsGrammar);
    // The survivors move up when one of the three goes, and the place freed at the end has to be
    // cleared.
    EXPECT_EQ(sentence.Cell(0, 0).entries[2].kind, 0);
}

TEST_F(Filtering, EntriesWithoutEnabledParaphrases) {
    prepare("w");
    auto* readOnlyRep = new ReadOnlyDictionaryRep;
    Dictionary_EX noLearning(readOnlyRep);
    FinePOS_EX bare = *readOnlyRep->Fill("w", 1).GetFinePOSIterator();
    // Has no paraphrase at all, so it goes just like the entries whose paraphrase is switched off.
    FinePOS_EX empty = system.CreateNewEntry("w").CreateNewFinePOS();
    FinePOS_EX disabled = addFinePOS(system, "w", "N");
    // A learning value of -1 disables the paraphrase, and the entry is dropped with it.
    system.GetDictionaryLearningInterface(true)->SetLearningValue(disabled, *disabled.GetParaphraseIterator(), -1.0f);
    FinePOS_EX human = addFinePOS(system, "w", "N");
    (*human.GetParaphraseIterator()).SetTheyTransType(eTheyHuman);
    FinePOS_EX fine = addFinePOS(system, "w", "N");
    for (auto& f : {bare, empty, disabled, human, fine}) put(f, 0);
    // Under this setting a paraphrase of type eTheyHuman does not count as enabled, which removes
    // human. It has to be set before the step runs.
    sentence.fTheyTrans.SetCPVAL_THEY_TRANS(43);
    creator.EliminateEntriesWithNoEnabledParaphrases();
    ASSERT_EQ(sentence.Cell(0, 0).count, 2);
    EXPECT_EQ(entryFinePOS(0, 0, 0), bare);
    EXPECT_EQ(entryFinePOS(0, 0, 1), fine);
}

TEST_F(Filtering, SWordsRegisterTheLastWordOfTheBaseForm) {
    prepare("a b c");
    FinePOS_EX phrase = addFinePOS(system, "take a deep breath", "N");
    FinePOS_EX bang = addFinePOS(system, "!exclamationmark", "N");
    FinePOS_EX longWord = addFinePOS(system, "extraordinarily", "N");
    for (auto& f : {phrase, bang, longWord}) {
        Dict_Semantics_E_Source semantics;
        semantics.slots[0].flags = SemanticSlot::kNounLike;
        (*f.GetParaphraseIterator()).SetSemantics(semantics);
    }
    FinePOS_EX plain = addFinePOS(system, "plain", "N");
    put(phrase, 0);
    put(bang, 1);
    put(longWord, 2);
    put(plain, 2);
    sentence.fSWords.RegisterAllSWord(&sentence);
    // Only the last word of "take a deep breath" is kept. Words are cut to ten letters, which
    // turns "extraordinarily" into "extraordin"; a leading "!" is not counted, hence the eleven
    // characters of "!exclamatio". "plain" lacks the noun-like flag and is not registered.
    EXPECT_EQ(sentence.fSWords.Words(), (std::set<std::string>{"breath", "!exclamatio", "extraordin"}));
    EXPECT_TRUE(sentence.fSWords.SWordFound("breath"));
}

TEST_F(Filtering, UserEntriesOutrankTheSystemAndTechnicalEntriesOfTheirWords) {
    prepare("abdominal pain now");
    // Renders a cell as dictionary ID and part of speech in entry order, so one comparison checks
    // both what is left and its order.
    auto dictionaries = [&](std::size_t row, std::size_t last) {
        std::vector<std::string> out;
        const PCHART_CELL& cell = sentence.Cell(row, last);
        for (std::uint16_t k = 0; k < cell.count; ++k) {
            const FinePOS_EX& f = entryFinePOS(row, last, k);
            std::string pos;
            for (const char* name : {"N", "ADJ", "ADV", "VT01"})
                if (f.GetFinePOS() == FindPOS_E_Source(name)) pos = name;
            out.push_back(std::to_string(f.GetOwningEntry().GetDictionary().GetID()) + " " + pos);
        }
        return out;
    };
    put(addFinePOS(system, "abdominal", "ADJ"), 0);
    put(addFinePOS(technical, "abdominal", "ADJ"), 0);
    put(addFinePOS(system, "pain", "N"), 1);
    put(addFinePOS(user, "abdominal pain", "N"), 0, 1);
    put(addFinePOS(technical, "abdominal pain", "N"), 0, 1);
    put(addFinePOS(system, "abdominal pain", "VT01"), 0, 1);
    put(addFinePOS(system, "now", "ADV"), 2);
    put(addFinePOS(system, "pain now", "N"), 1, 1);
    // Put between the system's and the technical adverb, so the test shows that the user entry
    // outranks rivals both before and after it.
    put(addFinePOS(user, "now", "ADV"), 2);
    put(addFinePOS(technical, "now", "ADV"), 2);
    put(addFinePOS(technical, "now", "N"), 2);
    creator.EliminateEntriesOutrankedByUserEntries();
    // The unit: its part of speech is the user's, another stays; the words inside it are read as
    // the unit; a span reaching beyond it stays.
    EXPECT_EQ(dictionaries(1, 1), (std::vector<std::string>{"10000 N", "1 VT01"}));
    EXPECT_TRUE(dictionaries(0, 0).empty());
    EXPECT_TRUE(dictionaries(0, 1).empty());
    EXPECT_EQ(dictionaries(1, 2), (std::vector<std::string>{"1 N"}));
    // One word: the same part of speech of another dictionary goes, another stays.
    EXPECT_EQ(dictionaries(0, 2), (std::vector<std::string>{"10000 ADV", "100 N"}));
}

TEST_F(Filtering, TechnicalNounsInheritTheSemanticsOfSameJapaneseSystemNouns) {
    prepare("cell");
    FinePOS_EX sys = addFinePOS(system, "cell", "N", "saibou");
    setSemantics(sys, {7, 9});
    FinePOS_EX tech = addFinePOS(technical, "cell", "N", "saibou");
    FeatureSets_E_Source sets;
    sets.Set(0, "SSSC1101110M00_");
    tech.SetFeatureSets(sets);
    put(sys, 0);
    put(tech, 0);
    creator.InheritFromSD();
    ASSERT_EQ(sentence.Cell(0, 0).count, 2);
    const FinePOS_EX& inherited = entryFinePOS(0, 0, 1);
    // The step swaps a new fine part of speech into the chart instead of editing the one it found,
    // because the dictionary's entry outlives this sentence.
    EXPECT_FALSE(inherited == tech);
    EXPECT_EQ(firstSlotCodes(inherited), (std::vector<std::uint16_t>{7, 9}));
    // One character differs from the string set above: the M at index 11 has become N. The rest
    // has to come through unchanged.
    EXPECT_STREQ(inherited.GetFeatureSets().Get(0), "SSSC1101110N00_");
    EXPECT_EQ(inherited.GetOwningEntry().GetDictionary().GetID(), 100);
    // The technical dictionary itself is left alone.
    EXPECT_TRUE(firstSlotCodes(tech).empty());
}

TEST_F(Filtering, ASameJapaneseSystemNounWithoutSemanticsLeavesTheTechnicalClass) {
    prepare("cell");
    // Has the same Japanese but no semantics, so there is nothing to hand over: the technical
    // entry must keep its code 12, and the chart keeps the original, not a copy.
    FinePOS_EX sys = addFinePOS(system, "cell", "N", "saibou");
    FinePOS_EX tech = addFinePOS(technical, "cell", "N", "saibou");
    setSemantics(tech, {12});
    put(sys, 0);
    put(tech, 0);
    creator.InheritFromSD();
    ASSERT_EQ(sentence.Cell(0, 0).count, 2);
    EXPECT_TRUE(entryFinePOS(0, 0, 1) == tech);
    EXPECT_EQ(firstSlotCodes(entryFinePOS(0, 0, 1)), (std::vector<std::uint16_t>{12}));
}

TEST_F(Filtering, TechnicalEntriesSplitTheSystemNounCodesTenAtATime) {
    prepare("big cell");
    FinePOS_EX a = addFinePOS(system, "cell", "N", "one"), b = addFinePOS(system, "cell", "N", "two");
    FinePOS_EX c = addFinePOS(system, "cell", "N", "three");
    setSemantics(a, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    setSemantics(b, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    // Code 5 already occurs in a and is not repeated, so the 24 codes given make 23 different
    // ones, split into 10, 10 and 3.
    setSemantics(c, {21, 22, 23, 5});
    // Its Japanese matches none of the system nouns, so the codes come from the nouns of its last
    // word, "cell". At ten codes an entry, this one entry becomes three.
    FinePOS_EX tech = addFinePOS(technical, "big cell", "N", "other");
    put(a, 1);
    put(b, 1);
    put(c, 1);
    put(tech, 0, 1);
    creator.InheritFromSD();
    const PCHART_CELL& cell = sentence.Cell(1, 1);
    ASSERT_EQ(cell.count, 3);
    EXPECT_EQ(firstSlotCodes(entryFinePOS(1, 1, 0)), (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(firstSlotCodes(entryFinePOS(1, 1, 1)), (std::vector<std::uint16_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(firstSlotCodes(entryFinePOS(1, 1, 2)), (std::vector<std::uint16_t>{21, 22, 23}));
}

TEST_F(Filtering, ATechnicalUnitReadAsItsLastWordKeepsItsOwnClassBesides) {
    // "runny nose" is a symptom of its own as well as what "nose" alone is; a unit without a class
    // of its own reads as its last word only.
    prepare("runny nose");
    FinePOS_EX nose = addFinePOS(system, "nose", "N", "hana");
    setSemantics(nose, {7});
    FinePOS_EX symptom = addFinePOS(technical, "runny nose", "N", "hanamizu");
    setSemantics(symptom, {12});
    FinePOS_EX bare = addFinePOS(technical, "runny nose", "N", "other");
    put(nose, 1);
    put(symptom, 0, 1);
    put(bare, 0, 1);
    creator.InheritFromSD();
    const PCHART_CELL& cell = sentence.Cell(1, 1);
    // The codes fit into one entry here, so each of the two technical entries stays a single one.
    ASSERT_EQ(cell.count, 2);
    // The inherited code 7 comes first and the entry's own 12 is added behind it.
    EXPECT_EQ(firstSlotCodes(entryFinePOS(1, 1, 0)), (std::vector<std::uint16_t>{7, 12}));
    EXPECT_EQ(firstSlotCodes(entryFinePOS(1, 1, 1)), (std::vector<std::uint16_t>{7}));
}

TEST_F(Filtering, TechnicalEntriesGoWhenASystemEntryHasExactlyTheirDomains) {
    DomainIDSet domains;
    domains.Set(1);
    domains.Set(80);
    // The domains belong to the whole technical dictionary and are compared with those for which
    // the system entry has weights.
    technical.SetDomainIDSet(domains);
    // The domains 1 and 80 equal the dictionary's set, so the technical entry goes; 1 alone is too
    // few, and 1, 80 and 5 are too many.
    struct Case {
        std::vector<DomainWeightInfoRecord> weights;
        bool dropped;
    } cases[] = {{{{1, 2}, {80, 1}}, true}, {{{1, 2}}, false}, {{{1, 2}, {80, 1}, {5, 1}}, false}};
    for (const auto& c : cases) {
        // The step changes the cell it works on, so each case needs a chart of its own.
        Sentence fresh;
        loadWords(fresh, makeWords("cell"));
        fresh.AllocateChart();
        ParseChartCreator builder(&fresh);
        FinePOS_EX sys = addFinePOS(system, "cell", "N", "a");
        sys.SetDomainWeights(c.weights);
        builder.FillChartEntry(sys, 0, 0, false);
        builder.FillChartEntry(addFinePOS(technical, "cell", "N", "b"), 0, 0, false);
        builder.InheritFromSD();
        EXPECT_EQ(fresh.Cell(0, 0).count, c.dropped ? 1 : 2);
    }
}

TEST_F(Filtering, AlternateOnlyEntriesNeedADomainOrLearning) {
    prepare("w");
    FinePOS_EX bare = addFinePOS(system, "w", "N"), learned = addFinePOS(system, "w", "N");
    FinePOS_EX domain = addFinePOS(system, "w", "N");
    // All three start as alternate-only, so each survivor owes its place to the one thing added
    // below: a learning value of 0.2 for learned, a weight in an active domain for domain. bare
    // gets neither and goes.
    for (auto& f : {bare, learned, domain}) f.SetAltOnly(true);
    system.GetDictionaryLearningInterface(true)->SetLearningValue(learned, *learned.GetParaphraseIterator(), 0.2f);
    domain.SetDomainWeights({{80, 1}});
    // A count of 3 makes domain 80 active without running CountDomains.
    sentence.fActiveDomains.AddCount(80, 3);
    for (auto& f : {bare, learned, domain}) put(f, 0);
    creator.EliminateAlternateOnlyEntries();
    ASSERT_EQ(sentence.Cell(0, 0).count, 2);
    EXPECT_EQ(entryFinePOS(0, 0, 0), learned);
    EXPECT_EQ(entryFinePOS(0, 0, 1), domain);
}
