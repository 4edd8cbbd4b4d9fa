#include "engine/driver/SjisOffsets.h"

#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "Dose 5mg" + kanji + half-width katakana + ASCII, with a Greek mu in between.
const std::u32string kMixed = U"Take 5mg \u85AC\u5264 \uFF76\uFF80\uFF76\uFF85 x2 \u03BCg \u6CBB\u7642.";

std::string sjis(std::u32string_view text) {
    auto encoded = platform::macjapanese::encode(text);
    EXPECT_TRUE(encoded.complete);
    return encoded.bytes;
}

TEST(SjisOffsets, EveryUtf16PositionMapsExactlyBothWays) {
    const std::string bytes = sjis(kMixed);
    for (std::uint32_t pos = 0; pos <= kMixed.size(); ++pos) {
        for (std::uint32_t len = 0; pos + len <= kMixed.size(); ++len) {
            const std::uint32_t wantOffset = static_cast<std::uint32_t>(sjis(kMixed.substr(0, pos)).size());
            const std::uint32_t wantLength = static_cast<std::uint32_t>(sjis(kMixed.substr(pos, len)).size());
            std::uint32_t offset = 0, length = 0;
            convertUnicode2Sjis(bytes.c_str(), pos, len, &offset, &length);
            ASSERT_EQ(offset, wantOffset) << "position " << pos;
            ASSERT_EQ(length, wantLength) << "position " << pos << " length " << len;
            std::uint32_t backPos = 0, backLen = 0;
            convertSjis2Unicode(bytes.c_str(), offset, length, &backPos, &backLen);
            ASSERT_EQ(backPos, pos);
            ASSERT_EQ(backLen, len);
        }
    }
}

TEST(SjisOffsets, PositionsAfterADoubleByteCharacter) {
    const std::string text = sjis(U"\u85ACab");  // kanji, then two ASCII letters
    std::uint32_t offset = 0, length = 0;
    convertUnicode2Sjis(text.c_str(), 2, 1, &offset, &length);
    EXPECT_EQ(offset, 3u);
    EXPECT_EQ(length, 1u);
    std::uint32_t pos = 0, len = 0;
    convertSjis2Unicode(text.c_str(), 2, 1, &pos, &len);  // the word at byte 2 is one unit earlier
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(len, 1u);
}

TEST(SjisOffsets, WalksStopAtTheEndOfTheText) {
    const std::string text = sjis(U"\u85AC\u5264");
    std::uint32_t offset = 0, length = 0;
    convertUnicode2Sjis(text.c_str(), 1, 10, &offset, &length);
    EXPECT_EQ(offset, 2u);
    EXPECT_EQ(length, 11u);  // the units past the end count one byte each, as asked
    std::uint32_t pos = 0, len = 0;
    convertSjis2Unicode("", 4, 4, &pos, &len);
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(len, 4u);
}

// The positions worked out once for a whole text must be those of the walk made for each word,
// for spans that start on a second byte, run past the NUL or lie wholly beyond it.
TEST(SjisOffsets, PositionsOfAWholeTextAgreeWithTheWalk) {
    const std::string texts[] = {
        sjis(kMixed),
        sjis(U"\u85AC") + "\x81",        // ends on a lead byte
        std::string("a\x81 b\x82\x40" "c"),  // a lead byte without its second byte
        std::string("ab\0\x82\xA0", 5),    // a NUL before a double-byte character
        std::string(),
    };
    for (const std::string& text : texts) {
        const SjisPositions positions(text.c_str());
        const auto end = static_cast<std::uint32_t>(text.size() + 3);
        for (std::uint32_t offset = 0; offset <= end; ++offset)
            for (std::uint32_t length = 0; length <= end; ++length) {
                std::uint32_t wantPos = 0, wantLen = 0, pos = 0, len = 0;
                convertSjis2Unicode(text.c_str(), offset, length, &wantPos, &wantLen);
                positions.Convert(offset, length, &pos, &len);
                ASSERT_EQ(pos, wantPos) << "offset " << offset << " length " << length;
                ASSERT_EQ(len, wantLen) << "offset " << offset << " length " << length;
            }
        std::uint32_t wantPos = 0, wantLen = 0, pos = 0, len = 0;
        convertSjis2Unicode(text.c_str(), 0xFFFFFFF0u, 0x20u, &wantPos, &wantLen);
        positions.Convert(0xFFFFFFF0u, 0x20u, &pos, &len);
        EXPECT_EQ(pos, wantPos);
        EXPECT_EQ(len, wantLen);
    }
}

// Plain ASCII text skips the decoder: it must come out as the decoder gives it.
TEST(SjisOffsets, AsciiResultStringsAreThoseTheDecoderGives) {
    std::string all;
    for (int b = 1; b < 0x80; ++b) all += static_cast<char>(b);
    for (const std::string& text : {all, std::string("C:\\path\\~x"), all + "\x82\xA0", std::string()}) {
        const auto fast = sjisToString(text);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, platform::macjapanese::toUtf8(text));
    }
}

TEST(SjisOffsets, DeleteHeadSpaceCutsBreaksBlanksAndFullWidthBlanksButNotTabs) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\r\n  Text", "Text"},
        {"\x81\x40\x81\x40 Text", "Text"},
        {"\tText", "\tText"},
        {" \r", ""},
        {"Text ", "Text "},
    };
    for (auto& c : cases) {
        std::string s = c.in;
        deleteHeadSpace(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(SjisOffsets, LineBreaksBeforeCapitalsBecomeBlanks) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"one\rTwo", "one Two"},
        {"one\rtwo", "one\rtwo"},
        {"one\r\rTwo", "one\r\rTwo"},  // of two adjacent breaks only the first is looked at
        {"a\rB\rC", "a B C"},
        {"end\r", "end\r"},
    };
    for (auto& c : cases) {
        std::string s = c.in;
        blankLineBreaksBeforeCapitals(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(SjisOffsets, ResultStringsFallBackToMacRomanOnlyWhereAsked) {
    EXPECT_EQ(sjisToString(sjis(U"\u85AC")), std::optional<std::string>("\u85AC"));
    EXPECT_FALSE(sjisToString("\x81"));  // a lead byte without its trail
    EXPECT_EQ(macRomanToString("caf\x8E \xD2x\xD3"), "caf\u00E9 \u201Cx\u201D");
}

}  // namespace
