// The panel's shape: collapse and expand keep the top edge, the fixed sizes stay on the screen.
#include "apps/launcher/core/ZMPanelGeometry.h"

#include <gtest/gtest.h>

namespace {

// QRect takes x, y, width and height. With a result area 300 high in a panel 430 high, collapsing
// leaves 430 - 300 = 130, the height expected below.
const QRect kFrame(100, 80, 460, 430);
const QSize kResult(448, 300);
const QRect kScreen(0, 0, 1440, 900);

TEST(ZMPanelGeometryTest, CollapseTwiceChangesTheFrameOnceAndExpandRestoresIt) {
    ZMPanelGeometry g(kFrame, kResult);
    ASSERT_TRUE(g.collapse());
    const QRect collapsed = g.frame();
    EXPECT_EQ(collapsed, QRect(100, 80, 460, 130));  // the top edge stays
    // A second collapse reports false and changes nothing. Were the result height taken off again,
    // the panel would end at 130 - 300 = -170.
    EXPECT_FALSE(g.collapse());
    EXPECT_EQ(g.frame(), collapsed);
    // Collapsed, the panel stretches only sideways.
    EXPECT_EQ(g.minimumSize(), QSize(250, 130));
    EXPECT_EQ(g.maximumSize(), QSize(ZMPanelGeometry::kUnlimited, 130));

    ASSERT_TRUE(g.expand());
    EXPECT_EQ(g.frame(), kFrame);
    EXPECT_FALSE(g.expand());
    // The minimum height goes from 130 back to 150 and the height limit is lifted, so both limits
    // depend on the collapsed state.
    EXPECT_EQ(g.minimumSize(), QSize(250, 150));
    EXPECT_EQ(g.maximumSize(), QSize(ZMPanelGeometry::kUnlimited, ZMPanelGeometry::kUnlimited));
}

TEST(ZMPanelGeometryTest, TheDetachedResultAreaTakesThePanelsWidth) {
    ZMPanelGeometry g(kFrame, kResult);
    g.collapse();
    // The width changes while the result area is off the panel. The area follows to 600 but keeps
    // its height, so expanding gives 130 + 300 = 430.
    g.panelResized(QRect(100, 80, 600, 130));
    EXPECT_EQ(g.resultArea(), QSize(600, 300));
    g.expand();
    EXPECT_EQ(g.frame(), QRect(100, 80, 600, 430));
    // Expanded, a taller panel gives the result area the height.
    g.panelResized(QRect(100, 80, 600, 500));
    g.collapse();
    // The 70 added to the panel went to the result area, 300 + 70 = 370, so collapsing leaves 500
    // - 370 = 130.
    EXPECT_EQ(g.frame().height(), 130);
}

// The panel keeps its corner unless the fixed size would cross the screen's edge: x becomes 1440 -
// 630 = 810, or y becomes 900 - 492 = 408. On the screen 600 wide, 600 - 630 would be negative, so
// x stays at 300.
TEST(ZMPanelGeometryTest, FixedSizesStayOnTheScreen) {
    struct Case {
        const char* what;
        QRect frame;
        QRect screen;
        ZMPanelGeometry::Fixed fixed;
        QRect expected;
    } cases[] = {
        {"navigation in the open", kFrame, kScreen, ZMPanelGeometry::Fixed::Navi, QRect(100, 80, 630, 530)},
        {"navigation at the right edge", QRect(1200, 80, 460, 430), kScreen, ZMPanelGeometry::Fixed::Navi,
         QRect(810, 80, 630, 530)},
        {"a screen narrower than the page", QRect(300, 80, 460, 430), QRect(0, 0, 600, 900),
         ZMPanelGeometry::Fixed::Navi, QRect(300, 80, 630, 530)},
        {"low on the screen", QRect(100, 600, 460, 430), kScreen, ZMPanelGeometry::Fixed::Docu,
         QRect(100, 408, 585, 492)},
    };
    for (const Case& c : cases) {
        ZMPanelGeometry g(c.frame, kResult);
        ASSERT_TRUE(g.setFixed(c.fixed, true, c.screen)) << c.what;
        EXPECT_EQ(g.frame(), c.expected) << c.what;
        EXPECT_EQ(g.minimumSize(), c.expected.size()) << c.what;
        EXPECT_EQ(g.maximumSize(), c.expected.size()) << c.what;
        EXPECT_FALSE(g.resizeIndicator()) << c.what;
        EXPECT_FALSE(g.setFixed(c.fixed, true, c.screen)) << c.what;  // once
        ASSERT_TRUE(g.setFixed(c.fixed, false, c.screen)) << c.what;
        // Turning the fixed size off restores the position too: the panel shifted to x 810 goes
        // back to 1200.
        EXPECT_EQ(g.frame(), c.frame) << c.what;
        EXPECT_TRUE(g.resizeIndicator()) << c.what;
        EXPECT_EQ(g.maximumSize().height(), ZMPanelGeometry::kUnlimited) << c.what;
    }
}

TEST(ZMPanelGeometryTest, NavigationThenLiteratureRestoresTheFrameOnlyWhenTurnedOffBetween) {
    ZMPanelGeometry g(kFrame, kResult);
    g.setFixed(ZMPanelGeometry::Fixed::Navi, true, kScreen);
    g.setFixed(ZMPanelGeometry::Fixed::Navi, false, kScreen);
    g.setFixed(ZMPanelGeometry::Fixed::Docu, true, kScreen);
    // Turning the first off had already restored kFrame, so the second saves that and not the 630
    // by 530 frame.
    EXPECT_EQ(g.savedFrame(), kFrame);
    g.setFixed(ZMPanelGeometry::Fixed::Docu, false, kScreen);
    EXPECT_EQ(g.frame(), kFrame);

    // Without turning the first off, the second saves the first's size and both share it.
    g.setFixed(ZMPanelGeometry::Fixed::Navi, true, kScreen);
    g.setFixed(ZMPanelGeometry::Fixed::Docu, true, kScreen);
    EXPECT_EQ(g.savedFrame().size(), ZMPanelGeometry::kNaviSize);
}

}  // namespace
