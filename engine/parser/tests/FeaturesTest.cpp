#include "engine/parser/Features.h"

#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/HitLimitException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint16_t Cat(const char* name) { return FindPOS_E_Source(name); }

// A dictionary-style block of a category from its feature texts ("" = no set).
struct Block {
    std::uint16_t words[kMaxFeatureBlockWords] = {};
    Block(const char* category, const char* slot0, const char* slot1 = "", const char* slot2 = "") {
        std::string packed = std::string(slot0) + '\0' + slot1 + '\0' + slot2 + '\0';
        FeatureSetsToBits(words, POS_E_Source(Cat(category)), packed.c_str());
    }
    const std::uint16_t* get() const { return words; }
};

const RULE& OnlyRule(const char* parent, const char* child1, const char* child2, int nth = 0) {
    int seen = 0;
    for (std::uint32_t i = 1; i < kNumRules; ++i) {
        const RULE& r = kRuleList[i];
        if (r.Parent() == Cat(parent) && r.Child1() == Cat(child1) && r.Child2() == (child2 ? Cat(child2) : 0) &&
            seen++ == nth)
            return r;
    }
    ADD_FAILURE() << parent << " -> " << child1 << " " << (child2 ? child2 : "");
    return kRuleList[0];
}

// Stores blocks in a cell heap so that operations read them by offset, as the parser does.
struct Cell {
    CellFeatureHeap heap;
    ~Cell() { FreeCellFeatureHeap(heap); }
    std::uint16_t Store(const Block& b) { return AllocInCellHeap(b.get(), heap); }
    const char* Buffer() const { return reinterpret_cast<const char*>(heap.buffer); }
};

}  // namespace

TEST(FeatureMatch, NullBlockMatchesOnlyTheEmptyTest) {
    const std::uint16_t none[3] = {0, 0, 0};
    const RULE& r = OnlyRule("N2", "N1", nullptr);  // N2' -> N1[number=P]
    EXPECT_TRUE(FeatureMatch_Exact(none, nullptr));
    EXPECT_TRUE(FeatureMatch_Fuzzy(none, nullptr));
    EXPECT_FALSE(FeatureMatch_Exact(r.child1Test, nullptr));
    EXPECT_FALSE(FeatureMatch_Fuzzy(r.child1Test, nullptr));
}

TEST(FeatureMatch, ExactAndFuzzyOnValues) {
    // S0[...] -> NP VP[form=R]: the verb phrase must be in the present.
    const RULE& present = OnlyRule("S0", "NP", "VP");
    Block takes("VP", "R3S"), took("VP", "P3M");
    EXPECT_TRUE(FeatureMatch_Exact(present.child2Test, takes.get()));
    EXPECT_FALSE(FeatureMatch_Exact(present.child2Test, took.get()));
    EXPECT_TRUE(FeatureMatch_Exact(present.child1Test, takes.get()));  // no test on the subject

    // N2' -> N1[number=P]: "M" has the plural bit and the forbidden singular one: the exact test
    // refuses it, the quick test on a group's OR lets it through.
    const RULE* plural = nullptr;
    for (int k = 0; k < 4 && !plural; ++k) {
        const RULE& r = OnlyRule("N2", "N1", nullptr, k);
        if (r.child1Test[0]) plural = &r;
    }
    ASSERT_NE(plural, nullptr);
    Block tablets("N1", "P3"), sheep("N1", "M3"), tablet("N1", "S3");
    EXPECT_TRUE(FeatureMatch_Exact(plural->child1Test, tablets.get()));
    EXPECT_FALSE(FeatureMatch_Exact(plural->child1Test, sheep.get()));
    EXPECT_TRUE(FeatureMatch_Fuzzy(plural->child1Test, sheep.get()));
    EXPECT_FALSE(FeatureMatch_Fuzzy(plural->child1Test, tablet.get()));

    // AUX[tense=R,number~S]: "~" passes a number that includes the singular.
    const RULE& doesS = OnlyRule("VP", "AUX", "VP", 0);
    Block does("AUX", "R3S"), doM("AUX", "R3M"), doP("AUX", "R3P"), did("AUX", "P3M");
    EXPECT_TRUE(FeatureMatch_Exact(doesS.child1Test, does.get()));
    EXPECT_TRUE(FeatureMatch_Exact(doesS.child1Test, doM.get()));
    EXPECT_FALSE(FeatureMatch_Exact(doesS.child1Test, doP.get()));
    EXPECT_FALSE(FeatureMatch_Exact(doesS.child1Test, did.get()));
}

