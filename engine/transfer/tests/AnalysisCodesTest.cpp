// The engine's own analysis rules (data/transfer/analysis_rules.txt) on hand-built trees as
// conversion and the tree synthesis rules leave them: tense, negation, the forms of "be",
// auxiliaries, and the same tree in the informal, polite and formal registers.
#include "engine/transfer/AnalysisCodes.h"

#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pkana.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace test_trees;

namespace {

// The Japanese of the tree as the text extraction reads it: every node's Japanese, in preorder,
// through one kana converter.
void Feed(const PARSED_NODE* node, KanaConverter& converter) {
    for (; node; node = node->next) {
        if (node->japanese) converter.ConvertToKana(node->japanese);
        Feed(node->child, converter);
    }
}

std::string Read(const PARSED_NODE* root) {
    KanaConverter converter(true);
    Feed(root, converter);
    return Utf8(converter.Output());
}

struct RunOptions {
    int level = PolitenessLevelUserOption::kFormal;
    int you = 0;
    AuxiliaryVerbsUserOption_J aux;
    bool singleNode = false;
};

std::string Translate(const std::string& tree, const RunOptions& run, Dictionary_EX_Temporary* dictionary = nullptr) {
    Tree t(tree, dictionary);
    AnalyzeCodes(t.root, Level(run.level), TranslationOfYouUserOption(run.you), run.aux, true, run.singleNode);
    return Read(t.root);
}

// The three registers of one tree: informal, polite, formal.
struct Registers {
    const char* name;
    std::string tree;
    const char* informal;
    const char* polite;
    const char* formal;
};

// Pieces of sentences, as conversion leaves them.
const std::string kChild = "(NP (ART:xxNOTRANS#N) (N:{子供}#N~child))";
const std::string kTopic = "(Nom:ha)";
const std::string kBook = "(NP (NP (ART:xxNOTRANS#N) (N:{本}#N)) (Acc:-wo#PostP))";
const std::string kPeriod = "(CRPERIOD:。)";
const std::string kQuestion = "(QMARK:？)";

std::string Clause(const std::string& verbPhrase, const char* tense, const std::string& subject = kChild) {
    return "(S0 " + subject + " " + kTopic + " " + verbPhrase + " (Tns (" + tense + ")))";
}

std::string SentenceTree(const std::string& clause, const std::string& end = kPeriod) { return "(S " + clause + " " + end + ")"; }

std::string Reads(const char* verb = "(VT01:{読}m-#VCm)") { return std::string("(VP ") + kBook + " " + verb + ")"; }

std::string Negated(const std::string& verbPhrase) {
    return "(VP (VP " + verbPhrase + " (NEG:{ない})) (AUX:DO#AUX@does/do))";
}

std::string Be(const std::string& predicate) { return "(VP " + predicate + " (BE:BE#BE))"; }

}  // namespace

