// The selectional-restriction expert: pair scores over the semantic hierarchy, restrictions
// against what fills them, the semantic AND, and the rules' semantic operations on views.
#include "engine/parser/GrammarRules.h"
#include "engine/parser/ScoringExperts.h"
#include "engine/parser/SemanticExpert.h"
#include "engine/parser/SemanticHierarchy.h"
#include "engine/parser/tests/ChartTestSupport.h"

#include "engine/linguistics/linguistics_e_source.h"

#include <cstring>
#include <string>

namespace {

std::uint16_t atom(const char* name) {
    std::uint16_t id = FindSemanticAtom(name);
    EXPECT_NE(id, 0) << name;
    return id;
}

// Set 1 of "OBJ1 ...": a pure restriction, as a verb puts on its object.
SemanticSlot restriction(const std::string& text) { return Semantics_E_Source(("OBJ1 " + text).c_str()).slots[1]; }
// Set 0 of "N ...": a noun's own semantics.
SemanticSlot noun(const std::string& text) { return Semantics_E_Source(("N " + text).c_str()).slots[0]; }

std::vector<std::uint16_t> atomsOf(const SemanticSlot& set) {
    std::vector<std::uint16_t> atoms;
    for (int i = 0; i < SemanticSlot::kAtoms && set.atoms[i]; ++i) atoms.push_back(set.atoms[i]);
    return atoms;
}

std::uint16_t ruleFor(const char* parent, const char* child1, const char* child2) {
    const std::uint16_t p = FindPOS_E_Source(parent), c1 = FindPOS_E_Source(child1);
    const std::uint16_t c2 = child2 ? FindPOS_E_Source(child2) : 0;
    for (std::uint32_t i = 1; i < kNumRules; ++i) {
        const RULE& r = kRuleList[i];
        if (r.Parent() == p && r.Child1() == c1 && r.Child2() == c2) return static_cast<std::uint16_t>(i);
    }
    ADD_FAILURE() << "no rule " << parent << " -> " << child1 << " " << (child2 ? child2 : "");
    return 0;
}

// A graph node whose view already carries its semantics.
ALLP_TOP node(const char* semantics) {
    ALLP_TOP top;
    top.view.semantics = Semantics_E_Source(semantics);
    return top;
}

FeatureOperationRecord operation(FeatureOperation::OpCode op, FeatureOperation::OperandStyle style,
                                 std::uint16_t target = 0, std::uint16_t source = 0) {
    return FeatureOperationRecord{FeatureOperation(op, style, target, source, false), {0, 0, 0}};
}

}  // namespace

TEST(SelectionalRestriction, PairScoresThroughTheBestCommonAncestor) {
    SemanticExpert expert;
    // A human restriction met by a child: scored at the restriction itself.
    EXPECT_FLOAT_EQ(expert.SelResApply(restriction("human"), noun("child"), false), 0.45f);
    // Met by a car: the nearest thing to a human a car can be is what reports ("dospeak"),
    // seen with specificities 59.4 and 30, which beats "entity".
    EXPECT_NEAR(expert.SelResApply(restriction("human"), noun("car"), false), -2.1f, 1e-5);
    expert.currentAtom = atom("human");
    expert.currentSpecificity = 90;
    std::uint16_t best = 0;
    EXPECT_NEAR(expert.SHighestSpec(atom("human"), atom("car"), &best, true, SemanticExpert::kSelectionalScorer, nullptr),
                -2.1f, 1e-5);
    EXPECT_EQ(best, atom("dospeak"));
    EXPECT_NEAR(expert.SelresScorer(1, atom("entity"), 1), -3.115f, 1e-5);
    // Without the ancestors that are never inherited, entity is the best there is.
    EXPECT_NEAR(expert.SHighestSpec(atom("human"), atom("car"), &best, false, SemanticExpert::kSelectionalScorer, nullptr),
                -3.115f, 1e-5);
    EXPECT_EQ(best, atom("entity"));
    // An atom outside the hierarchy has no ancestors.
    EXPECT_EQ(expert.SHighestSpec(atom("human"), atom("vsf_agent"), &best, true, SemanticExpert::kSelectionalScorer,
                                  nullptr),
              -1e30f);
    EXPECT_EQ(best, 0);
    // The restriction may come first or second; two nouns or two bare sets score nothing.
    EXPECT_FLOAT_EQ(expert.SelResApply(noun("child"), restriction("human"), false), 0.45f);
    EXPECT_FLOAT_EQ(expert.SelResApply(noun("child"), noun("human"), false), 0.0f);
}

