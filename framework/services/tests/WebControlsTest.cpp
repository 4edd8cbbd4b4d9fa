/*
 * Feeds lines of engine output to a controller and reads the progress row back, then checks the
 * static helpers that make the text parts of a translation parameter. No child process is started:
 * the row is added by hand and the output is passed in directly.
 */
#include "framework/services/ProgressController2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>


TEST(TranslationController2, ProgressLines) {
    testApplication();
    TranslationController2 controller;
    ProgressController2& rows = controller.progressController();
    rows.addProgress("http://a.test/", "123456");
    struct Case {
        const char* output;
        double expected;
    } cases[] = {
        {"123456 0.500000\n", 0.5},
        {"123456 1.5\n", 0.5},          // not 16 characters
        {"123456 0.000000\n", 0.5},     // zero is no progress
        {"123456 1.500000\n", 0.5},     // beyond the end
        {"xx\n123456 0.750000\n", 0.75},  // a line among others
        {"123456 1.000000\n", 1.0},
    };
    // All cases run on one row, so a line that is turned down shows as the value of the case
    // before it. An accepted line has 16 characters: six digits of ID, a space, eight characters
    // of value and the newline.
    for (const Case& c : cases) {
        controller.appendOutput(c.output);
        EXPECT_DOUBLE_EQ(rows.progressWithProgressID("123456")->value(), c.expected) << c.output;
    }
    // A task this controller did not start changes nothing.
    zelkoPostNotification(kTaskDidTerminateNotification, QVariantMap{{"ProcessID", 4242}});
    EXPECT_EQ(rows.countProgress(), 1);
}

TEST(TranslationController2, ParameterParts) {
    EXPECT_EQ(TranslationController2::baseURLOf("http://host.test/dir/page.html"), "http://host.test/dir/");
    EXPECT_EQ(TranslationController2::baseURLOf("https://host.test"), "https://host.test");
    // This address has a path that could be cut, but its scheme is neither http nor https, so it
    // comes back whole.
    EXPECT_EQ(TranslationController2::baseURLOf("ftp://host.test/a/b"), "ftp://host.test/a/b");
    EXPECT_EQ(TranslationController2::fontColorTag(ZelkoColor::fromRgbF(1, 0, 0)), "<FONT COLOR=\"ff0000\">");
    // 0.5 of 255 is 127.5 and the tag holds 7f, which is 127: the fraction is dropped, not rounded
    // up.
    EXPECT_EQ(TranslationController2::fontColorTag(ZelkoColor::fromRgbF(0, 0.5, 1)), "<FONT COLOR=\"007fff\">");
    const QString id = TranslationController2::makeProgressID();
    EXPECT_EQ(id.size(), 6);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); }));
}