TEST(AnalysisCodes, TheSameTreeInTheThreeRegisters) {
    const Registers cases[] = {
        {"present", SentenceTree(Clause(Reads(), "Present")), "子供は本を読む。", "子供は本を読みます。", "子供は本を読む。"},
        {"past", SentenceTree(Clause(Reads(), "Past")), "子供は本を読んだ。", "子供は本を読みました。", "子供は本を読んだ。"},
        {"negative", SentenceTree(Clause(Negated(Reads()), "Present")), "子供は本を読まない。", "子供は本を読みません。",
         "子供は本を読まない。"},
        {"negative past", SentenceTree(Clause(Negated(Reads()), "Past")), "子供は本を読まなかった。",
         "子供は本を読みませんでした。", "子供は本を読まなかった。"},
        {"copula", SentenceTree(Clause(Be("(NP (N:{患者}#N)) (5De)"), "Present")), "子供は患者だ。", "子供は患者です。",
         "子供は患者である。"},
        {"copula past", SentenceTree(Clause(Be("(NP (N:{患者}#N)) (5De)"), "Past")), "子供は患者だった。", "子供は患者でした。",
         "子供は患者であった。"},
        {"existence of the animate", SentenceTree(Clause(Be("(PP (NP (N:{家}#N)) (PREP:{で}#PostP))"), "Present")),
         "子供は家にいる。", "子供は家にいます。", "子供は家にいる。"},
        {"existence of things",
         SentenceTree(Clause(Be("(PP (NP (N:{家}#N)) (PREP:{で}#PostP))"), "Past", "(NP (N:{本}#N))")),
         "本は家にあった。", "本は家にありました。", "本は家にあった。"},
        {"adjective", SentenceTree(Clause(Be("(ADJP (ADJ:{痛}-#ADJ))"), "Present")), "子供は痛い。", "子供は痛いです。",
         "子供は痛い。"},
        {"progressive", SentenceTree(Clause(Be(Reads("(VT01:{読}m-#VCm@reading/read)")), "Present")),
         "子供は本を読んでいる。", "子供は本を読んでいます。", "子供は本を読んでいる。"},
        {"passive", SentenceTree(Clause(Be("(VP (VT01:{読}m-#VCm@read))"), "Past", "(NP (N:{本}#N))")),
         "本は読まれた。", "本は読まれました。", "本は読まれた。"},
        {"question", SentenceTree("(Q0 " + kChild + " " + kTopic + " " + Reads() + " (AUX:DO#AUX@does/do) (Tns (Present)))",
                              kQuestion),
         "子供は本を読む？", "子供は本を読みますか。", "子供は本を読むか。"},
        {"copula question", SentenceTree("(Q0 " + kChild + " " + kTopic + " " + Be("(NP (N:{患者}#N)) (5De)") + " (Tns (Present)))",
                                     kQuestion),
         "子供は患者？", "子供は患者ですか。", "子供は患者であるか。"},
        {"imperative", "(S (VP " + kBook + " (VT01:{服用}s-#Vsus)) " + kPeriod + ")", "本を服用してくれ。",
         "本を服用してください。", "本を服用してください。"},
        {"only", "(S (S0 " + kChild + " " + kTopic + " " + Reads() + " (Tns (Present)) (0:dakede-aru)) " + kPeriod + ")",
         "子供は本を読むだけだ。", "子供は本を読むだけです。", "子供は本を読むだけである。"},
        {"negative imperative", "(S (VP (VP (VP " + kBook + " (VT01:{飲}m-#VCm)) (NEG:{ない})) (AUX:DO#AUX@do)) " + kPeriod + ")",
         "本を飲まないで。", "本を飲まないでください。", "本を飲まないでください。"},
    };
    Dictionary_EX_Temporary dictionary;
    for (const Registers& c : cases) {
        RunOptions run;
        run.level = 21;
        EXPECT_EQ(Translate(c.tree, run, &dictionary), c.informal) << c.name;
        run.level = 22;
        EXPECT_EQ(Translate(c.tree, run, &dictionary), c.polite) << c.name;
        run.level = 23;
        EXPECT_EQ(Translate(c.tree, run, &dictionary), c.formal) << c.name;
    }
}

