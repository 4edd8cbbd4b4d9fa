// The world clock's map search as a user meets it: when the suite's browser cannot be started,
// the user's own browser shows the map.
#include "apps/handkit/HandkitApplication.h"
#include "apps/handkit/core/WCLControll.h"

#include "framework/services/PanelServices.h"
#include "framework/services/tests/MessagingTestSupport.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <QUrl>

using namespace messaging;

namespace handkit {
namespace {

class PanelUserRoads : public MessagingTest {
protected:
    void SetUp() override {
        viewtest::app();
        MessagingTest::SetUp();
        loadPaths();
        port_ = std::make_unique<EventPort>(fourCC("zTL7"), typeApplication, QStringLiteral("Handkit"));
        ASSERT_TRUE(port_->isOpen());
        const std::filesystem::path home = home_.path().toStdString();
        app_ = std::make_unique<HandkitApplication>(
            HandkitApplication::Setup{defaults_, viewtest::stringTable(),
                                      std::string(HANDKIT_BUNDLE) + "/Contents/Resources",
                                      home / "Library/Preferences/jp.orvantide.ZelkoEiwaChart2007.plist"},
            *port_);
        app_->start();
        setURLOpener([this](const QString& url) { opened_ << url; });
    }
    void TearDown() override {
        setURLOpener({});
        app_.reset();
        MessagingTest::TearDown();
    }

    MemoryDefaults defaults_;
    std::unique_ptr<HandkitApplication> app_;
    QStringList opened_;
};

TEST_F(PanelUserRoads, AMapSearchFallsBackToTheUsersBrowser) {
    WCLControll& clock = app_->worldClock();
    // The suite's browser is chosen, and this installation cannot start it.
    clock.setBrowser(0);
    clock.setMapSearchText(QStringLiteral("東京"));
    clock.searchMap();
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_TRUE(opened_[0].contains("/maps?")) << opened_[0].toStdString();
    EXPECT_TRUE(opened_[0].contains(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("東京")))));

    // The user's own browser, when it is the one chosen.
    clock.setBrowser(1);
    clock.searchMap();
    EXPECT_EQ(opened_.size(), 2);
}

}  // namespace
}  // namespace handkit
