// textengine on input nobody should send it: arbitrary bytes, broken Shift-JIS, a sentence of
// two thousand words, empty and blank files. It must exit 0, and every sentence the judge job
// finds must come back from the translate job, translated or marked as not translated.
#include "TextEngineRun.h"

#include "engine/driver/SourceText.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using platform::PlistValue;

namespace {

std::string RandomLines(unsigned seed, int lines) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const int length = static_cast<int>(random() % 120);
        for (int k = 0; k < length; ++k) text += static_cast<char>(random() % 256);
        text += '\n';
    }
    return text;
}

std::string LongSentence(int words) {
    const char* vocabulary[] = {"the", "patient", "took", "aspirin", "and", "doctor", "examined", "child", "with", "fever"};
    std::mt19937 random(11);
    std::string text;
    for (int i = 0; i < words; ++i) text += std::string(i ? " " : "") + vocabulary[random() % 10];
    return text + ".";
}

// The source as the result property list shows it: with the reader's byte rewrites, a NUL as
// a blank, what is not Mac Japanese as U+FFFD, without the white space after the last sentence.
std::string AsTheResultShowsIt(std::string text) {
    rewriteSourceBytes(text);
    std::replace(text.begin(), text.end(), '\0', ' ');
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return platform::macjapanese::toUtf8(text);
}

std::string LettersAndDigits(const std::string& utf8) {
    std::string kept;
    for (char c : utf8)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
    return kept;
}

TEST(TextEngineRobustness, EverySentenceOfHostileInputComesBack) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string text;
        bool exact = true;
    } cases[] = {
        {"empty", ""},
        {"blanks and line ends only", "   \n\t\n  \r\n   "},
        {"random bytes", RandomLines(7, 300), false},
        {"broken Shift-JIS", "The patient \x81 took \x9f aspirin \xfc. \x82\xa0\x82 Fever \xe0\xff. End\x81"},
        {"a pair no character has", "Take the tablet. \x85\x40 Drink water. Rest."},
        {"NUL bytes inside", std::string("Take the tablet.\0 Drink water.\0\0 Rest.", 38)},
        {"two thousand words", LongSentence(2000)},
    };
    for (const Case& c : cases) {
        std::string source = dir.file("source.txt", c.text);
        std::string result = dir / "out.plist";
        EngineRun run = runTextEngine({"-m", "-e", source, "-r", result});
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        // One "C" line per finished sentence.
        int printed = 0;
        for (const std::string& line : run.lines()) printed += line == "C";

        const PlistValue plist = platform::readPlistFile(result);
        const platform::PlistArray* sentences = plist.arrayAt("Sentence");
        ASSERT_TRUE(sentences) << c.name;
        ASSERT_EQ(static_cast<int>(sentences->size()), printed) << c.name;
        std::string joined;
        for (const PlistValue& sentence : *sentences) {
            EXPECT_TRUE(sentence.stringAt("Rst")) << c.name;
            EXPECT_TRUE(sentence.booleanAt("Sts")) << c.name;
            joined += sentence.stringAt("Hd").value_or("") + sentence.stringAt("Src").value_or("");
        }
        // Nothing of the text is lost between the sentences. (Control characters inside a
        // sentence read as blanks, so arbitrary bytes are compared by their letters and digits.)
        if (c.exact) EXPECT_EQ(joined, AsTheResultShowsIt(c.text)) << c.name;
        else EXPECT_EQ(LettersAndDigits(joined), LettersAndDigits(AsTheResultShowsIt(c.text))) << c.name;

    }
}

// The sentences of plain text, with their leading blanks, are the text again.
TEST(TextEngineRobustness, TheSentencesOfALongTextAreTheTextAgain) {
    ScratchDir dir;
    const std::string text = LongSentence(2000) + "  " + LongSentence(30);
    std::string result = dir / "out.plist";
    EngineRun run = runTextEngine({"-m", "-e", dir.file("source.txt", text), "-r", result});
    ASSERT_EQ(run.status, 0) << run.output;
    const PlistValue plist = platform::readPlistFile(result);
    std::string joined;
    for (const PlistValue& sentence : *plist.arrayAt("Sentence"))
        joined += sentence.stringAt("Hd").value_or("") + sentence.stringAt("Src").value_or("");
    EXPECT_EQ(joined, text);
}

}  // namespace
