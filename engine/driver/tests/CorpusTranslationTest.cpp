// The sample corpus (data/corpus/corpus.tsv) translated on the library road the translator
// takes: words split by the front stages of its chain and the preparser, the chart over the
// sample dictionaries, the parse and its best tree, structure conversion and conversion codes,
// synthesis and the Japanese read out. Every sentence must come out as the corpus says.
//
// CORPUS_ONLY=<text> runs only the sentences whose English holds the text; CORPUS_SHOW=1 shows
// the trees of every sentence run, not only of those that fail; CORPUS_FILE=<path> reads another
// file of the corpus's form instead, such as sentences being worked on.
#include "ChainFront.h"
#include "engine/driver/EtoJPreparser.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"
#include "platform/MacJapanese.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

using namespace sample_pipeline;
using test_trees::Show;
using test_trees::Tree;

// The dictionaries of the medical edition's sample installation with the technical dictionary its
// sample style uses, composed and rewritten as the translator composes them, with their
// priorities; the options textengine starts with (speed 50, names in Japanese only).
struct SampleInstallation {
    std::vector<Dictionary_EX> dictionaries{openSample("Clinical Medicine.ZRet", "TechnicalDictionary"),
                                            openSample("MedicalEJ.dic"), openSample("ProperNounEJ.dic"),
                                            openSample("SystemEJ2.dic"), openSample("SystemEJ.dic")};
    Dictionary_EX lookup = mkRewritingCompositeDictionary(dictionaries);
    SentenceUserOptions options;
    SampleInstallation() {
        for (const Dictionary_EX& d : dictionaries)
            options.fPriorityMap.Set(d.GetID(), GetDictType(d.GetID()) == kTechnicalDict ? 3.0 : 2.0);
        options.fPriorityMap.Normalize();
        options.fSpeedLevel = 50;
        options.fStyleCode = 12;
    }
};

SampleInstallation& Installation() {
    static SampleInstallation installation;
    return installation;
}

// A node and everything under it, one line a node: category, feature letters, Japanese part of
// speech, semantic atoms of the first slot and Japanese; for looking at a sentence that fails.
void Dump(const PARSED_NODE* node, int depth, std::string& out) {
    for (; node; node = node->next) {
        out += std::string(2 * depth + 4, ' ') + test_trees::NameOf(node->category);
        if (node->flags & kNodeTopMarked) out += "'";
        if (node->flags & kNodeVirtual) out += "+";
        for (const auto& letters : node->featureLetters)
            if (letters[0]) out += std::string(" [") + letters + "]";
        if (node->jpos) out += std::string(" jpos=") + POS_J_TargetName(static_cast<unsigned>(node->jpos));
        if (node->semantics.slots[0].atoms[0]) {
            out += " sem=";
            for (auto atom : node->semantics.slots[0].atoms) {
                if (!atom) break;
                out += std::to_string(atom) + ",";
            }
        }
        if (node->japanese) out += " j=" + platform::macjapanese::toUtf8(node->japanese);
        out += "\n";
        Dump(node->child, depth + 1, out);
    }
}

// The sentence split into words as textengine splits it: the tokenizer, the measure-unit
// splitter and the sentence-end finder, then the preparser over the installation's dictionary.
struct PreparsedSentence {
    std::vector<PreparsedWord> words;
    std::vector<PreparseSense> senses;
    std::vector<ExtraChartWord> extras;
};

PreparsedSentence PreparseSentence(const std::string& english, const SampleInstallation& installation) {
    const std::string sjis = platform::macjapanese::fromUtf8(english).bytes;
    ChainFront front(sjis);
    front.finder.SetDictionaries(installation.dictionaries);
    const TokenList tokens = front.NextSentence();
    EtoJPreparser preparser(&front.creator);
    preparser.SetChapterHeadingSet(&front.chapters);
    preparser.SetDictionary(installation.lookup);
    preparser.SetTokenStringDatabase(&front.strings);
    PreparsedSentence out;
    preparser.CreatePreparsedWords(&out.words, &out.senses, &out.extras, tokens);
    return out;
}