TEST(SelectionalRestriction, RestrictionsAgainstFillers) {
    struct Case {
        const char* name;
        std::string restriction, filler;
        float expected;
    } cases[] = {
        {"plain word shared", "human \"kid\"", "child \"kid\"", 0.45f + 1.5f},
        {"required word present", "human \"!nose\"", "child \"nose\"", 0.45f + 7},
        {"required word missing", "human \"!nose\"", "child", 0.45f - 4000},
        // A restriction to a human met by an animal stays negative: animate is the best.
        {"animal for a human", "human", "dog", -0.035f * 70},
        // A filler that may be anything never scores below 0.
        {"filler of any kind", "human", "any", 0},
        // "nonhuman" rescues a filler only after a restriction that is not about people.
        {"nonhuman after a thing restriction", "vehicle", "dog", 0},
        {"reflexive missing", "human reflex", "child", 0.45f - 40},
        {"reflexive present", "human reflex", "child reflex", 0.45f + 1},
        // One side matches only through its second word.
        {"xdummy, second words differ", "human \"xdummy\" \"a\"", "child \"x\" \"b\"", 0},
        {"xdummy, second words agree", "human \"xdummy\" \"a\"", "child \"x\" \"a\"", 0.45f + 1.5f},
    };
    for (const Case& c : cases) {
        SemanticExpert expert;
        EXPECT_NEAR(expert.SelResApply(restriction(c.restriction), noun(c.filler), false), c.expected, 1e-4) << c.name;
    }
    // A filler that is neither a noun nor a restriction gets the word scores alone.
    SemanticExpert expert;
    SemanticSlot bare = noun("child \"kid\"");
    bare.flags = 0;
    EXPECT_FLOAT_EQ(expert.SelResApply(restriction("human \"kid\""), bare, false), 1.5f);
}

TEST(SelectionalRestriction, SemanticAndOfRestrictionsAndNouns) {
    SemanticExpert expert;
    SemanticSlot out;
    // Two restrictions: the more specific atoms that meet both.
    expert.SemanticsAnd(&out, restriction("human"), restriction("child"));
    EXPECT_EQ(atomsOf(out), std::vector<std::uint16_t>{atom("child")});
    EXPECT_EQ(expert.restrictionMode, 1);
    // An atom outside the hierarchy meets nothing: the join falls back to the scored ancestor.
    expert.SemanticsAnd(&out, restriction("vsf_agent"), restriction("human"));
    EXPECT_EQ(atomsOf(out), std::vector<std::uint16_t>{kAtomFallback});
    // Two nouns: their best common ancestor, and ten points for a shared word.
    const float score = expert.SemanticsAnd(&out, noun("doctor \"x\""), noun("patient \"x\""));
    EXPECT_EQ(expert.restrictionMode, 0);
    EXPECT_EQ(atomsOf(out), std::vector<std::uint16_t>{atom("human")});
    EXPECT_NEAR(score, 90 * 0.05f + 10, 1e-4);
    EXPECT_EQ(std::string(out.words[0]), "x");
    // A coordination placeholder takes the other side whole.
    expert.SemAnd(&out, noun("coord_any"), noun("car \"wheel\""), false, SemanticExpert::kIntersectionScorer);
    EXPECT_EQ(atomsOf(out), std::vector<std::uint16_t>{atom("car")});
    EXPECT_EQ(std::string(out.words[0]), "wheel");
    // "xdummy" with second words that differ: the empty set.
    EXPECT_EQ(expert.SemAnd(&out, noun("human \"xdummy\" \"a\""), noun("child \"c\" \"b\""), false,
                            SemanticExpert::kIntersectionScorer),
              0.0f);
    EXPECT_TRUE(out.IsBlank());
    // Idiom restrictions join on their required word; two different words clash.
    expert.SemanticsAnd(&out, restriction("idiom1 \"!up\""), restriction("human"));
    EXPECT_EQ(atomsOf(out), std::vector<std::uint16_t>{atom("idiom1")});
    EXPECT_EQ(std::string(out.words[0]), "!up");
    EXPECT_LT(expert.SemanticsAnd(&out, restriction("idiom1 \"!up\""), restriction("idiom1 \"!down\"")), -3000);
}

