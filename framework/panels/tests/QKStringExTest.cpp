/*
 * Checks two text helpers: trimHTML puts one blank where a tag closes and drops an unclosed tag
 * with the rest of the text, and trimWhitespace strips both ends but keeps inner blanks.
 */
#include "framework/panels/QKStringEx.h"

#include <gtest/gtest.h>

TEST(QKStringEx, TrimHTMLLeavesOneBlankPerTagThatClosesBackToText) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<b>x</b>", " x "},
        {"a <i>word</i> here", "a  word  here"},
        {"<<a>>", " "},  // nested: only the outermost closing leaves a blank
        {"", ""},
        {"no markup at all", "no markup at all"},
        {"a>b<c>d", "a>b d"},  // a ">" that closes no tag stays text
        {"x > y and <b>z</b>", "x > y and  z "},
        {"open <b never closed", "open "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimHTML(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(QKStringEx, TrimWhitespaceTakesBlanksTabsAndLineBreaksFromBothEnds) {
    EXPECT_EQ(trimWhitespace(QStringLiteral("  \theart rate\r\n")), QStringLiteral("heart rate"));
    // QString's == treats a null and an empty string as equal, so either may come back here.
    EXPECT_EQ(trimWhitespace(QStringLiteral(" \n ")), QString());
}
