// Sentences of the sample corpus parsed on the sample dictionaries and grammar, extracted and
// transferred as the translator does it, then synthesised and read out: the Japanese text and
// the dictionary sources that tie its words to the English.
#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/ParseTreeCreator.h"
#include "engine/tokens/sentence.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/JapaneseSynthesis.h"
#include "engine/transfer/StructureConversion.h"
#include "engine/transfer/tests/TransferTestTrees.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <fcntl.h>

#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

Dictionary_EX OpenSample(const std::string& file) {
    std::string path =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/Dictionaries/" + file).string();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return OpenCompiledDictionaryInAppropriateFormat(fd);
}

// The words of a text separated by blanks, with their character positions in it.
std::vector<PreparsedWord> WordsOf(const std::string& text) {
    std::vector<PreparsedWord> words;
    std::istringstream in(text);
    for (std::string piece; in >> piece;) {
        PreparsedWord word;
        word.text = piece;
        word.start = static_cast<std::uint16_t>(text.find(piece, words.empty() ? 0 : words.back().end));
        word.end = static_cast<std::uint16_t>(word.start + piece.size());
        word.whiteSpaceFollows = word.end < text.size();
        words.push_back(word);
    }
    return words;
}

struct Translated {
    std::string japanese;  // UTF-8
    std::vector<std::pair<std::string, std::string>> sources;  // English word, its Japanese
};

Translated Translate(const std::string& text, PolitenessLevelUserOption::CPVAL_POLITE level) {
    Dictionary_EX system = OpenSample("SystemEJ.dic"), medical = OpenSample("MedicalEJ.dic");
    Dictionary_EX lookup{new CompositeDictionaryRep_EX(std::vector<Dictionary_EX>{system, medical})};
    SentenceUserOptions options;
    options.fPriorityMap.Set(system.GetID(), 2.0);
    options.fPriorityMap.Set(medical.GetID(), 2.0);
    options.fPriorityMap.Normalize();
    options.fPoliteness.SetPolitenessLevel(level);
    Sentence sentence(options);
    sentence.SetPreparsedWords(WordsOf(text), {}, {}, 0);
    CBeforeParse(&sentence, nullptr, nullptr, false, lookup);
    if (Parser(&sentence).CParse() != Parser::kParsed) throw std::runtime_error("no parse of " + text);
    sentence.fChoicePlatform.CMakeChoicePlatform();
    transfer_test::TreeHolder tree(ParseTreeCreator(&sentence).ExtractForTrans());
    PARSED_NODE* root = tree.root;
    RemoveTempCats(root);
    InsertVirtCats(root);
    ReconstructTraces(root, false);
    UseGenericCCodes(root, &sentence);
    UseJapaneseCCodes(root, &sentence);
    AuxiliaryVerbsUserOption_J auxiliary(sentence.fOptionBlock);
    PerformJSynthesis(root, sentence.fPoliteness, TranslationOfYouUserOption(sentence.fYouOption), auxiliary, true);
    std::string japanese = ExtractTranslation(root, CapSequenceUserOption(sentence.fStyleCode), sentence.fWords,
                                              ShowArticlesUserOption(sentence.fTheOption), auxiliary);
    Translated t{platform::macjapanese::toUtf8(japanese), {}};
    for (const DICT_SOURCE& r : CreateDictSourceList(root, &sentence))
        t.sources.emplace_back(text.substr(r.sourceStart, r.sourceLength),
                               platform::macjapanese::toUtf8(japanese.substr(r.targetStart, r.targetLength)));
    return t;
}

using Sources = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(ParsedSentenceSynthesis, SimpleSentencesComeOutInJapaneseWithTheirSources) {
    struct Case {
        const char* english;
        PolitenessLevelUserOption::CPVAL_POLITE level;
        const char* japanese;
        Sources sources;
    } cases[] = {
        {"The child reads a book .", PolitenessLevelUserOption::kPolite, "子供は本を読みます。",
         {{"child", "子供"}, {"book", "本"}, {"reads", "読みます"}, {".", "。"}}},
        {"A child reads the book .", PolitenessLevelUserOption::kInformal, "子供が本を読む。",
         {{"child", "子供"}, {"book", "本"}, {"reads", "読む"}, {".", "。"}}},
        {"The doctor examined the child .", PolitenessLevelUserOption::kPolite, "医師は子供を診察しました。",
         {{"doctor", "医師"}, {"child", "子供"}, {"examined", "診察しました"}, {".", "。"}}},
        {"The nurse gives the patient a tablet .", PolitenessLevelUserOption::kPolite, "看護師は患者に錠剤を与えます。",
         {{"nurse", "看護師"}, {"patient", "患者"}, {"tablet", "錠剤"}, {"gives", "与えます"}, {".", "。"}}},
    };
    for (const Case& c : cases) {
        Translated t = Translate(c.english, c.level);
        EXPECT_EQ(t.japanese, c.japanese) << c.english;
        EXPECT_EQ(t.sources, c.sources) << c.english;
    }
}
