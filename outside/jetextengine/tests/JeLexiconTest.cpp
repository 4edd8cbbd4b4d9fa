// The Japanese-to-English lexicon's two sides: the readable source the build gathers, the
// compiled file the engine maps, and what the reader does with a file that is not what it
// should be.
#include "outside/jetextengine/JeLexicon.h"
#include "outside/jetextengine/JeLexiconLayout.h"
#include "outside/jetextengine/JeLexiconWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace jetextengine;
namespace fs = std::filesystem;

namespace {

const char* const kSource =
    "# headword reading class english alternatives flags frame\n"
    "\n"
    "会う\t\tv\tmeet|meets|met|met|meeting\tsee\tc\tに\n"
    "熱\t\tn\tfever|fevers\theat;temperature\tm\t\n"
    "熱\tねつ\tn\theat|heats\t\tc\t\n"
    "好き\t\tv\tlike|likes|liked|liked|liking\t\tas\tが\n"
    "私\t\tpron\tI|me|my|mine|myself\t\ta\t\n";

fs::path lexiconScratch(const std::string& name) {
    fs::path dir = fs::path(ORVANTIDE_BINARY_DIR) / "jetextengine-tests" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void writeLexiconBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

LexiconEntries sourceEntries() {
    std::istringstream in(kSource);
    return readLexiconSource(in, "words.tsv");
}

}  // namespace

TEST(JeLexicon, FindsEachHeadwordsSensesInTheSourcesOrder) {
    const fs::path dir = lexiconScratch("lexicon");
    writeLexicon(sourceEntries(), dir / "SystemJE.dic");
    const JeLexicon lexicon(dir / "SystemJE.dic");
    ASSERT_TRUE(lexicon.isOpen());
    EXPECT_EQ(lexicon.size(), 4u);

    const auto fever = lexicon.find("熱");
    ASSERT_EQ(fever.size(), 2u);
    EXPECT_EQ(fever[0].form(0), "fever");
    EXPECT_EQ(fever[0].form(1), "fevers");
    EXPECT_EQ(fever[0].alternatives, (std::vector<std::string>{"heat", "temperature"}));
    EXPECT_TRUE(fever[0].has(kMedical));
    EXPECT_EQ(fever[1].reading, "ねつ");
    EXPECT_TRUE(fever[1].alternatives.empty());

    const auto meet = lexicon.find("会う");
    ASSERT_EQ(meet.size(), 1u);
    EXPECT_EQ(meet[0].wordClass, WordClass::Verb);
    EXPECT_EQ(meet[0].frame, ObjectFrame::Ni);
    EXPECT_EQ(meet[0].form(2), "met");
    const auto like = lexicon.find("好き");
    ASSERT_EQ(like.size(), 1u);
    EXPECT_EQ(like[0].frame, ObjectFrame::Ga);
    EXPECT_TRUE(like[0].has(kStative));
    EXPECT_TRUE(like[0].has(kAuthored));
    EXPECT_EQ(lexicon.find("私")[0].form(2), "my");
    // A form past the last is the first; headwords are matched whole.
    EXPECT_EQ(lexicon.find("私")[0].form(9), "I");
    for (const char* absent : {"", "熱い", "会", "私たち", "\xff"}) EXPECT_TRUE(lexicon.find(absent).empty()) << absent;
}

TEST(JeLexicon, RefusesSourceLinesThatDoNotReadWithTheirPlace) {
    const std::pair<const char*, const char*> bad[] = {
        {"熱\t\tn\tfever\n", "fields, not 7"},
        {"熱\t\tnoun\tfever|fevers\t\t\t\n", "unknown class"},
        {"熱\t\tn\tfever|fevers\t\tmz\t\n", "unknown flag"},
        {"会う\t\tv\tmeet\t\t\tを\n", "unknown frame"},
        {"\t\tn\tfever\t\t\t\n", "no headword"},
    };
    for (const auto& [line, why] : bad) {
        std::istringstream in(std::string("# first\n") + line);
        try {
            readLexiconSource(in, "words.tsv");
            ADD_FAILURE() << line;
        } catch (const LexiconError& e) {
            EXPECT_NE(std::string(e.what()).find("words.tsv:2"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

// Each damage is a byte edit of a good file; the reader names the file and never reads past it.
TEST(JeLexicon, RefusesDamagedFilesNamingThem) {
    const fs::path dir = lexiconScratch("damaged");
    const std::string good = compileLexicon(sourceEntries());
    const auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
        {"no Japanese-to-English lexicon", [](std::string& b) { b[0] = 'X'; }},
        {"version", [](std::string& b) { b[lexicon::kVersionAt] = 9; }},
        {"sizes", [](std::string& b) { b.resize(b.size() - 3); }},
        {"sizes", [&](std::string& b) { put32(b, lexicon::kCountAt, 0x10000); }},
        {"too short", [](std::string& b) { b.resize(10); }},
    };
    for (const auto& [why, damage] : damages) {
        std::string bytes = good;
        damage(bytes);
        writeLexiconBytes(dir / "SystemJE.dic", bytes);
        try {
            JeLexicon lexicon(dir / "SystemJE.dic");
            ADD_FAILURE() << why;
        } catch (const LexiconError& e) {
            EXPECT_NE(std::string(e.what()).find((dir / "SystemJE.dic").string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    // A record whose class byte is damaged is found and refused when it is read.
    std::string bytes = good;
    const std::string key = "会う";
    const std::size_t at = bytes.find(key + '\0');
    ASSERT_NE(at, std::string::npos);
    bytes[at + key.size() + 2] = char(99);  // the first sense's class
    writeLexiconBytes(dir / "SystemJE.dic", bytes);
    const JeLexicon lexicon(dir / "SystemJE.dic");
    EXPECT_THROW(lexicon.find("会う"), LexiconError);
    EXPECT_EQ(lexicon.find("熱").size(), 2u);
    // A missing file is named too.
    try {
        JeLexicon missing(dir / "none.dic");
        ADD_FAILURE();
    } catch (const LexiconError& e) {
        EXPECT_NE(std::string(e.what()).find("none.dic"), std::string::npos) << e.what();
    }
}
