// The source text read a block at a time reads as the whole file rewritten at once, wherever a
// block boundary falls and in whatever order the blocks are asked for; the compact span list
// gives back the spans put in.
#include "TextEngineRun.h"

#include "engine/driver/SentenceSpans.h"
#include "engine/driver/SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

std::string RewrittenWhole(std::string text) {
    rewriteSourceBytes(text);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// Texts whose rewrites look at the byte before or after: line feeds after carriage returns and
// after other line feeds, Greek and kanji pairs, lone lead bytes, NUL bytes.
std::vector<std::pair<std::string, std::string>> TextPairs() {
    std::mt19937 random(17);
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(random() % 256);
    const char pieces[][3] = {"\n", "\r", "\r\n", "\n\n", "\x83\xCA", "\x83\xD5", "\x83", "\x88\xA0", "\x88",
                              "\xD2", "\t", "a", " ", "\x81\x0A", "\xA0"};
    std::string mixed;
    for (int i = 0; i < 3000; ++i) mixed += pieces[random() % std::size(pieces)];
    mixed += std::string("\0x\0", 3);
    return {{"random bytes", bytes},
            {"rewritten pieces", mixed},
            {"line feeds only", std::string(41, '\n')},
            {"a lead byte last", "text\x83"},
            {"one byte", "\n"},
            {"empty", ""}};
}

TEST(SourceText, AFileReadInBlocksReadsAsTheWholeRewrittenAtOnce) {
    ScratchDir dir;
    for (const auto& [name, text] : TextPairs()) {
        const std::string path = dir.file("source.txt", text);
        const std::string expected = RewrittenWhole(text);
        for (std::size_t block : {1u, 2u, 3u, 7u, 64u, 4096u}) {
            SourceText source;
            ASSERT_TRUE(source.openFile(path, block)) << name;
            ASSERT_EQ(source.size(), expected.size()) << name << " " << block;
            EXPECT_EQ(source.str(), expected) << name << " " << block;
            // Back and forth, further than the blocks it keeps: each block reads as the first time.
            std::mt19937 random(static_cast<unsigned>(block));
            for (int k = 0; k < 200 && !expected.empty(); ++k) {
                const std::size_t at = random() % expected.size();
                const std::size_t count = random() % 40;
                ASSERT_EQ(source.substr(at, count), expected.substr(at, count)) << name << " " << block << " at " << at;
                ASSERT_EQ(source[at], expected[at]) << name << " " << block << " at " << at;
            }
        }
    }
}

TEST(SourceText, AnOpenFileIsReadAfterItsNameIsGoneAndWrittenOutWhole) {
    ScratchDir dir;
    const std::string text = "One.\nTwo.\r\n\x83\xD0 three.\n";
    const std::string path = dir.file("gone.txt", text);
    SourceText source;
    ASSERT_TRUE(source.openFile(path, 5));
    ASSERT_EQ(std::remove(path.c_str()), 0);
    SourceText moved = std::move(source);
    EXPECT_TRUE(source.empty());
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    ASSERT_TRUE(moved.writeTo(out));
    std::rewind(out);
    std::string written(text.size() + 1, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), out));
    std::fclose(out);
    EXPECT_EQ(written, RewrittenWhole(text));

    // A text given whole is taken as it is.
    moved = std::string("a\nb");
    EXPECT_EQ(moved.str(), "a\nb");
    EXPECT_EQ(moved[1], '\n');

    EXPECT_FALSE(source.openFile(dir / "missing.txt"));
    EXPECT_FALSE(source.openFile(dir.path().string()));
    EXPECT_TRUE(source.empty());
}

TEST(SentenceSpans, GiveBackTheSpansPutIn) {
    const std::vector<SentenceSpans::Span> cases[] = {
        {},
        {{0, 5}, {5, 11}, {11, 12}},
        // Gaps, an empty span, a start before the last end, offsets near the top of the range.
        {{3, 3}, {200, 70000}, {10, 20}, {0, 0xFFFFFFFFu}, {0xFFFFFFF0u, 0xFFFFFFFFu}, {1, 2}},
    };
    for (const auto& spans : cases) {
        SentenceSpans list;
        for (const auto& s : spans) list.push_back(s);
        ASSERT_EQ(list.size(), spans.size());
        EXPECT_EQ(list.empty(), spans.empty());
        EXPECT_EQ(std::vector<SentenceSpans::Span>(list.begin(), list.end()), spans);
        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.begin(), list.end());
    }
}

// A source of several blocks comes back whole in the job's last lines, and its sentences from
// the judge job, however the blocks cut its line ends and two-byte characters.
TEST(SourceText, TextEngineReadsASourceOfManyBlocks) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; text.size() < 3 * SourceText::kBlockBytes; ++i)
        text += i % 3 ? "The patient rests.\n" : "Take \x83\xCA" "g of \x88\xA0 daily.\r\n\n";
    EngineRun run = runTextEngine({"-j", "-e", dir.file("long.txt", text)});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string expected = RewrittenWhole(text);
    EXPECT_NE(run.output.find("\n1[" + expected + "]\n2[]\n"), std::string::npos);
    std::size_t sentences = 0;
    for (const std::string& line : run.lines()) sentences += !line.empty() && line.front() == '<';
    EXPECT_EQ(sentences, static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')));
}

}  // namespace
