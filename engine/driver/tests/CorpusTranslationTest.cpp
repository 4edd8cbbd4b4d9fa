// The sample corpus (data/corpus/corpus.tsv) translated as a user's job translates it: the
// engine set up by textengine's own configuration for the medical edition ("-m") from the sample
// installation's path list and style, the register chosen, so that the dictionaries, their order
// and priorities, the domains and the options are the ones a user gets; each sentence through
// the engine as textengine passes it a scanned sentence. Every sentence must come out as the
// corpus says, from a whole parse.
//
// For looking at a sentence, the same sentence is also taken step by step on the library road
// the engine's translator takes (front of the chain, preparser, chart, parse, extraction,
// transfer, synthesis) over the engine's own dictionaries and sentence options: its trees are
// shown for a sentence that fails, and its Japanese must be the engine's, or the trees would
// show some other translation than the one tested.
//
// CORPUS_ONLY=<text> runs only the sentences whose English holds the text; CORPUS_SHOW=1 shows
// the trees of every sentence run, not only of those that fail; CORPUS_FILE=<path> reads another
// file of the corpus's form instead, such as sentences being worked on.
#include "ChainFront.h"
#include "TextEngineRun.h"
#include "engine/driver/Configuration.h"
#include "engine/driver/DriverState.h"
#include "engine/driver/EtoJPreparser.h"
#include "engine/driver/EtoJTranslator.h"
#include "engine/driver/TranslationOptions.h"
#include "engine/driver/VadoreInterface.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"
#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <algorithm>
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

// The style's first option: 0 informal, 1 polite, 2 formal.
int RegisterOf(PolitenessLevelUserOption::CPVAL_POLITE level) {
    switch (level) {
    case PolitenessLevelUserOption::kInformal: return 0;
    case PolitenessLevelUserOption::kFormal: return 2;
    default: return 1;
    }
}

// The engine of "textengine -m -i <sample style with the register> -s 0", set up by the
// program's own configuration code. The engine's options and dictionaries are the program's
// globals, so one register is set up at a time (and one such engine at a time: each test makes
// its own); the corpus is run register by register.
class UserEngine {
public:
    VadoreIF& For(PolitenessLevelUserOption::CPVAL_POLITE level) {
        const int wanted = RegisterOf(level);
        if (engine_ && register_ == wanted) return *engine_;
        engine_.reset();
        platform::PlistValue styles = platform::readPlistFile(sampleStylePlist());
        styles["Style"].array()[0]["EJ"]["Opt1"] = platform::PlistValue(wanted);
        const std::string style =
            dir_.file("style-" + std::to_string(wanted) + ".plist", platform::toXmlPlist(styles));
        gDriver = DriverState{};
        gDriver.medicalPath = true;
        const bool ready = preTranslation(style, 0, std::nullopt);
        // The engine is the test's from here: finished sentences are not reported as a job's.
        engine_ = std::move(gDriver.gEJEngine);
        gDriver = DriverState{};
        if (!ready || !engine_) throw std::runtime_error("textengine's configuration failed on the sample installation");
        register_ = wanted;
        return *engine_;
    }

private:
    ScratchDir dir_;
    int register_ = -1;
    std::unique_ptr<VadoreIF> engine_;
};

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

void NoteMissingWord(const char*, std::uint16_t, int*) {}

struct Translation {
    std::string japanese;  // UTF-8, the engine's
    bool translated = false;
    int parse = -1;        // the parser's answer on the library road
    std::string road;      // UTF-8, the library road's Japanese
    std::string extracted, synthesised;
};

