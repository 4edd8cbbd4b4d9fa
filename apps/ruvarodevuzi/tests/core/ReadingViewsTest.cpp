// What the reading views keep on their own: which page the window shows, switched by the two
// reading commands.
#include "apps/ruvarodevuzi/core/ReadingViews.h"

#include <gtest/gtest.h>

namespace {

using Shown = ZEReadingViews::Shown;

// One ZEReadingViews object goes through the whole table, so each step starts from the page the
// step before left. Asking for the page already shown is what leads back to the rows, which is why
// Medical is asked twice in a row.
TEST(ReadingViewsTest, EachReadingCommandShowsItsPageOrGoesBackToTheRows) {
    struct Step {
        const char* what;
        Shown asked;
        Shown after;
    };
    // The order matters: moving a step changes the page it starts from and so the expected result.
    const Step steps[] = {
        {"the reading page from the rows", Shown::Reading, Shown::Reading},
        {"the medical page in its place", Shown::Medical, Shown::Medical},
        {"the medical command again: the rows", Shown::Medical, Shown::Rows},
        {"the medical page from the rows", Shown::Medical, Shown::Medical},
        {"the reading page in its place", Shown::Reading, Shown::Reading},
        {"the reading command again: the rows", Shown::Reading, Shown::Rows},
        {"asking for the rows shows them", Shown::Rows, Shown::Rows},
    };
    ZEReadingViews views([](const QString& key) { return key; });
    EXPECT_EQ(views.shown(), Shown::Rows);
    for (const Step& s : steps) {
        // The return value tells whether a web page is shown after the switch, so it must agree
        // with webShown() below.
        EXPECT_EQ(views.toggle(s.asked), s.after != Shown::Rows) << s.what;
        EXPECT_EQ(views.shown(), s.after) << s.what;
        EXPECT_EQ(views.webShown(), s.after != Shown::Rows) << s.what;
    }
    views.toggle(Shown::Medical);
    // Unlike a second toggle, this goes to the rows without naming the page that was open.
    views.showRows();
    EXPECT_FALSE(views.webShown());
}

}  // namespace
