// The progress panel, offscreen: driven by the controller's three steps, its frame kept as
// text, and saved as a picture for review.
#include "RezovarevTestSupport.h"

#include "apps/rezovarev/views/TSProgressPanel.h"
#include "apps/rezovarev/views/TSStyleAlert.h"

#include <QDir>
#include <QMessageBox>
#include <QPixmap>

using namespace rztest;

TEST_F(ServerTest, ProgressPanelFollowsTheControllerAndIsSavedAsPicture) {
    start();
    TSProgressPanel panel("Translating", "Translating the request…", "Cancel");
    controller_->setProgressView(&panel);

    // One line: the panel stays hidden.
    controller_->startByTranslate(1);
    EXPECT_FALSE(panel.isVisible());
    // Four lines make each step a quarter: the first pick gives 1/4, or 25, and the second 2/4, or
    // 50.
    controller_->startByTranslate(4);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.progressValue(), 0);
    controller_->pickerByTranslate();
    EXPECT_EQ(panel.progressValue(), 25);
    controller_->pickerByTranslate();
    EXPECT_EQ(panel.progressValue(), 50);

    const QString dir = QStringLiteral(ORVANTIDE_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(panel.grab().save(dir + "/rezovarev-progress-panel.png"));

    // Ended after two of the four steps on purpose: the value must still go to 100 and the panel
    // must hide.
    controller_->endByTranslate();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.progressValue(), 100);
    // The panel is a local of this test, while the controller lives until TearDown, so it is
    // detached before it goes out of scope.
    controller_->setProgressView(nullptr);
}

TEST(TSProgressPanel, FrameRoundTripsAsText) {
    application();
    TSProgressPanel panel("t", "m", "c");
    ASSERT_TRUE(panel.restoreFrame("40 60 300 90"));
    EXPECT_EQ(panel.frameString(), "40 60 300 90");
    // Refused are an empty text, too few numbers, letters, a zero in the third place and one
    // number too many. The check after the loop shows that a refusal leaves the earlier frame
    // untouched.
    for (const char* bad : {"", "1 2 3", "a b c d", "1 2 0 5", "1 2 3 4 5"}) EXPECT_FALSE(panel.restoreFrame(bad)) << bad;
    EXPECT_EQ(panel.frameString(), "40 60 300 90");
}

TEST(TSStyleAlert, OneButtonAndNotModal) {
    application();
    QMessageBox* box = makeStyleAlert("No translation style", "Choose a style for the application.", "OK");
    EXPECT_EQ(box->buttons().size(), 1);
    // Checked before show(), so the test also holds for the box as it is handed over.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    box->show();
    const QString dir = QStringLiteral(ORVANTIDE_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(box->grab().save(dir + "/rezovarev-style-alert.png"));
    box->close();
}