struct Translation {
    std::string japanese;  // UTF-8
    int parse = -1;        // the parser's answer
    std::string extracted, synthesised;
};

Translation TranslateCorpusLine(const std::string& english, PolitenessLevelUserOption::CPVAL_POLITE level) {
    Translation t;
    SampleInstallation& installation = Installation();
    SentenceUserOptions options = installation.options;
    options.fPoliteness.SetPolitenessLevel(level);
    Sentence sentence(options);
    const PreparsedSentence words = PreparseSentence(english, installation);
    sentence.SetPreparsedWords(words.words, words.senses, words.extras, 0);
    CBeforeParse(&sentence, nullptr, nullptr, false, installation.lookup);
    t.parse = Parser(&sentence).CParse();
    if (t.parse != Parser::kParsed && t.parse != Parser::kPartialParse) return t;
    sentence.fChoicePlatform.CMakeChoicePlatform();
    Tree tree(ParseTreeCreator(&sentence).ExtractForTrans());
    PARSED_NODE* root = tree.root;
    if (!root) return t;
    t.extracted = Show(root);
    if (sentence.fParseFlags & Sentence::kQuickTranslationDone) {
        QuickSynthesis(root, true);
    } else {
        Transfer(root, &sentence);
        Synthesise(root, Generation::Of(sentence));
    }
    t.synthesised = Show(root);
    if (std::getenv("CORPUS_SHOW")) {
        t.synthesised += "\n";
        Dump(root, 0, t.synthesised);
    }
    t.japanese = platform::macjapanese::toUtf8(ReadOut(root, sentence, Generation::Of(sentence)));
    return t;
}

struct CorpusSentence {
    int line = 0;
    std::string english, japanese;
    PolitenessLevelUserOption::CPVAL_POLITE level = PolitenessLevelUserOption::kPolite;
};

std::vector<CorpusSentence> ReadCorpus() {
    const char* other = std::getenv("CORPUS_FILE");
    const std::string path = other ? other : ORVANTIDE_CORPUS;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<CorpusSentence> corpus;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            if (!field.empty()) fields.push_back(field);
        if (fields.size() != 3)
            throw std::runtime_error("corpus line " + std::to_string(number) + ": three fields expected");
        CorpusSentence s;
        s.line = number;
        s.english = fields[0];
        s.japanese = fields[2];
        if (fields[1] == "polite") s.level = PolitenessLevelUserOption::kPolite;
        else if (fields[1] == "informal") s.level = PolitenessLevelUserOption::kInformal;
        else if (fields[1] == "formal") s.level = PolitenessLevelUserOption::kFormal;
        else throw std::runtime_error("corpus line " + std::to_string(number) + ": unknown register " + fields[1]);
        corpus.push_back(s);
    }
    return corpus;
}

}  // namespace

TEST(CorpusTranslation, EverySentenceComesOutAsTheCorpusSays) {
    const std::vector<CorpusSentence> corpus = ReadCorpus();
    ASSERT_FALSE(corpus.empty());
    const char* only = std::getenv("CORPUS_ONLY");
    const bool show = std::getenv("CORPUS_SHOW") != nullptr;
    int run = 0, passed = 0;
    double seconds = 0;
    for (const CorpusSentence& s : corpus) {
        if (only && s.english.find(only) == std::string::npos) continue;
        ++run;
        const auto start = std::chrono::steady_clock::now();
        Translation t = TranslateCorpusLine(s.english, s.level);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool ok = t.parse == Parser::kParsed && t.japanese == s.japanese;
        if (ok) ++passed;
        EXPECT_TRUE(ok) << "line " << s.line << ": " << s.english << "\n  expected " << s.japanese << "\n  got      "
                        << t.japanese << " (parse " << t.parse << ")\n  extracted   " << t.extracted
                        << "\n  synthesised " << t.synthesised;
        if (ok && show)
            std::cout << s.english << "\n  " << t.japanese << "\n  " << t.extracted << "\n  " << t.synthesised << "\n";
    }
    std::cout << "corpus: " << passed << " of " << run << " sentences as expected; " << (run ? seconds * 1000 / run : 0)
              << " ms a sentence\n";
}

