// The status line on its own: a failure stays in sight until a command sets the status again,
// and the window hears of every new text once.
#include "apps/ruvarodevuzi/core/StatusLine.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(StatusLineTest, AFailureStaysUntilACommandSetsTheStatusAgain) {
    QStringList shown;
    ZEStatusLine status([&](const QString& text) { shown << text; });
    status.set("Translating");
    status.set("Translating");  // the same text is not shown again
    status.showIdle("Idle");
    EXPECT_EQ(shown, (QStringList{"Translating", "Idle"}));

    status.reportFailure("No server");
    EXPECT_TRUE(status.failureShown());
    status.showIdle("Idle");  // the enabling rules do not cover it
    EXPECT_EQ(status.text(), "No server");
    EXPECT_TRUE(status.failureShown());

    // The same failure reported again after a command that set the same text stays a failure.
    status.set("No server");
    EXPECT_FALSE(status.failureShown());
    status.reportFailure("No server");
    EXPECT_TRUE(status.failureShown());

    status.set("Translating");
    EXPECT_FALSE(status.failureShown());
    status.showIdle("Idle");
    EXPECT_EQ(shown, (QStringList{"Translating", "Idle", "No server", "Translating", "Idle"}));
}

}  // namespace