// The sentence on the library road, over the dictionaries and sentence options the engine's
// translator gets from the engine set up last.
void TakeLibraryRoad(const std::string& english, Translation& t) {
    const std::vector<Dictionary_EX>& dictionaries = gOptions.dictionaries;
    const BasicTranslator chain(nullptr, nullptr, gOptions);
    const Dictionary_EX lookup = mkRewritingCompositeDictionary(dictionaries);
    Sentence sentence(chain.GetSentenceOptions());
    sentence.fUserDictPreferred = gOptions.userDictPreferred;
    sentence.fTranslationPOS = gOptions.translationPOS;
    sentence.fDocument = gOptions.document == 1;
    sentence.fActiveDomains.ActivateDomainsExplicitly(lookup.GetDomainIDSet());
    sentence.fDomainsActivated = 0;

    const std::string sjis = platform::macjapanese::fromUtf8(english).bytes;
    ChainFront front(sjis);
    front.finder.SetDictionaries(dictionaries);
    const TokenList tokens = front.NextSentence();
    EtoJPreparser preparser(&front.creator);
    preparser.SetChapterHeadingSet(&front.chapters);
    preparser.SetDictionary(lookup);
    preparser.SetTokenStringDatabase(&front.strings);
    std::vector<PreparsedWord> words;
    std::vector<PreparseSense> senses;
    std::vector<ExtraChartWord> extras;
    preparser.CreatePreparsedWords(&words, &senses, &extras, tokens);
    sentence.SetPreparsedWords(words, senses, extras, 0);
    CBeforeParse(&sentence, &NoteMissingWord, nullptr, false, lookup);
    t.parse = Parser(&sentence).CParse();
    if (t.parse != Parser::kParsed && t.parse != Parser::kPartialParse) return;
    sentence.fChoicePlatform.CMakeChoicePlatform();
    {
        Tree extracted(ParseTreeCreator(&sentence).ExtractForTrans());
        if (extracted.root) t.extracted = Show(extracted.root);
    }
    ExtractAndTrans(sentence);
    if (!sentence.fParseTree) return;
    t.synthesised = Show(sentence.fParseTree);
    if (std::getenv("CORPUS_SHOW")) {
        t.synthesised += "\n";
        Dump(sentence.fParseTree, 0, t.synthesised);
    }
    char* raw = nullptr;
    std::vector<DICT_SOURCE> records;
    CTranslate(&raw, &records, sentence);
    std::unique_ptr<char[]> owned(raw);
    t.road = platform::macjapanese::toUtf8(raw ? raw : "");
}

Translation TranslateCorpusLine(UserEngine& user, const std::string& english,
                                PolitenessLevelUserOption::CPVAL_POLITE level) {
    Translation t;
    VadoreIF& engine = user.For(level);
    std::string sjis = platform::macjapanese::fromUtf8(english).bytes;
    if (engine.TranslateScannedSentence(&sjis)) {
        std::string japanese;
        engine.GetSink(japanese);
        t.translated = engine.IsSentenceTranslated();
        t.japanese = platform::macjapanese::toUtf8(japanese);
    }
    TakeLibraryRoad(english, t);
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

// Sentences the parser reads only in pieces, which the corpus (whole parses only) cannot hold.
struct PieceCase {
    const char* english;
    PolitenessLevelUserOption::CPVAL_POLITE level;
    const char* japanese;
};

template <std::size_t N>
void ExpectTranslations(const PieceCase (&cases)[N]) {
    UserEngine engine;
    for (const auto& c : cases)
        EXPECT_EQ(TranslateCorpusLine(engine, c.english, c.level).japanese, c.japanese) << c.english;
}

}  // namespace

TEST(CorpusTranslation, EverySentenceComesOutAsTheCorpusSays) {
    UserEngine engine;
    std::vector<CorpusSentence> corpus = ReadCorpus();
    ASSERT_FALSE(corpus.empty());
    // Register by register: the engine is set up once for each.
    std::stable_sort(corpus.begin(), corpus.end(),
                     [](const CorpusSentence& a, const CorpusSentence& b) { return RegisterOf(a.level) < RegisterOf(b.level); });
    const char* only = std::getenv("CORPUS_ONLY");
    const bool show = std::getenv("CORPUS_SHOW") != nullptr;
    int run = 0, passed = 0;
    double seconds = 0;
    for (const CorpusSentence& s : corpus) {
        if (only && s.english.find(only) == std::string::npos) continue;
        ++run;
        const auto start = std::chrono::steady_clock::now();
        Translation t = TranslateCorpusLine(engine, s.english, s.level);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool ok = t.translated && t.parse == Parser::kParsed && t.japanese == s.japanese && t.road == t.japanese;
        if (ok) ++passed;
        EXPECT_TRUE(ok) << "line " << s.line << ": " << s.english << "\n  expected " << s.japanese << "\n  got      "
                        << t.japanese << (t.translated ? "" : " (not translated)") << " (parse " << t.parse
                        << ")\n  road     " << t.road << "\n  extracted   " << t.extracted << "\n  synthesised "
                        << t.synthesised;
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
    UserEngine engine;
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
        const Translation contracted = TranslateCorpusLine(engine, p.contracted, PolitenessLevelUserOption::kPolite);
        EXPECT_FALSE(contracted.japanese.empty()) << p.contracted;
        EXPECT_EQ(contracted.japanese, TranslateCorpusLine(engine, p.full, PolitenessLevelUserOption::kPolite).japanese)
            << p.contracted;
    }
    // The possessive stays a possessive, and "let's" is a suggestion, not "let us".
    EXPECT_EQ(TranslateCorpusLine(engine, "Tom's bag is red.", PolitenessLevelUserOption::kPolite).japanese, "トムのかばんは赤いです。");
    EXPECT_EQ(TranslateCorpusLine(engine, "Let's go home.", PolitenessLevelUserOption::kPolite).japanese, "帰宅しましょう。");
}