TEST(SelectionalRestriction, CachedScoresNeverDependOnTheOrderOfScoring) {
    TheSemCache().Clear();
    SemanticExpert expert;
    expert.currentAtom = atom("human");
    expert.currentSpecificity = 90;
    std::uint16_t best = 0;
    // Scored once without the never-inherited ancestors, then over all of them.
    EXPECT_NEAR(expert.SHighestSpecCache(atom("human"), atom("car"), &best, false, SemanticExpert::kSelectionalScorer),
                -3.115f, 1e-5);
    EXPECT_NEAR(expert.SHighestSpecCache(atom("human"), atom("car"), &best, true, SemanticExpert::kSelectionalScorer),
                -2.1f, 1e-5);
    EXPECT_NEAR(expert.SHighestSpecCache(atom("human"), atom("car"), &best, true, SemanticExpert::kSelectionalScorer),
                -2.1f, 1e-5);
    EXPECT_EQ(best, atom("dospeak"));
    // A cached pair still tells that a non-person restriction atom was looked at.
    expert.currentAtom = atom("vehicle");
    expert.currentSpecificity = 60;
    expert.SHighestSpecCache(atom("vehicle"), atom("dog"), &best, true, SemanticExpert::kSelectionalScorer);
    expert.nonPersonSeen = 0;
    expert.SHighestSpecCache(atom("vehicle"), atom("dog"), &best, true, SemanticExpert::kSelectionalScorer);
    EXPECT_EQ(expert.nonPersonSeen, 1);
    // The intersection tables are kept apart by restriction mode.
    expert.currentAtom = atom("doctor");
    expert.restrictionMode = 0;
    EXPECT_NEAR(expert.SHighestSpecCache(atom("doctor"), atom("patient"), &best, false,
                                         SemanticExpert::kIntersectionScorer),
                4.5f, 1e-5);
    expert.restrictionMode = 1;
    EXPECT_NEAR(expert.SHighestSpecCache(atom("doctor"), atom("patient"), &best, false,
                                         SemanticExpert::kIntersectionScorer),
                0.45f, 1e-5);
}

TEST(SelectionalRestriction, VerbObjectAndSubjectOnViews) {
    Sentence sentence;
    ExpertContext experts(sentence);
    const std::uint16_t verbObject = ruleFor("VP", "VT01", "NP");
    struct Case {
        const char* verb;
        const char* object;
        float expected;  // before the verb-object rule counts it twice
    } objects[] = {
        {"SUBJ human OBJ1 animate", "N child", 0.1f},   // at "animate", specificity 20
        {"SUBJ human OBJ1 animate", "N dog", 0.1f},
        {"SUBJ human OBJ1 animate", "N car", -1.0f},    // only "entity" and "all" in common
        {"SUBJ human OBJ1 human", "N child", 0.45f},
        {"SUBJ human OBJ1 human", "N dog", -0.035f * 70},  // "animate"
        {"SUBJ human OBJ1 vehicle", "N car", 0.3f},
        {"SUBJ human OBJ1 vehicle", "N child", (30 - 60) * 0.0425f + 0.45f},  // "dospeak"
    };
    for (const Case& c : objects) {
        ALLP_TOP verb = node(c.verb), object = node(c.object);
        EXPERT_VIEW vp;
        EXPECT_NEAR(experts.SelResExpert(&vp, &verb, &object, verbObject), 2 * c.expected, 1e-5)
            << c.verb << " / " << c.object;
        // The verb phrase keeps the verb's restriction on its subject.
        EXPECT_EQ(atomsOf(vp.semantics.slots[0]), atomsOf(verb.view.semantics.slots[0]));
        EXPECT_EQ(experts.DistanceExpert(&vp, &verb, &object, verbObject), 0.0f);
    }
    ALLP_TOP verb = node("SUBJ human OBJ1 animate");

    const std::uint16_t subjectVerb = ruleFor("S0", "NP", "VP");
    EXPERT_VIEW vp;
    ALLP_TOP child = node("N child");
    experts.SelResExpert(&vp, &verb, &child, verbObject);
    ALLP_TOP predicate;
    predicate.view = vp;
    struct Subject {
        const char* semantics;
        float expected;
    } subjects[] = {{"N doctor", 0.45f}, {"N car", -2.1f}, {"N dog", -0.035f * 70}};
    for (const Subject& s : subjects) {
        ALLP_TOP subject = node(s.semantics);
        EXPERT_VIEW clause;
        EXPECT_NEAR(experts.SelResExpert(&clause, &subject, &predicate, subjectVerb), s.expected, 1e-4) << s.semantics;
    }

    // A raw-words view of a partial graph runs no operations.
    EXPERT_VIEW raw;
    raw.flags = kViewRawWords;
    ALLP_TOP car = node("N car");
    EXPECT_EQ(experts.SelResExpert(&raw, &verb, &car, verbObject), 0.0f);
    EXPECT_TRUE(raw.semantics.IsBlank());
}

