// The characters the source producers hand to the tokenizer, and the bytes each stands for:
// the sentence spans and word positions are measured on them.
#include "engine/tokens/dbcsval.h"

#include <gtest/gtest.h>

namespace {

struct Read {
    std::wstring text;
    std::vector<std::uint32_t> offsets;
};

Read ReadOf(const std::string& sjis) {
    const SourceCharacters c = ReadSourceCharacters(sjis.data(), sjis.size());
    return {c.text, c.offsets};
}

}  // namespace

TEST(TokenizerFaults, EveryCharacterKnowsTheBytesItWasReadFrom) {
    struct Case {
        const char* name;
        std::string sjis;
        std::wstring text;
        std::vector<std::uint32_t> offsets;  // one per character, then the end
    } cases[] = {
        {"a curly apostrophe is one character of two bytes", "n\x81\x66t", L"n\u2019t", {0, 1, 3, 4}},
        {"typographic double quotes are one character of two bytes each, with no blank added",
         "\x81\x67x\x81\x68", L"\u201Cx\u201D", {0, 2, 3, 5}},
        {"full-width letters among English read as ASCII", "a \x82\x60\x82\x61", L"a AB", {0, 1, 2, 4, 6}},
        {"beside kanji they stay", "\x93\xFA\x82\x60", L"\u65E5\uFF21", {0, 2, 4}},
        {"an ellipsis reads as three periods at its own offset", "so\x81\x63 x", L"so... x", {0, 1, 2, 2, 2, 4, 5, 6}},
        {"the Japanese hyphen reads as a hyphen", "a\x81\x5D" "b", L"a-b", {0, 1, 3, 4}},
        {"a lone lead byte at the end is one blank", "a\x88", L"a ", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const Read r = ReadOf(c.sjis);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.offsets, c.offsets) << c.name;
    }
    // The second and third periods of an ellipsis do not begin characters of the source.
    const std::string ellipsis = "so\x81\x63";
    const SourceCharacters c = ReadSourceCharacters(ellipsis.data(), ellipsis.size());
    EXPECT_TRUE(c.StartsCharacter(2));
    EXPECT_FALSE(c.StartsCharacter(3));
    EXPECT_FALSE(c.StartsCharacter(4));
}
