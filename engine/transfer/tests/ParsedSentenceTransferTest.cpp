// Sentences of the sample corpus parsed on the sample dictionaries and grammar, extracted as the
// translator extracts them, and run through structure conversion and both conversion passes.
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/tokens/dbcsval.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"

#include <memory>
#include <string>

using namespace test_trees;

namespace {

// The sentence parsed, its best tree extracted and transferred as the translator does it.
struct Transferred {
    std::unique_ptr<Sentence> sentence;
    std::unique_ptr<Tree> tree;
    std::string before;  // the extracted tree
};

Transferred ParseAndTransfer(const std::string& text) {
    Transferred t;
    t.sentence = std::make_unique<Sentence>(sharedSamples().options);
    parseForTranslation(*t.sentence, text, makeWords(text), sharedSamples().lookup);
    t.tree = std::make_unique<Tree>(ParseTreeCreator(t.sentence.get()).ExtractForTrans());
    t.before = Show(t.tree->root);
    sample_pipeline::Transfer(t.tree->root, t.sentence.get());
    return t;
}

// Where, among the leaves in order, the first leaf holding this Japanese stands; -1 if none.
int Position(const PARSED_NODE* root, const std::wstring& japanese) {
    const std::string wanted = WideToSJIS(japanese);
    int index = 0, found = -1;
    auto walk = [&](auto&& self, const PARSED_NODE* node) -> void {
        for (; node && found < 0; node = node->next) {
            if (!node->child) {
                if (node->japanese && std::string(node->japanese).find(wanted) != std::string::npos) found = index;
                ++index;
            }
            self(self, node->child);
        }
    };
    walk(walk, root);
    return found;
}

}  // namespace

TEST(ParsedSentenceTransfer, TheChildReadsABookComesOutSubjectObjectVerb) {
    Transferred t = ParseAndTransfer("The child reads a book .");
    const PARSED_NODE* root = t.tree->root;
    const int subject = Position(root, L"子供");
    const int object = Position(root, L"本");
    const int verb = Position(root, L"読");
    const int period = Position(root, L"。");
    SCOPED_TRACE("extracted: " + t.before + "\ntransferred: " + Show(root));
    ASSERT_GE(subject, 0);
    EXPECT_LT(subject, object);
    EXPECT_LT(object, verb);
    EXPECT_LT(verb, period);
    // The subject is followed by its particle node for synthesis, and the object stands
    // right before the verb, where synthesis adds "-wo".
    const std::string shown = Show(root);
    EXPECT_NE(shown.find("Nom+"), std::string::npos);
    EXPECT_EQ(shown.find("#1"), std::string::npos) << "an intermediate category is left";
}

TEST(ParsedSentenceTransfer, TheNurseGivesThePatientATabletComesOutWithTheIndirectObjectFirst) {
    Transferred t = ParseAndTransfer("The nurse gives the patient a tablet .");
    const PARSED_NODE* root = t.tree->root;
    const std::string shown = Show(root);
    SCOPED_TRACE("extracted: " + t.before + "\ntransferred: " + shown);
    const int subject = Position(root, L"看護師");
    const int indirect = Position(root, L"患者");
    const int direct = Position(root, L"錠剤");
    const int verb = Position(root, L"与え");
    ASSERT_GE(subject, 0);
    EXPECT_LT(subject, indirect);
    EXPECT_LT(indirect, direct);
    EXPECT_LT(direct, verb);
    // The three-child verb phrase was built through an intermediate category; it is gone, and
    // the indirect object has its marker.
    EXPECT_NE(t.before.find("#1"), std::string::npos);
    EXPECT_EQ(shown.find("#1"), std::string::npos);
    EXPECT_NE(shown.find("5Ni+"), std::string::npos);
}
