// The update checker as a user meets it.
#include "apps/updater/tests/UpdaterTestSupport.h"

using namespace updatertest;

namespace {

class UpdaterUserRoads : public UpdaterTest {};

// A record whose site publishes no digest was downloaded whole and then refused as "not the
// site's SHA-256": the user waited for nothing and learned nothing of the cause. It is refused
// before anything is fetched, saying that the site publishes no digest.
TEST_F(UpdaterUserRoads, ARecordWithoutADigestIsRefusedBeforeTheDownload) {
    const QByteArray package(200000, 'p');
    const struct {
        const char* name;
        const char* digest;  // nullptr: the record has no "SHA256"
    } cases[] = {{"no digest", nullptr}, {"an empty digest", ""}, {"a digest that is none", "abc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        alerts_.clear();
        platform::PlistValue plist = serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"}, package);
        if (c.digest)
            plist[updater::kAppInfoKey][updater::kDigestKey] = std::string(c.digest);
        else
            plist[updater::kAppInfoKey].dict().erase(updater::kDigestKey);
        serveVersions(plist);
        servePackages(package);
        launchAndCheck();
        ASSERT_TRUE(alerts_.empty());
        const int asked = server_.requests();

        controller().startDownloadZelkoEiwa();
        EXPECT_EQ(server_.requests(), asked) << "nothing is fetched";
        EXPECT_EQ(controller().communicationMode(), updater::AppController::Idle);
        EXPECT_TRUE(opened_.empty());
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_EQ(alerts_[0].title, tr("AlertTitle3"));
        EXPECT_EQ(alerts_[0].message, stringTable()("AlertMessageNoDigest").replace("%@", "app.deb"));
        EXPECT_FALSE(QDir(downloads()).exists() && !QDir(downloads()).isEmpty()) << "no file was made";
        // The alert ends the updater, as every alert of it does.
        controller().sheetDidEnd();
        EXPECT_EQ(quits_, 1);
        quits_ = 0;
    }
}

}  // namespace