TEST(FeatureMatch, FreeFeatureOfAPreposition) {
    // VP -> VT02 NP PP[word=to]: the last step tests the preposition's word.
    const RULE* toRule = nullptr;
    for (std::uint32_t i = 1; i < kNumRules && !toRule; ++i)
        if (kRuleList[i].Parent() == Cat("VP") && kRuleList[i].Child2() == Cat("PP") && kRuleList[i].child2Test[1])
            toRule = &kRuleList[i];
    ASSERT_NE(toRule, nullptr);
    Block to("PP", "---", "to"), of("PP", "---", "of");
    EXPECT_TRUE(FeatureMatch_Exact(toRule->child2Test, to.get()));
    EXPECT_FALSE(FeatureMatch_Exact(toRule->child2Test, of.get()));
    // A preposition with features of its own but no word ("on", a phrase of place) is not "to".
    Block on("PP", "+");
    EXPECT_FALSE(FeatureMatch_Exact(toRule->child2Test, on.get()));
    EXPECT_FALSE(FeatureMatch_Fuzzy(toRule->child2Test, on.get()));
}

TEST(FeatureCopyAndMatch, ArticleAndNounAgreeInNumber) {
    const RULE& rule = OnlyRule("N2", "ART", "N1");
    struct Case {
        const char* art;
        const char* noun;
        bool agrees;
        const char* number;  // of the result
    } cases[] = {
        {"+S", "S3", true, "S"}, {"+S", "P3", false, ""}, {"+M", "P3", true, "P"},
        {"+P", "M3", true, "P"}, {"+M", "M3", true, "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.art) + " " + c.noun);
        Cell left, right;
        std::uint16_t a = left.Store(Block("ART", c.art));
        std::uint16_t n = right.Store(Block("N1", c.noun, "", ""));
        FeatureCreator creator;
        bool freeMatched = true;
        EXPECT_EQ(creator.FeatureCopyAndMatch(&rule, a, left.Buffer(), n, right.Buffer(), &freeMatched), c.agrees);
        EXPECT_FALSE(freeMatched);
        if (!c.agrees) continue;
        std::uint16_t out[kMaxFeatureBlockWords];
        const std::uint16_t* result = creator.FinishFeatures(&rule, out);
        ASSERT_NE(result, nullptr);
        Block expected("N2", (std::string(c.number) + "3").c_str(), "", "");
        EXPECT_EQ(FeatureBlockWords(result), FeatureBlockWords(expected.get()));
        for (std::size_t i = 0; i < FeatureBlockWords(result); ++i) EXPECT_EQ(result[i], expected.words[i]) << i;
    }
}

TEST(FeatureCopyAndMatch, EqualityOfFreeFeatures) {
    // PP -> PP PPGR: coordinated phrases share their preposition.
    const RULE& rule = OnlyRule("PP", "PP", "PPGR");
    Cell left, right;
    std::uint16_t toNurse = left.Store(Block("PP", "---", "to"));
    std::uint16_t toDoctor = right.Store(Block("PPGR", "---", "to"));
    std::uint16_t ofDrug = right.Store(Block("PPGR", "---", "of"));
    FeatureCreator creator;
    bool freeMatched = false;
    EXPECT_TRUE(creator.FeatureCopyAndMatch(&rule, toNurse, left.Buffer(), toDoctor, right.Buffer(), &freeMatched));
    EXPECT_TRUE(freeMatched);
    std::uint16_t out[kMaxFeatureBlockWords];
    const std::uint16_t* result = creator.FinishFeatures(&rule, out);
    ASSERT_NE(result, nullptr);
    char text[128];
    FeatureBitsToChars(text, result, 1);
    EXPECT_STREQ(text, "to");
    EXPECT_FALSE(creator.FeatureCopyAndMatch(&rule, toNurse, left.Buffer(), ofDrug, right.Buffer(), &freeMatched));
    EXPECT_FALSE(freeMatched);
}

TEST(FeatureCopyAndMatch, IntersectionStoredInTheResult) {
    // ADJP -> ADJP ADJPAND keeps the features both adjectives share.
    const RULE& rule = OnlyRule("ADJP", "ADJP", "ADJPAND");
    Cell left, right;
    std::uint16_t a = left.Store(Block("ADJP", "P++"));
    std::uint16_t b = right.Store(Block("ADJPAND", "P+-"));
    FeatureCreator creator;
    ASSERT_TRUE(creator.FeatureCopyAndMatch(&rule, a, left.Buffer(), b, right.Buffer(), nullptr));
    std::uint16_t out[kMaxFeatureBlockWords];
    const std::uint16_t* result = creator.FinishFeatures(&rule, out);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FeaturePartSet(result, 0), FeaturePartSet(Block("ADJP", "P").get(), 0));
    // Predicative "+" (01) and "-" (10) share no bit, so the value is gone.
    char text[128];
    FeatureBitsToChars(text, result, 0);
    EXPECT_EQ(std::string(text).substr(0, 3), "P+_");
}