// Examples after a comma that close the sentence find no noun to hang on: they stand in brackets
// after the clause, which still ends in the register asked for. Such sentences parse only in
// pieces, so the corpus (whole parses only) cannot hold them.
TEST(CorpusTranslation, ExamplesClosingASentenceStandInBracketsAfterIt) {
    const PieceCase cases[] = {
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
    ExpectTranslations(cases);
}

// A place and its country after a comma that closes the sentence is one place, the country
// first. Such sentences parse only in pieces, so the corpus cannot hold them; a list of places
// keeps its commas.
TEST(CorpusTranslation, APlaceAndItsCountryClosingASentenceAreOnePlace) {
    const PieceCase cases[] = {
        {"The study was conducted in Osaka, Japan.", PolitenessLevelUserOption::kFormal, "研究は日本の大阪で行われた。"},
        {"The trial was carried out in Lyon, France.", PolitenessLevelUserOption::kPolite,
         "試験はフランスのLyonで実施されました。"},
        // Only the place after "in" takes the country, not the year before it; the place goes with the
        // whole range of years.
        {"A programme was run from 2012 to 2017 in Tianjin, China.", PolitenessLevelUserOption::kPolite,
         "プログラムが中国の天津で２０１２年から２０１７年まで実施されました。"},
        {"We visited Tokyo, Osaka, Japan and China.", PolitenessLevelUserOption::kPolite,
         "私たちは東京、大阪、日本と中国を訪れました。"},
    };
    ExpectTranslations(cases);
}

// "Over" a share opening the sentence goes after the share, which keeps the の of its group. Such
// sentences parse only in pieces, so the corpus cannot hold them.
TEST(CorpusTranslation, OverAShareOpeningASentenceFollowsTheShare) {
    const PieceCase cases[] = {
        {"Over 50% of adults have high blood pressure.", PolitenessLevelUserOption::kFormal,
         "大人の５０％以上が高血圧がある。"},
        {"Over 20% of the children had a rash.", PolitenessLevelUserOption::kPolite, "子供の２０％以上が発疹がありました。"},
    };
    ExpectTranslations(cases);
}

TEST(CorpusTranslation, RespectivelyAfterACommaGoesBeforeTheAmountsItPairsOff) {
    const PieceCase cases[] = {
        {"The sensitivity and specificity were 85% and 90%, respectively.", PolitenessLevelUserOption::kFormal,
         "感度と特異度はそれぞれ８５％と９０％であった。"},
        {"The median ages were 54 and 61 years, respectively.", PolitenessLevelUserOption::kFormal,
         "年齢中央値はそれぞれ５４と６１歳であった。"},
    };
    ExpectTranslations(cases);
}

// "I'll be glad to." said alone, the deed left unsaid, accepts an offer: 喜んで。 The infinitive's "to"
// stands alone, so such sentences parse only in pieces.
TEST(CorpusTranslation, GladToSaidAloneAcceptsAnOffer) {
    const PieceCase cases[] = {
        {"I would be delighted to.", PolitenessLevelUserOption::kPolite, "喜んで。"},
        {"I'll be pleased to.", PolitenessLevelUserOption::kFormal, "喜んで。"},
    };
    ExpectTranslations(cases);
}

// "And" opening a sentence goes on from the sentence before (そして、), never the と that joins nouns, and
// a comma after it stays the only one; "And you?" alone asks the same back. Such sentences parse only in
// pieces, so the corpus cannot hold them.
TEST(CorpusTranslation, AndOpeningASentenceGoesOnFromTheOneBefore) {
    const PieceCase cases[] = {
        {"And the children laughed.", PolitenessLevelUserOption::kPolite, "そして、子供は笑いました。"},
        {"And, after a while, the rain stopped.", PolitenessLevelUserOption::kInformal, "そして、しばらくして、雨はやんだ。"},
        {"And you?", PolitenessLevelUserOption::kInformal, "君は？"},
        {"And you?", PolitenessLevelUserOption::kPolite, "あなたは？"},
    };
    ExpectTranslations(cases);
}
