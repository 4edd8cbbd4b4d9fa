// Sentences of the sample corpus parsed on the sample dictionaries and grammar, transferred and
// synthesised as the translator does it: the analysis rules on real trees, in each register.
#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/GenerationOptions.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/JapaneseSynthesis.h"
#include "engine/transfer/StructureConversion.h"
#include "engine/transfer/tests/TransferTestTrees.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

Dictionary_EX OpenSample(const std::string& file) {
    std::string path =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/Dictionaries/" + file).string();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return OpenCompiledDictionaryInAppropriateFormat(fd);
}

struct SampleDictionaries {
    Dictionary_EX system = OpenSample("SystemEJ.dic");
    Dictionary_EX medical = OpenSample("MedicalEJ.dic");
    Dictionary_EX lookup{new CompositeDictionaryRep_EX(std::vector<Dictionary_EX>{system, medical})};
    SentenceUserOptions options;

    SampleDictionaries() {
        options.fPriorityMap.Set(system.GetID(), 2.0);
        options.fPriorityMap.Set(medical.GetID(), 2.0);
        options.fPriorityMap.Normalize();
    }
};

SampleDictionaries& Samples() {
    static SampleDictionaries s;
    return s;
}

PolitenessLevelUserOption Level(int level) {
    PolitenessLevelUserOption option;
    option.SetPolitenessLevel(static_cast<PolitenessLevelUserOption::CPVAL_POLITE>(level));
    return option;
}

// The sentence parsed, transferred, synthesised at the level and read out (UTF-8).
std::string Translate(const std::string& text, int level, std::string* shown = nullptr) {
    Sentence sentence(Samples().options);
    loadWords(sentence, makeWords(text));
    CBeforeParse(&sentence, nullptr, nullptr, false, Samples().lookup);
    if (Parser(&sentence).CParse() != Parser::kParsed) throw std::runtime_error("no parse of " + text);
    sentence.fChoicePlatform.CMakeChoicePlatform();
    transfer_test::TreeHolder tree(ParseTreeCreator(&sentence).ExtractForTrans());
    PARSED_NODE* root = tree.root;
    RemoveTempCats(root);
    InsertVirtCats(root);
    ReconstructTraces(root, false);
    UseGenericCCodes(root, &sentence);
    UseJapaneseCCodes(root, &sentence);
    PerformJSynthesis(root, Level(level), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(), true);
    if (shown) *shown = transfer_test::Show(root);
    const std::string japanese = ExtractTranslation(root, CapSequenceUserOption(), sentence.fWords, ShowArticlesUserOption(),
                                                    AuxiliaryVerbsUserOption_J());
    return platform::macjapanese::toUtf8(japanese);
}

}  // namespace

TEST(AnalysisCodesParsed, SampleSentencesInTheThreeRegisters) {
    struct Case {
        const char* english;
        const char* informal;
        const char* polite;
        const char* formal;
    } cases[] = {
        {"The child reads a book .", "子供は本を読む。", "子供は本を読みます。", "子供は本を読む。"},
        {"The nurse gives the patient a tablet .", "看護師は患者に錠剤を与える。", "看護師は患者に錠剤を与えます。",
         "看護師は患者に錠剤を与える。"},
        {"The doctor examined the child .", "医師は子供を診察した。", "医師は子供を診察しました。", "医師は子供を診察した。"},
        {"The child reads the book ?", "子供は本を読む？", "子供は本を読みますか。", "子供は本を読むか。"},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_EQ(Translate(c.english, 21, &shown), c.informal) << shown;
        EXPECT_EQ(Translate(c.english, 22, &shown), c.polite) << shown;
        EXPECT_EQ(Translate(c.english, 23, &shown), c.formal) << shown;
    }
}
