#include "engine/transfer/WildcardMatch.h"

#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using test_trees::Utf8;

namespace {

// One pattern against one text (UTF-8 here, Shift-JIS when matched): whether it matches, what
// each wildcard took, and, with a template, the replacement.
struct WildcardCase {
    const char* pattern;
    const char* text;
    bool matches;
    std::vector<std::string> regions;
    const char* replacement = nullptr;
    const char* replaced = nullptr;
};

const WildcardCase kCases[] = {
    // Stars and question marks at the edges of the empty text.
    {"*", "", true, {""}},
    {"***", "", true, {"", "", ""}},
    {"?", "", false, {}},
    {"", "", true, {}},
    {"", "a", false, {}},
    {"*", "abc", true, {"abc"}},
    // Quoted wildcards, and a backslash at the end for the end of the text.
    {"a\\*", "a*", true, {}},
    {"a\\*", "ab", false, {}},
    {"a\\?", "a?", true, {}},
    {"a\\\\", "a\\", true, {}},
    {"ab\\", "ab", true, {}},
    {"ab\\", "abc", false, {}},
    // A double-byte character is one character.
    {"?", "あ", true, {"あ"}},
    {"??", "あ", false, {}},
    {"a?c", "aあc", true, {"あ"}},
    {"*感染", "院内感染", true, {"院内"}},
    {"*感染", "感染症", false, {}},
    // A lone lead byte is a one-byte character and never the first byte of a double-byte one.
    {"\x82", "\x82\xa0", false, {}},
    // Case matters.
    {"A*", "abc", false, {}},
    {"a*", "abc", true, {"bc"}},
    // The first star takes the shortest run.
    {"*-*", "a-b-c", true, {"a", "b-c"}},
    {"*-?-*", "x-y-z-w", true, {"x", "y", "z-w"}},
    // Replacement.
    {"*ru", "taberu", true, {"tabe"}, "\\1ta", "tabeta"},
    {"*ru", "kaku", false, {}, "\\1ta", "kaku"},
    {"*", "ab", true, {"ab"}, "\\2x", "2x"},
    {"*", "ab", true, {"ab"}, "\\12", "ab2"},
    {"*", "ab", true, {"ab"}, "\\0\\q\\", "0q"},
    {"*＃は＃*", "子供＃は＃本", true, {"子供", "本"}, " \\1が\\2", " 子供が本"},
    {"*tekudasai", "{読}N-dekudasai", false, {}, "\\1tekure", "{読}N-dekudasai"},
    {"*tekudasai", "{待}Q-tekudasai", true, {"{待}Q-"}, "\\1tekure", "{待}Q-tekure"},
    {"?*", "あい", true, {"あ", "い"}, "\\2\\1\\あ", "いああ"},
};

// Texts that are no UTF-8 (a lone Shift-JIS lead byte) are taken as they stand.
std::string AsSjis(const char* text) {
    const platform::macjapanese::Encoded encoded = platform::macjapanese::fromUtf8(text);
    return encoded.complete ? encoded.bytes : std::string(text);
}

}  // namespace

TEST(WildcardMatch, PatternsMatchCaptureAndReplaceAsTheTableSays) {
    for (const WildcardCase& c : kCases) {
        const std::string pattern = AsSjis(c.pattern);
        const std::string text = AsSjis(c.text);
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(FancyWildcardMatch(pattern.c_str(), text.c_str()), c.matches);

        // Regions already present stay in front and are kept on failure.
        std::vector<AsteriskMatchRegion> regions{{nullptr, text.c_str(), text.c_str()}};
        EXPECT_EQ(WildcardMatchForReplacement(regions, pattern.c_str(), text.c_str()), c.matches);
        std::vector<std::string> taken;
        for (std::size_t i = 1; i < regions.size(); ++i) taken.push_back(Utf8(std::string(regions[i].textStart, regions[i].textEnd)));
        EXPECT_EQ(taken, c.regions);
        EXPECT_EQ(regions.front().patternPos, nullptr);

        if (c.replacement) {
            const std::string replacement = AsSjis(c.replacement);
            EXPECT_EQ(Utf8(DoWildcardReplacement(pattern.c_str(), replacement.c_str(), text.c_str())), c.replaced);
        }
    }
}

TEST(WildcardMatch, AddOrAugmentExtendsTheLastRegionOfTheSameWildcard) {
    const char* pattern = "*?";
    const char* text = "abc";
    std::vector<AsteriskMatchRegion> regions;
    AddOrAugmentMatch(regions, pattern, text, text);
    AddOrAugmentMatch(regions, pattern, text + 1, text + 2);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].textStart, text);
    EXPECT_EQ(regions[0].textEnd, text + 2);
    AddOrAugmentMatch(regions, pattern + 1, text + 2, text + 3);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[1].textStart, text + 2);
}
