// The sample corpus through textengine itself, as the applications run it: one job per register
// on the sample installation, the sentences of a register as one text, each sentence's Japanese
// printed as it is finished.
#include "TextEngineRun.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using platform::PlistValue;

namespace {

struct CorpusLine {
    std::string english, japanese;  // UTF-8
};

// The corpus by register: "informal", "polite", "formal".
std::map<std::string, std::vector<CorpusLine>> ReadCorpusByRegister() {
    std::ifstream in(ORVANTIDE_CORPUS);
    std::map<std::string, std::vector<CorpusLine>> corpus;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string english, level, japanese;
        std::getline(fields, english, '\t');
        std::getline(fields, level, '\t');
        std::getline(fields, japanese, '\t');
        corpus[level].push_back({english, japanese});
    }
    return corpus;
}

// The sample style with the register chosen: the first option is 0 informal, 1 polite,
// 2 formal.
std::string StyleOfRegister(const ScratchDir& dir, int register_) {
    PlistValue styles = platform::readPlistFile(sampleStylePlist());
    styles["Style"].array()[0]["EJ"]["Opt1"] = PlistValue(register_);
    return dir.file("style-" + std::to_string(register_) + ".plist", platform::toXmlPlist(styles));
}

TEST(CorpusJob, TextEngineTranslatesTheSampleCorpus) {
    const auto corpus = ReadCorpusByRegister();
    ASSERT_GE(corpus.at("polite").size(), 150u);
    ScratchDir dir;
    const std::pair<const char*, int> registers[] = {{"informal", 0}, {"polite", 1}, {"formal", 2}};
    for (const auto& [name, value] : registers) {
        const std::vector<CorpusLine>& lines = corpus.at(name);
        // A blank line after each sentence, so that titles and lists end where they should.
        std::string text;
        for (const CorpusLine& line : lines) text += line.english + "\n\n";
        const std::string source = dir.file(std::string(name) + ".txt", platform::macjapanese::fromUtf8(text).bytes);
        EngineRun run = runTextEngine({"-m", "-i", StyleOfRegister(dir, value), "-s", "0", "-e", source, "-y"});
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<std::string> printed = run.lines();
        ASSERT_GE(printed.size(), lines.size() + 1) << name;
        ASSERT_EQ(printed[0], std::to_string(lines.size())) << name;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(platform::macjapanese::toUtf8(printed[i + 1]), lines[i].japanese) << name << ": " << lines[i].english;
    }
}

}  // namespace