TEST(AnalysisCodes, VerbClassesInflectForTenseAndRegister) {
    struct Case {
        const char* verb;
        const char* present;
        const char* past;
        const char* polite;
        const char* negative;
    } cases[] = {
        {"{書}k-#VCk", "書く", "書いた", "書きます", "書かない"},     {"{行}k-#VCk", "行く", "行った", "行きます", "行かない"},
        {"{泳}g-#VCg", "泳ぐ", "泳いだ", "泳ぎます", "泳がない"},     {"{話}s-#VCs", "話す", "話した", "話します", "話さない"},
        {"{待}t-#VCt", "待つ", "待った", "待ちます", "待たない"},     {"{取}r-#VCr", "取る", "取った", "取ります", "取らない"},
        {"{言}w-#VCw", "言う", "言った", "言います", "言わない"},     {"{呼}b-#VCb", "呼ぶ", "呼んだ", "呼びます", "呼ばない"},
        {"{死}n-#VCn", "死ぬ", "死んだ", "死にます", "死なない"},     {"{食べ}-#VV", "食べる", "食べた", "食べます", "食べない"},
        {"{治療}s-#Vsus", "治療する", "治療した", "治療します", "治療しない"},
        {"{来}-#Vku", "来る", "来た", "来ます", "来ない"},
    };
    Dictionary_EX_Temporary dictionary;
    for (const Case& c : cases) {
        const std::string verb = std::string("(VT01:") + c.verb + ")";
        const std::string object = "(NP (N:{本}#N))";
        const std::string phrase = "(VP " + object + " " + verb + ")";
        RunOptions run;
        run.level = 23;
        EXPECT_EQ(Translate(SentenceTree(Clause(phrase, "Present", "(NP (N:{私}#N))")), run, &dictionary), std::string("私は本") + c.present + "。");
        EXPECT_EQ(Translate(SentenceTree(Clause(phrase, "Past", "(NP (N:{私}#N))")), run, &dictionary), std::string("私は本") + c.past + "。");
        EXPECT_EQ(Translate(SentenceTree(Clause(Negated(phrase), "Present", "(NP (N:{私}#N))")), run, &dictionary),
                  std::string("私は本") + c.negative + "。");
        run.level = 22;
        EXPECT_EQ(Translate(SentenceTree(Clause(phrase, "Present", "(NP (N:{私}#N))")), run, &dictionary), std::string("私は本") + c.polite + "。");
    }
}

TEST(AnalysisCodes, OnlyTheEndOfTheSentenceTakesTheRegister) {
    // A subordinate clause keeps its plain form; the main clause is polite.
    const std::string because = "(S1 " + Clause("(VP (VI01:{痛}m-#VCm))", "Present") + " (CONJ:{ので}))";
    const std::string tree = "(S (S0 " + because + " (NP (N:{私}#N)) (Nom:ha) " + Reads("(VT01:{休}m-#VCm)") +
                             " (Tns (Past))) " + kPeriod + ")";
    RunOptions run;
    run.level = 22;
    EXPECT_EQ(Translate(tree, run), "子供は痛むので私は本を休みました。");
    // A word without a tense node takes its plain form; an adjectival noun before its noun "na".
    EXPECT_EQ(Translate("(NP (ADJP (ADJ:{臨床的}#NAna)) (N:{試験}#N))", run), "臨床的な試験");
    EXPECT_EQ(Translate("(NP (ADJP (ADJ:{痛}-#ADJ)) (N:{膝}#N))", run), "痛い膝");
}

TEST(AnalysisCodes, TheYouOption) {
    const std::string you = "(NP (PRN:{あなた}#N@you))";
    const std::string tree = SentenceTree(Clause(Reads(), "Present", you));
    RunOptions run;
    run.level = 22;
    Dictionary_EX_Temporary dictionary;
    EXPECT_EQ(Translate(tree, run, &dictionary), "あなたは本を読みます。");
    run.level = 21;
    EXPECT_EQ(Translate(tree, run, &dictionary), "君は本を読む。");
    run.you = 1;
    EXPECT_EQ(Translate(tree, run, &dictionary), "本を読む。");
    run.level = 22;
    EXPECT_EQ(Translate(tree, run, &dictionary), "本を読みます。");
    // "you" elsewhere than as subject stays.
    const std::string object = "(VP (NP (NP (PRN:{あなた}#N@you)) (Acc:-wo#PostP)) (VT01:{呼}b-#VCb))";
    EXPECT_EQ(Translate(SentenceTree(Clause(object, "Past")), run, &dictionary), "子供はあなたを呼びました。");
}