TEST(FeatureCopyAndMatch, OperationsOfAUnaryRuleAndResultAssignments) {
    // VPI[form=I] -> TO VP[form=B]: the part is copied from the verb phrase, then the form set.
    const RULE& vpi = OnlyRule("VPI", "TO", "VP");
    Cell left, right;
    std::uint16_t take = right.Store(Block("VP", "B3P"));
    FeatureCreator creator;
    ASSERT_TRUE(creator.FeatureCopyAndMatch(&vpi, 0, nullptr, take, right.Buffer(), nullptr));
    std::uint16_t out[kMaxFeatureBlockWords];
    const std::uint16_t* result = creator.FinishFeatures(&vpi, out);
    ASSERT_NE(result, nullptr);
    char text[128];
    FeatureBitsToChars(text, result, 0);
    EXPECT_EQ(std::string(text).substr(0, 3), "I3P");

    // A rule with a result assignment and no operations names only the assigned part's set.
    const RULE& s0 = OnlyRule("S0", "NP", "VP");
    Cell subject, verb;
    std::uint16_t np = subject.Store(Block("NP", "S3N"));
    std::uint16_t vp = verb.Store(Block("VP", "R3S"));
    ASSERT_TRUE(creator.FeatureCopyAndMatch(&s0, np, subject.Buffer(), vp, verb.Buffer(), nullptr));
    result = creator.FinishFeatures(&s0, out);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result[0], Block("S0", "DR").words[0]);
    FeatureBitsToChars(text, result, 0);
    EXPECT_EQ(std::string(text).substr(0, 2), "DR");
    // The subject's number must agree.
    std::uint16_t plural = subject.Store(Block("NP", "P3N"));
    EXPECT_FALSE(creator.FeatureCopyAndMatch(&s0, plural, subject.Buffer(), vp, verb.Buffer(), nullptr));

    // A unary rule without operations or assignment builds no block.
    const RULE& s = OnlyRule("S", "S0", nullptr);
    ASSERT_TRUE(creator.FeatureCopyAndMatch(&s, np, subject.Buffer(), 0, nullptr, nullptr));
    EXPECT_EQ(creator.FinishFeatures(&s, out), nullptr);
}

TEST(FeatureCopyAndMatch, NumberFromTheRegister) {
    FeatureCreator creator;
    // Feature 0 of XNP1 (number) of the N2 category's first part.
    FeatureOperationRecord op{FeatureOperation(FeatureOperation::kNumberAgreement, FeatureOperation::kAssign, 0, 0, false),
                              {0, Cat("N2"), 0}};
    creator.CopyNumberFromRegister(op, 2, 0);
    Block plural("N2", "P");
    EXPECT_EQ(creator.GetSlot(0).set, FeaturePartSet(plural.get(), 0));
    EXPECT_EQ(creator.GetSlot(0).words[0] & 0xC000, plural.words[1] & 0xC000);
    creator.CopyNumberFromRegister(op, 1, 0);
    EXPECT_EQ(creator.GetSlot(0).words[0] & 0xC000, 0x4000);
}

TEST(CellHeap, OffsetsGrowthAndLimit) {
    CellFeatureHeap heap;
    Block noun("N", "S3N");
    std::size_t bytes = 2 * FeatureBlockWords(noun.get());
    EXPECT_EQ(AllocInCellHeap(noun.get(), heap), 2);
    EXPECT_EQ(AllocInCellHeap(noun.get(), heap), 2 + bytes);
    std::vector<std::uint16_t> offsets;
    for (int i = 0; i < 100; ++i) offsets.push_back(AllocInCellHeap(noun.get(), heap));
    EXPECT_GE(heap.capacity, heap.used);
    for (std::uint16_t offset : offsets) {
        const std::uint16_t* stored = FeatureBlockAt(heap.buffer, offset);
        EXPECT_EQ(std::memcmp(stored, noun.words, bytes), 0);
    }
    EXPECT_EQ(FeatureBlockAt(heap.buffer, 0), nullptr);
    FreeCellFeatureHeap(heap);
    EXPECT_EQ(heap.buffer, nullptr);

    CellFeatureHeap full;
    full.used = 65000;
    EXPECT_THROW(AllocInCellHeap(noun.get(), full), HitLimitException);
    full.used = kMaxCellHeapUsed;
    EXPECT_NO_THROW(AllocInCellHeap(noun.get(), full));
    FreeCellFeatureHeap(full);
}

TEST(FeatureText, OneCharacterPerFeature) {
    Block noun("N", "S3N", "-", "-");
    char text[128];
    FeatureBitsToChars(text, noun.get(), 0);
    // number, person, case as given; definite has no value, proper and countable their defaults.
    EXPECT_EQ(std::string(text).substr(0, 7), "S3N_-_+");
    FeatureBitsToChars(text, noun.get(), 2);
    EXPECT_EQ(std::string(text).size(), 24u);
    EXPECT_EQ(text[0], '-');
    FeatureBitsToChars(text, nullptr, 0);
    EXPECT_STREQ(text, "");
}
