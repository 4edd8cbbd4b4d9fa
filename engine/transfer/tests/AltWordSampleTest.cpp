// Alternative words of a word of a real parse on the sample data: what the post-edit records
// list for it, and what the next translation does after the user picked one.
#include "engine/transfer/AltWordInflection.h"
#include "engine/transfer/AltWordLearning.h"
#include "engine/transfer/BasicTranslationOptions.h"
#include "engine/transfer/tests/AltWordTestLexicon.h"
#include "engine/transfer/tests/SamplePipeline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace altword_test;
using namespace sample_pipeline;

namespace {

struct Alternatives {
    Built built;
    std::vector<std::string> inflected;  // UTF-8, in the order reported
};

// What the post-edit records list for the word at `start`: each alternative inflected as the
// sentence has the word.
Alternatives ListFor(const SampleDictionaries& samples, const Parsed& parsed, const char* word, std::uint16_t start) {
    const DICT_SOURCE* source = parsed.SourceAt(start);
    if (!source) throw std::runtime_error(std::string("no dictionary source for ") + word);
    const std::string japanese = parsed.TargetOf(*source);
    // The post-edit record keeps only the Japanese POS, the dictionary length and the English POS.
    DICT_SOURCE steering;
    steering.jposAndMarks = source->jposAndMarks;
    steering.japaneseDictLength = source->japaneseDictLength;
    steering.englishPos = source->englishPos;
    Alternatives a{Build(samples.dictionaries(), word, Utf8(japanese).c_str(), steering), {}};
    for (const Reported& r : a.built.reports) {
        char* out = nullptr;
        DICT_SOURCE record;
        CInflectAltword(&out, &record, japanese.c_str(), &steering, a.built.set,
                        CanBeNull<POSAndParaphrase>(r.choice));
        a.inflected.push_back(out ? Utf8(out) : "");
        delete[] out;
    }
    return a;
}

}  // namespace

TEST(AltWordSample, RanListsItsCurrentWordFirstAndTheOthersInflectedAlike) {
    SampleDictionaries samples;
    Parsed parsed(samples, "The doctor ran the company .", 1);
    parsed.ExtractAndTranslate();
    const DICT_SOURCE* ran = parsed.SourceAt(11);
    ASSERT_NE(ran, nullptr) << Utf8(parsed.Japanese());
    EXPECT_EQ(Utf8(parsed.TargetOf(*ran)), "走った") << Utf8(parsed.Japanese());

    Alternatives a = ListFor(samples, parsed, "ran", 11);
    EXPECT_EQ(a.built.Translations(), (std::vector<std::string>{"走る", "運営する", "経営する"}));
    EXPECT_EQ(a.inflected, (std::vector<std::string>{"走った", "運営した", "経営した"}));
}

TEST(AltWordSample, APickedAlternativeComesBackInflectedInTheNextTranslation) {
    SampleDictionaries samples;
    char folder[] = "/tmp/altword-sample-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/SystemEJ.learn";
    auto* learning = samples.system.GetDictionaryLearningInterface(false);
    ASSERT_NE(learning, nullptr);
    learning->SetUseLearning(file.c_str());

    std::string picked;
    {
        Parsed before(samples, "The doctor ran the company .", 1);
        before.ExtractAndTranslate();
        Alternatives a = ListFor(samples, before, "ran", 11);
        ASSERT_GE(a.inflected.size(), 2u);
        picked = a.inflected[1];
        // The learning request: the set rebuilt for the word, alternative 1 bumped once.
        Alternatives again = ListFor(samples, before, "ran", 11);
        IncStatistics(*again.built.set, CanBeNull<POSAndParaphrase>(again.built.reports[1].choice));
        learning->FlushAllStats();
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("0.002500"), std::string::npos) << text.str();

    Parsed after(samples, "The doctor ran the company .", 1);
    after.ExtractAndTranslate();
    const DICT_SOURCE* ran = after.SourceAt(11);
    ASSERT_NE(ran, nullptr);
    EXPECT_EQ(Utf8(after.TargetOf(*ran)), picked) << Utf8(after.Japanese());
    // And the post-edit list of the new translation starts with it.
    Alternatives now = ListFor(samples, after, "ran", 11);
    ASSERT_FALSE(now.inflected.empty());
    EXPECT_EQ(now.inflected[0], picked);

    learning->SetUseLearning(nullptr);
    std::remove(file.c_str());
    ::rmdir(folder);
}