TEST(SelectionalRestriction, SemanticsTravelUpTheNounPhrase) {
    Sentence sentence;
    ExpertContext experts(sentence);
    // Noun phrase, prepositional phrase and attachment.
    ALLP_TOP article, noun1 = node("N child");
    EXPERT_VIEW n2;
    EXPECT_EQ(experts.SelResExpert(&n2, &article, &noun1, ruleFor("N2", "ART", "N1")), 0.0f);
    EXPECT_EQ(atomsOf(n2.semantics.slots[0]), std::vector<std::uint16_t>{atom("child")});
    EXPECT_TRUE(n2.semantics.slots[0].flags & SemanticSlot::kNounLike);

    ALLP_TOP preposition = node("SUBJ human OBJ1 place"), town = node("N town");
    EXPERT_VIEW pp;
    EXPECT_FLOAT_EQ(experts.SelResExpert(&pp, &preposition, &town, ruleFor("PP", "PREP", "NP")), 30 * 0.005f);
    EXPECT_EQ(atomsOf(pp.semantics.slots[1]), std::vector<std::uint16_t>{atom("town")});
    ALLP_TOP man = node("N man_woman"), phrase;
    phrase.view = pp;
    EXPERT_VIEW np;
    EXPECT_FLOAT_EQ(experts.SelResExpert(&np, &man, &phrase, ruleFor("NP", "NP", "PP")), 0.45f);
    EXPECT_EQ(atomsOf(np.semantics.slots[0]), std::vector<std::uint16_t>{atom("man_woman")});

    // Coordinated prepositional phrases: what both may modify.
    ALLP_TOP first = node("SUBJ human OBJ1 place"), second = node("SUBJ child");
    EXPERT_VIEW joined;
    EXPECT_EQ(experts.SelResExpert(&joined, &first, &second, ruleFor("PP", "PP", "PPGR")), 0.0f);
    EXPECT_EQ(atomsOf(joined.semantics.slots[0]), std::vector<std::uint16_t>{atom("child")});
    EXPECT_EQ(atomsOf(joined.semantics.slots[1]), std::vector<std::uint16_t>{atom("place")});

    // Coordinated noun phrases keep the first one's semantics.
    ALLP_TOP doctor = node("N doctor");
    const std::uint16_t npAndNp = [] {
        const std::uint16_t np = FindPOS_E_Source("NP"), andCat = FindPOS_E_Source("AND");
        for (std::uint32_t i = 1; i < kNumRules; ++i)
            if (kRuleList[i].Child1() == np && kRuleList[i].Child2() == andCat) return static_cast<std::uint16_t>(i);
        return std::uint16_t{0};
    }();
    ASSERT_NE(npAndNp, 0);
    // NP AND NP is compiled in two steps; the first carries the first noun phrase on.
    EXPERT_VIEW step;
    ALLP_TOP conjunction;
    experts.SelResExpert(&step, &doctor, &conjunction, npAndNp);
    EXPECT_EQ(atomsOf(step.semantics.slots[0]), std::vector<std::uint16_t>{atom("doctor")});

    // A measure phrase reads its semantics from the rule.
    ALLP_TOP number, unit;
    EXPERT_VIEW measure;
    experts.SelResExpert(&measure, &number, &unit, ruleFor("NP", "NUMBER", "MEASUREUNIT"));
    EXPECT_EQ(atomsOf(measure.semantics.slots[0]), std::vector<std::uint16_t>{atom("measure")});
}