TEST(AnalysisCodes, AuxiliaryVerbOptions) {
    Dictionary_EX_Temporary dictionary;
    const std::string can = "(VP " + Reads() + " (AUXCAN:CAN#AUX@can))";
    const std::string must = "(VP " + Reads() + " (AUX:MUST#AUX@must))";
    RunOptions run;
    run.level = 23;
    EXPECT_EQ(Translate(SentenceTree(Clause(can, "Present")), run, &dictionary), "子供は本を読める。");
    run.level = 22;
    EXPECT_EQ(Translate(SentenceTree(Clause(can, "Present")), run, &dictionary), "子供は本を読めます。");
    run.aux.SetField(0, 1);
    EXPECT_EQ(Translate(SentenceTree(Clause(can, "Present")), run, &dictionary), "子供は本を読むことができます。");

    run.level = 23;
    EXPECT_EQ(Translate(SentenceTree(Clause(must, "Present")), run, &dictionary), "子供は本を読まなければならない。");
    run.level = 22;
    EXPECT_EQ(Translate(SentenceTree(Clause(must, "Present")), run, &dictionary), "子供は本を読まなければなりません。");
    run.aux.SetField(1, 1);
    EXPECT_EQ(Translate(SentenceTree(Clause(must, "Present")), run, &dictionary), "子供は本を読まなくてはなりません。");
    run.aux.SetField(1, 2);
    run.level = 23;
    EXPECT_EQ(Translate(SentenceTree(Clause(must, "Present")), run, &dictionary), "子供は本を読まねばならない。");
    // Without a tense node of its own the auxiliary still gets its form.
    run.aux.SetField(1, 0);
    EXPECT_EQ(Translate("(S (S0 " + kChild + " " + kTopic + " " + must + ") " + kPeriod + ")", run, &dictionary),
              "子供は本を読まなければならない。");
}

TEST(AnalysisCodes, IdiomsAndCounters) {
    Dictionary_EX_Temporary dictionary;
    const std::string infection = "(VP (NP (NP (ART:xxNOTRANS#N) (N:{感染}#N@infection)) (Acc:-wo#PostP)) "
                                  "(VT01:{持}t-#VCt@has/have))";
    RunOptions run;
    run.level = 22;
    EXPECT_EQ(Translate(SentenceTree(Clause(infection, "Present", "(NP (N:{患者}#N~patient))")), run, &dictionary),
              "患者は感染症にかかっています。");

    // A counted noun takes its counter on the number: tablets keep the number after them, a small count
    // of people goes before them with の, and a small count of things done goes after their particle.
    const std::string tablets = "(VP (NP (NP (N1 (N:{錠剤}#N@tablets/tablet) (NUMBER:２#N))) (Acc:-wo#PostP)) "
                                "(VT01:{服用}s-#Vsus@takes/take))";
    EXPECT_EQ(Translate(SentenceTree(Clause(tablets, "Present", "(NP (N:{患者}#N~patient))")), run, &dictionary),
              "患者は錠剤２錠を服用します。");
    const std::string patients = "(NP (N1 (N:{患者}#N~patient) (NUMBER:３#N)))";
    EXPECT_EQ(Translate(SentenceTree(Clause(Reads(), "Past", patients)), run, &dictionary), "３人の患者は本を読みました。");
    const std::string books = "(VP (NP (NP (N1 (N:{本}#N@books/book) (NUMBER:２#N))) (Acc:-wo#PostP)) (VT01:{読}m-#VCm))";
    EXPECT_EQ(Translate(SentenceTree(Clause(books, "Present")), run, &dictionary), "子供は本を２冊読みます。");
    // A noun without a counter of its own is counted with つ.
    const std::string apples = "(VP (NP (NP (N1 (N:{りんご}#N@apples) (NUMBER:２#N))) (Acc:-wo#PostP)) (VT01:{食べ}-#VV))";
    EXPECT_EQ(Translate(SentenceTree(Clause(apples, "Past")), run, &dictionary), "子供はりんごを２つ食べました。");
    // The counters are number rules: without a number in the tree nothing counts.
    EXPECT_EQ(Translate("(NP (N:{錠剤}#N@tablets/tablet))", run, &dictionary), "錠剤");
}

