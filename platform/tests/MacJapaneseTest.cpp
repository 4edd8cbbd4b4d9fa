/*
 * Checks the Mac Japanese conversion in both directions on samples written out by hand, then
 * sweeps the double-byte range to cover the pairs the samples leave out. Input that cannot be
 * converted is checked for what was kept before it and how far the reading got.
 */
#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

using namespace platform;
namespace mj = platform::macjapanese;

TEST(MacJapanese, DecodesEachRange) {
    struct Case {
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {"Az09 ~", U"Az09 ~"},
        {"\xB1\xB2\xDF", U"\uFF71\uFF72\uFF9F"},                // half-width katakana
        {"\x88\x9F\x93\xFA\x96\x7B", U"亜日本"},                 // JIS X 0208 kanji
        {"\x82\xA0\x83\x41", U"あア"},                           // hiragana, katakana
        {"\x81\x67\x81\x68\x81\x40", U"\u201C\u201D\u3000"},     // quotation marks, ideographic space
        {"\x82\x4F\x82\x58", U"０９"},                           // full-width digits
        {"\x80\xA0\xFD\xFE\xFF", U"\\\u00A0\u00A9\u2122\u2026"}, // Mac-specific single bytes
        {"\x87\x40", U"\u2460"},                                 // NEC row 13: circled one
    };
    for (const auto& c : cases) {
        auto d = mj::decode(c.bytes);
        EXPECT_TRUE(d.complete) << c.bytes;
        EXPECT_EQ(d.text, c.text) << c.bytes;
    }
}

TEST(MacJapanese, EncodesBackToTheSameBytes) {
    for (std::string bytes : {"Hello, world.", "\xB1\xB2", "\x88\x9F\x93\xFA\x96\x7B", "\xA0\xFD\xFE",
                              "\x81\x67\x82\xA0\x81\x68", "\x87\x40\x81\xCA"}) {
        auto d = mj::decode(bytes);
        auto e = mj::encode(d.text);
        EXPECT_TRUE(e.complete);
        EXPECT_EQ(e.bytes, bytes);
    }
    // Every double-byte character that decodes also encodes, to a pair that decodes to it again.
    int pairs = 0;
    // Pairs that decodePair gives nothing for are passed over. The check compares characters, not
    // bytes, so it also holds where two pairs stand for one character.
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (auto c = mj::decodePair(lead, trail)) {
                ++pairs;
                auto form = mj::encodeChar(*c);
                ASSERT_TRUE(form.has_value()) << std::hex << lead << trail;
                // Both bytes are indexed next, so a form of another length has to end the test
                // here.
                ASSERT_EQ(form->size(), 2u);
                EXPECT_EQ(mj::decodePair(static_cast<unsigned char>((*form)[0]), static_cast<unsigned char>((*form)[1])), c);
            }
    // Without a floor the loop would pass even if no pair decoded.
    EXPECT_GT(pairs, 7000);
}

// Stopping keeps the part before the failure: "ab" is written and two characters count as read.
// Replacing goes on to the end, yet `complete` stays false.
TEST(MacJapanese, ReportsWhatItCannotConvert) {
    auto e = mj::encode(U"ab\U0001F600cd");
    EXPECT_FALSE(e.complete);
    EXPECT_EQ(e.bytes, "ab");
    EXPECT_EQ(e.charsRead, 2u);
    auto r = mj::encode(U"ab\U0001F600cd", mj::OnError::Replace);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.bytes, "ab?cd");

    auto d = mj::decode("a\x81", mj::OnError::Stop);  // a lead byte with nothing after it
    EXPECT_FALSE(d.complete);
    EXPECT_EQ(d.text, U"a");
    EXPECT_EQ(d.bytesRead, 1u);
    // 0x20 cannot be a trail byte, so the lead byte alone is replaced and the space is kept.
    auto dr = mj::decode("a\x81\x20", mj::OnError::Replace);
    EXPECT_EQ(dr.text, U"a\uFFFD ");
}

// The escape takes exactly four hex digits, so the literal is the yen sign followed by "100".
TEST(MacJapanese, YenSignIsWrittenAsBackslashByte) {
    EXPECT_EQ(mj::encode(U"\u00A5100").bytes, "\\100");
}

TEST(MacJapanese, Utf8AndUtf16Conveniences) {
    EXPECT_EQ(mj::toUtf8("\x93\xFA\x96\x7B"), "日本");
    EXPECT_EQ(mj::toUtf16("a\x93\xFA"), u"a日");
    EXPECT_EQ(mj::fromUtf8("薬 5mg").bytes, "\x96\xF2 5mg");
    // U+1F600 takes two UTF-16 units: three characters become four units and must come back as
    // three.
    EXPECT_EQ(utf16ToUtf32(utf32ToUtf16(U"x\U0001F600y")), U"x\U0001F600y");
    // 0xC3 opens a two-byte sequence that "(" cannot continue; the bracket must survive the
    // replacement.
    EXPECT_EQ(utf8ToUtf32("a\xC3(b"), U"a\uFFFD(b");
    EXPECT_EQ(utf8ToUtf32("\xE6\x97\xA5"), U"日");
}