TEST(SelectionalRestriction, WordViewsBringTheirSemanticsAndScoreNothing) {
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
    FinePOS_EX finePOS = addFinePOS(dictionary, "heart attack", "N", "{心臓発作}");
    Paraphrase_EX paraphrase = *finePOS.GetParaphraseIterator();
    paraphrase.SetSemantics(Dict_Semantics_E_Source(Semantics_E_Source("N disease")));
    Sentence sentence;
    ExpertContext experts(sentence);
    EXPERT_VIEW view(finePOS, paraphrase);
    view.flags = kViewDictionary;
    EXPECT_EQ(experts.SelResExpert(&view, nullptr, nullptr, 0), 0.0f);
    EXPECT_EQ(atomsOf(view.semantics.slots[0]), std::vector<std::uint16_t>{atom("disease")});
    // The last word of the headword becomes the set's first word.
    EXPECT_EQ(std::string(view.semantics.slots[0].words[0]), "attack");
}

TEST(SelectionalRestriction, OperationsOnTheirOwn) {
    SemanticExpert expert;
    SemanticSlot reg;
    bool consumed = false;
    Sentence sentence;
    // Word agreement: scores the first word only and consumes the left set.
    SemanticSlot particle = restriction("human \"!up\" \"x\""), filler = noun("child \"up\" \"x\"");
    expert.total = 0;
    expert.SemMatch(particle, filler, operation(FeatureOperation::kSelResWord, FeatureOperation::kCompare), nullptr, reg,
                    sentence, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_NEAR(expert.total, 0.7f * (0.45f + 7), 1e-4);
    // The register keeps the filler, marked to match through its second word.
    expert.SemMatch(restriction("human"), noun("child"),
                    operation(FeatureOperation::kSelResRegister, FeatureOperation::kCompare), nullptr, reg, sentence,
                    nullptr);
    EXPECT_EQ(std::string(reg.words[0]), "xdummy");
    EXPECT_EQ(atomsOf(reg), std::vector<std::uint16_t>{atom("child")});
    // Sets that must be equal.
    expert.total = 0;
    expert.SemMatch(noun("child"), noun("child"), operation(FeatureOperation::kSemanticEqual, FeatureOperation::kCompare),
                    nullptr, reg, sentence, nullptr);
    EXPECT_EQ(expert.total, 0.0f);
    expert.SemMatch(noun("child"), noun("car"), operation(FeatureOperation::kSemanticEqual, FeatureOperation::kCompare),
                    nullptr, reg, sentence, nullptr);
    EXPECT_EQ(expert.total, -4000.0f);

    EXPERT_VIEW view;
    view.semantics = Semantics_E_Source("N town");
    expert.total = 0;
    expert.SemEval(&view, operation(FeatureOperation::kPlace, FeatureOperation::kEvaluate));
    EXPECT_FLOAT_EQ(expert.total, 0.001f);
    view.semantics = Semantics_E_Source("N car");
    expert.SemEval(&view, operation(FeatureOperation::kPlace, FeatureOperation::kEvaluate));
    EXPECT_FLOAT_EQ(expert.total, 0.001f - 0.01f);
    view.semantics = Semantics_E_Source("SUBJ vsf_nonagent");
    expert.total = 0;
    expert.SemEval(&view, operation(FeatureOperation::kNonAgent, FeatureOperation::kEvaluate));
    EXPECT_FLOAT_EQ(expert.total, -1.5f);
}