// "take" arrives as the medical 服用 whenever the medical dictionary is on; only a medicine or a
// dose keeps it, an everyday thing is simply taken.
TEST(AnalysisCodes, TakeSwallowsOnlyMedicinesAndDoses) {
    Dictionary_EX_Temporary dictionary;
    RunOptions run;
    run.level = 22;
    const struct {
        const char* object;
        const char* expected;
    } cases[] = {
        {"(N:{手紙}#N@letter)", "患者は手紙を取ります。"},
        {"(N:{カップ}#N@cup)", "患者はカップを取ります。"},
        {"(N:{薬}#N@medicine)", "患者は薬を服用します。"},
        {"(N:{ピル}#N@pills/pill)", "患者はピルを服用します。"},
        {"(N1 (N:{錠剤}#N@tablets/tablet) (NUMBER:２#N))", "患者は錠剤２錠を服用します。"},
    };
    for (const auto& c : cases) {
        const std::string takes = std::string("(VP (NP (NP ") + c.object + ") (Acc:-wo#PostP)) (VT01:{服用}s-#Vsus@takes/take))";
        EXPECT_EQ(Translate(SentenceTree(Clause(takes, "Present", "(NP (N:{患者}#N~patient))")), run, &dictionary),
                  c.expected)
            << c.object;
    }
}

// A verb's everyday sense follows its object: a person one knows called is telephoned, a bus
// missed is not caught, time spent is passed, a coat lost is mislaid; "anything" denied is nothing.
TEST(AnalysisCodes, EverydaySenseFollowsTheObject) {
    Dictionary_EX_Temporary dictionary;
    RunOptions run;
    run.level = PolitenessLevelUserOption::kInformal;
    const std::string kNurse = "(NP (ART:xxNOTRANS#N) (N:{看護師}#N@nurse~human))";
    const struct {
        const char* name;
        std::string object;
        const char* verb;
        bool negated;
        std::string subject;
        const char* expected;
    } cases[] = {
        {"mother called", "(N:{母}#N@mother~human)", "(VT01:{呼}b-#VCb@called/call)", false, kChild, "子供は母に電話した。"},
        {"him not called", "(PRN:{彼}#N@him~human)", "(VT01:{呼}b-#VCb@call)", true, kChild, "子供は彼に電話しなかった。"},
        {"a nurse calls him in", "(PRN:{彼}#N@him~human)", "(VT01:{呼}b-#VCb@called/call)", false, kNurse, "看護師は彼を呼んだ。"},
        {"an ambulance called", "(N:{救急車}#N@ambulance)", "(VT01:{呼}b-#VCb@called/call)", false, kChild, "子供は救急車を呼んだ。"},
        {"bus missed", "(N:{バス}#N@bus)", "(VT01:{逃}s-#VCs@missed/miss)", false, kChild, "子供はバスに乗り遅れた。"},
        {"chance missed", "(N:{機会}#N@chance)", "(VT01:{逃}s-#VCs@missed/miss)", false, kChild, "子供は機会を逃した。"},
        {"weekend spent", "(N:{週末}#N@weekend)", "(VT01:{費や}s-#VCs@spent/spend)", false, kChild, "子供は週末を過ごした。"},
        {"money spent", "(N:{お金}#N@money)", "(VT01:{費や}s-#VCs@spent/spend)", false, kChild, "子供はお金を使った。"},
        {"coat lost", "(N:{コート}#N@coat~artifact)", "(VT01:{失}w-#VCw@lost/lose)", false, kChild, "子供はコートをなくした。"},
        {"hope lost", "(N:{希望}#N@hope)", "(VT01:{失}w-#VCw@lost/lose)", false, kChild, "子供は希望を失った。"},
        {"record broken", "(N:{記録}#N@record)", "(VT01:{壊}s-#VCs@broke/break)", false, kChild, "子供は記録を破った。"},
        {"anything denied", "(PRN:{何か}#N@anything)", "(VT01:{買}w-#VCw@buy)", true, kChild, "子供は何も買わなかった。"},
        {"anything asked for", "(PRN:{何か}#N@anything)", "(VT01:{買}w-#VCw@bought/buy)", false, kChild, "子供は何かを買った。"},
    };
    for (const auto& c : cases) {
        std::string verbPhrase = "(VP (NP (NP " + c.object + ") (Acc:-wo#PostP)) " + c.verb + ")";
        if (c.negated) verbPhrase = Negated(verbPhrase);
        EXPECT_EQ(Translate(SentenceTree(Clause(verbPhrase, "Past", c.subject)), run, &dictionary), c.expected) << c.name;
    }
}