// A contraction is read as the words it stands for: each comes out as its full form does. "'s" is
// "is" or "has" where a verb or an adjective must follow, the possessive before a noun; "'d" is
// "had" before a participle and "would" before a bare verb.
TEST(CorpusTranslation, AContractionReadsAsTheWordsItStandsFor) {
    const struct {
        const char* contracted;
        const char* full;
    } pairs[] = {
        {"It's raining.", "It is raining."},
        {"There's a cat on the roof.", "There is a cat on the roof."},
        {"Here's your key.", "Here is your key."},
        {"What's your name?", "What is your name?"},
        {"Where's the station?", "Where is the station?"},
        {"Who's that man?", "Who is that man?"},
        {"How's your mother?", "How is your mother?"},
        {"That's my bag.", "That is my bag."},
        {"Tom's late.", "Tom is late."},
        {"He's been ill for a week.", "He has been ill for a week."},
        {"She'd already left.", "She had already left."},
        {"I'd like some tea.", "I would like some tea."},
        {"We'll come tomorrow.", "We will come tomorrow."},
        {"I've lost my key.", "I have lost my key."},
        {"They're late.", "They are late."},
        {"He won't come.", "He will not come."},
        {"I can't swim.", "I cannot swim."},
        {"We shan't wait.", "We shall not wait."},
        {"She isn't here.", "She is not here."},
        {"You didn't call me.", "You did not call me."},
        {"The shop opens at nine o'clock.", "The shop opens at nine."},
    };
    for (const auto& p : pairs) {
        const Translation contracted = TranslateCorpusLine(p.contracted, PolitenessLevelUserOption::kPolite);
        EXPECT_FALSE(contracted.japanese.empty()) << p.contracted;
        EXPECT_EQ(contracted.japanese, TranslateCorpusLine(p.full, PolitenessLevelUserOption::kPolite).japanese)
            << p.contracted;
    }
    // The possessive stays a possessive, and "let's" is a suggestion, not "let us".
    EXPECT_EQ(TranslateCorpusLine("Tom's bag is red.", PolitenessLevelUserOption::kPolite).japanese, "トムのかばんは赤いです。");
    EXPECT_EQ(TranslateCorpusLine("Let's go home.", PolitenessLevelUserOption::kPolite).japanese, "帰宅しましょう。");
}

// Examples after a comma that close the sentence find no noun to hang on: they stand in brackets
// after the clause, which still ends in the register asked for. Such sentences parse only in
// pieces, so the corpus (whole parses only) cannot hold them.
TEST(CorpusTranslation, ExamplesClosingASentenceStandInBracketsAfterIt) {
    const struct {
        const char* english;
        PolitenessLevelUserOption::CPVAL_POLITE level;
        const char* japanese;
    } cases[] = {
        {"The drug can cause side effects, such as nausea and headache.", PolitenessLevelUserOption::kPolite,
         "薬物は副作用を引き起こすことがあります（吐き気と頭痛など）。"},
        {"Some patients had symptoms, such as fever and cough.", PolitenessLevelUserOption::kFormal,
         "一部の患者が症状があった（熱と咳など）。"},
        // Examples inside the sentence stay on their noun.
        {"Avoid foods such as cheese and wine.", PolitenessLevelUserOption::kPolite,
         "チーズとワインのような食べ物を避けてください。"},
        {"Some drugs, such as aspirin, can cause bleeding.", PolitenessLevelUserOption::kPolite,
         "アスピリンのような一部の薬物が出血を引き起こすことがあります。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateCorpusLine(c.english, c.level).japanese, c.japanese) << c.english;
}