// "cold" and "hot" of the weather, a day or a room are felt; of a thing touched they stay as they are.
TEST(AnalysisCodes, ColdAndHotFollowWhatTheyAreSaidOf) {
    Dictionary_EX_Temporary dictionary;
    RunOptions run;
    run.level = PolitenessLevelUserOption::kInformal;
    const struct {
        const char* tree;
        const char* expected;
    } cases[] = {
        {"(NP (ADJP (ADJ:{冷た}-#ADJ@cold)) (N:{日}#N@day))", "寒い日"},
        {"(NP (ADJP (ADJ:{熱}-#ADJ@hot)) (N:{夏}#N@summer))", "暑い夏"},
        {"(NP (ADJP (ADJ:{冷た}-#ADJ@cold)) (N:{飲み物}#N@drink))", "冷たい飲み物"},
        {"(NP (ADJP (ADJ:{背が高}-#ADJ@tall)) (N:{建物}#N@building~building))", "高い建物"},
        {"(NP (ADJP (ADJ:{背が高}-#ADJ@tall)) (N:{女の子}#N@girl~human))", "背が高い女の子"},
    };
    for (const auto& c : cases) EXPECT_EQ(Translate(c.tree, run, &dictionary), c.expected) << c.tree;
}

// A particle after the object, an adverb or a preposition the verb phrase holds with nothing after
// it, joins its verb; one inside a phrase of its own is a place, and a verb without an object keeps
// its own sense.
TEST(AnalysisCodes, ParticleAfterTheObjectJoinsItsVerb) {
    Dictionary_EX_Temporary dictionary;
    RunOptions run;
    run.level = 22;
    const char* put = "(VT01:{置}k-#VCk@puts/put)";
    const char* turn = "(VT01:{回}s-#VCs@turns/turn)";
    const char* on = "(PREP:{の上に}#PostP@on)";
    const auto object = [](const char* noun) { return std::string("(NP (NP ") + noun + ") (Acc:-wo#PostP))"; };
    const struct {
        std::string verbPhrase;
        const char* expected;
    } cases[] = {
        {std::string("(VP ") + on + " " + object("(N:{コート}#N@coat)") + " " + put + ")", "患者はコートを着ます。"},
        {std::string("(VP ") + on + " " + object("(N:{靴}#N@shoes/shoe)") + " " + put + ")", "患者は靴を履きます。"},
        {std::string("(VP ") + on + " " + object("(N:{テレビ}#N@TV)") + " " + turn + ")", "患者はテレビをつけます。"},
        {"(VP (PREP:{で}#PostP@in) " + object("(N:{犬}#N@dog)") + " (VT01:{許}s-#VCs@lets/let))", "患者は犬を入れます。"},
        {"(VP (PREP:{の周りに}#PostP@around) " + object("(PRN:{彼女}#N@her/she)") + " (VT01:{示}s-#VCs@shows/show))",
         "患者は彼女を案内します。"},
        {"(VP (ADV:{上へ}#ADV@up) " + object("(N:{コート}#N@coat)") + " (VT01:{掛け}-#VV@hangs/hang))", "患者はコートを掛けます。"},
        // A preposition no verb of the table owns is left out rather than said on its own.
        {"(VP (PREP:{に}#PostP@to) " + object("(N:{コート}#N@coat)") + " " + put + ")", "患者はコートを置きます。"},
        // A place: the preposition has its noun.
        {std::string("(VP (PP (NP (N:{テーブル}#N@table)) ") + on + ") " + object("(N:{本}#N@book)") + " " + put + ")",
         "患者はテーブルの上に本を置きます。"},
        // Someone shown around a place is shown the place, whether the parse gave the place to the
        // verb or to the person.
        {"(VP (PP (NP (N:{学校}#N@school)) (PREP:{の周りに}#PostP@around)) " + object("(PRN:{私}#N@me/I)") +
             " (VT01:{示}s-#VCs@shows/show))",
         "患者は学校を私に案内します。"},
        {"(VP (NP (NP (PP (NP (N:{学校}#N@school)) (PREP:{の周り}#PostP@around)) (5Gen:no#Gen) (NP (PRN:{私}#N@me/I))) "
         "(Acc:-wo#PostP)) (VT01:{示}s-#VCs@shows/show))",
         "患者は学校を私に案内します。"},
        // No object: "up" is a direction, not the particle of a verb that takes one.
        {"(VP (ADV:{上へ}#ADV@up) (VI01:{回}s-#VCs@turns/turn))", "患者は上へ回します。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translate(SentenceTree(Clause(c.verbPhrase, "Present", "(NP (N:{患者}#N~patient))")), run, &dictionary),
                  c.expected)
            << c.verbPhrase;
}

TEST(AnalysisCodes, QuickTranslationRunsOnlyOneConstituentRules) {
    RunOptions run;
    run.level = 22;
    run.singleNode = true;
    // No tense, no register: each word alone takes its plain form.
    EXPECT_EQ(Translate(SentenceTree(Clause(Reads(), "Present")), run), "子供は本を読む。");
}

namespace {

// A name term against a name, written out afresh: "*" anything, "*X" a name ending with X at a
// Shift-JIS character boundary, "X*" a name beginning with X, else the name itself.
bool NameMatches(std::string_view term, std::string_view name) {
    if (term == "*") return true;
    if (!term.empty() && term[0] == '*') {
        const std::string_view tail = term.substr(1);
        if (name.size() < tail.size() || name.substr(name.size() - tail.size()) != tail) return false;
        std::size_t i = 0;
        while (i < name.size() - tail.size()) {
            const auto b = static_cast<unsigned char>(name[i]);
            i += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < name.size() ? 2 : 1;
        }
        return i == name.size() - tail.size();
    }
    const std::size_t star = term.find('*');
    return star == std::string_view::npos ? term == name : name.substr(0, star) == term.substr(0, star);
}

}  // namespace

TEST(AnalysisCodes, EveryRuleFilterAdmitsExactlyWhatOneOfItsFirstTermsMatches) {
    // The pass tries a rule only on the nodes its compiled filter admits: a filter that left out
    // a code its term matches would silently skip the rule. Each filter must stand for one test of
    // the rule's first constituent: the codes of a name test, the text of an English text test
    // up to its "*", the first byte of a Japanese test.
    const AnalysisTables& tables = kAnalysisTables;
    int named = 0, texts = 0;
    // The codes a name term matches, worked out once for each term (many rules share one).
    std::map<std::pair<int, std::string_view>, std::set<unsigned>> matchedByTerm;
    auto matchedBy = [&matchedByTerm](int kind, std::string_view text, unsigned codes) -> const std::set<unsigned>& {
        auto [it, fresh] = matchedByTerm.try_emplace({kind, text});
        if (fresh)
            for (unsigned c = 0; c < codes; ++c) {
                const char* name = kind == 1 ? POS_E_SourceName(c) : POS_J_TargetName(c);
                if (name && NameMatches(text, name)) it->second.insert(c);
            }
        return it->second;
    };
    for (std::uint32_t r = 0; r < tables.numRules; ++r) {
        const AnalFirstFilter& filter = tables.firstFilters[r];
        if (filter.kind == 0) continue;
        const AnalConstit& constit = tables.constits[tables.rules[r].firstConstit];
        std::set<unsigned> admitted;
        const unsigned codes = filter.kind == 1 ? kNumSourcePOS : kNumTargetPOS;
        if (filter.kind == 1 || filter.kind == 11) {
            ++named;
            for (unsigned c = 0; c < codes; ++c) {
                const bool in = filter.Wide()
                                    ? c / 64 < filter.count && ((tables.firstSets[filter.first + c / 64] >> (c % 64)) & 1u)
                                    : std::find(tables.firstValues + filter.first,
                                                tables.firstValues + filter.first + filter.count, c) !=
                                          tables.firstValues + filter.first + filter.count;
                if (in) admitted.insert(c);
                if (!filter.Wide() && in) {
                    EXPECT_TRUE((filter.mask >> (c % 64)) & 1u) << "rule " << r;
                }
            }
        } else {
            ++texts;
        }
        bool found = false;
        for (std::uint32_t k = 0; k < constit.termCount && !found; ++k) {
            const AnalTerm& term = tables.terms[constit.FirstTerm() + k];
            if ((term.flags & kTermAction) || term.kind != filter.kind) continue;
            const std::string_view text(tables.text + term.text);
            if (filter.kind == 1 || filter.kind == 11) {
                found = matchedBy(filter.kind, text, codes) == admitted;
            } else if (filter.first == term.text) {
                const std::size_t star = text.find('*');
                const std::size_t length = filter.kind == 13 ? 1 : std::min(star, text.size());
                found = filter.count == length && filter.Prefix() == (filter.kind != 13 && star != std::string_view::npos);
            }
        }
        EXPECT_TRUE(found) << "rule " << tables.rules[r].number << " filter kind " << int(filter.kind);
    }
    // The engine's rules have filters of both sorts.
    EXPECT_GT(named, 1000);
    EXPECT_GT(texts, 10);
}

TEST(AnalysisCodes, TheTablesIndexHoldsEveryRuleOnceUnderABitItAsksFor) {
    // A pass tries a rule only when its index bit is set: a rule filed under a bit it does not
    // ask for, or under none, would go untried on trees it matches.
    const AnalysisTables& tables = kAnalysisTables;
    auto ids = [&tables](std::uint32_t r) {
        std::vector<std::uint16_t> out;
        for (std::uint16_t id : tables.rules[r].bitmapIds) {
            if (id == 0) break;
            out.push_back(id);
        }
        return out;
    };
    std::vector<int> filed(tables.numRules, 0);
    ASSERT_GT(tables.indexStarts, 1u);
    for (std::uint32_t bit = 0; bit + 1 < tables.indexStarts; ++bit)
        for (std::uint32_t k = tables.indexStart[bit]; k < tables.indexStart[bit + 1]; ++k) {
            const std::uint32_t r = tables.indexRules[k];
            ASSERT_LT(r, tables.numRules);
            const std::vector<std::uint16_t> own = ids(r);
            EXPECT_NE(std::find(own.begin(), own.end(), bit), own.end()) << "rule " << r << " under bit " << bit;
            ++filed[r];
        }
    for (std::uint32_t r = 0; r < tables.numRules; ++r) {
        const std::vector<std::uint16_t> own = ids(r);
        const bool always = (tables.indexAlways[r / 64] >> (r % 64)) & 1u;
        EXPECT_EQ(filed[r] + (always ? 1 : 0), 1) << "rule " << r;
        EXPECT_EQ(always, own.empty()) << "rule " << r;
        const std::uint16_t second = tables.indexSecond[r];
        EXPECT_TRUE(second == 0 || std::find(own.begin(), own.end(), second) != own.end()) << "rule " << r;
    }
}
