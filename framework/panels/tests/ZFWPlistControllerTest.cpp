/*
 * Exercises the preference store over a real property-list file in a temporary folder. A store
 * makes the file when constructed; tests then write whole keys or single entries and read them
 * back, through the same store or a second one over that path. The last test runs a helper program
 * twice at once, because updates lost between processes would not show inside one.
 */
#include "framework/panels/ZFWPlistController.h"

#include "framework/services/ZelkoApplet.h"
#include "platform/PropertyList.h"
#include "platform/testing/support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so compare the
// result with bytes that are not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the test
// counts as failed but still runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// path_ is built from dir_, so dir_ must stay declared first.
class PreferenceStore : public ::testing::Test {
protected:
    testsupport::TempDir dir_{"panels-prefs"};
    QString path_ = QString::fromStdString((dir_ / "Library/Preferences/prefs.plist").string());
};

}  // namespace

TEST(PreferenceStorePath, NamesTheFileAfterTheFrameworkAndTheEdition) {
    EXPECT_TRUE(ZFWPlistController::preferencePath(ZELKO_TYPE_MEDICAL)
                    .endsWith("/Library/Preferences/jp.orvantide.Hesperon_Medical.plist"));
    EXPECT_TRUE(ZFWPlistController::preferencePath(ZELKO_TYPE_GENERAL)
                    .endsWith("/Library/Preferences/jp.orvantide.Hesperon_ZelkoEiwa.plist"));
}

TEST_F(PreferenceStore, StartsAnEmptyFileAndKeepsEveryKeyWritten) {
    ZFWPlistController store(path_);
    const auto empty = platform::tryReadPlistFile(path_.toStdString());
    ASSERT_TRUE(empty && empty->isDict());
    EXPECT_TRUE(empty->dict().empty());
    EXPECT_FALSE(store.objectForKey(ZFWRssKey).has_value());  // never written: the reader's default

    platform::PlistValue rss;
    rss[ZFWUseBrowser] = 1;
    ASSERT_TRUE(store.setObjectForKey(rss, ZFWRssKey));
    ASSERT_TRUE(store.setEntry(ZFWTransTabKey, ZFWTransTabModeItem, 2));
    // The second entry under the key must join the first, not replace it: both 2 and 3 are read
    // back below.
    ASSERT_TRUE(store.setEntry(ZFWTransTabKey, ZFWTransTabAppletItem, 3));

    // A second store over the same file (another application) sees all of it.
    ZFWPlistController other(path_);
    EXPECT_EQ(other.objectForKey(ZFWRssKey), rss);
    const auto trans = other.objectForKey(ZFWTransTabKey);
    ASSERT_TRUE(trans.has_value());
    EXPECT_EQ(trans->integerAt(ZFWTransTabModeItem), 2);
    EXPECT_EQ(trans->integerAt(ZFWTransTabAppletItem), 3);
}

TEST_F(PreferenceStore, AFileThatCannotBeReadIsNeitherReadNorOverwritten) {
    ZFWPlistController store(path_);
    // The text breaks off inside the dictionary, so it cannot be parsed.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>ZFWRssKey</key>";
    writeBytes(path_, damaged);
    EXPECT_FALSE(store.setObjectForKey(platform::PlistValue(1), ZFWRssKey));
    EXPECT_FALSE(store.setEntry(ZFWRssTabKey, ZFWRssTabIntervalItem, 4));
    EXPECT_FALSE(store.objectForKey(ZFWRssKey).has_value());
    EXPECT_EQ(contents(path_), damaged);

    // Deleted while the application runs: every write fails until a new store starts a file.
    QFile::remove(path_);
    EXPECT_FALSE(store.setObjectForKey(platform::PlistValue(1), ZFWRssKey));
    EXPECT_FALSE(QFile::exists(path_));
    ZFWPlistController restarted(path_);
    EXPECT_TRUE(restarted.setObjectForKey(platform::PlistValue(1), ZFWRssKey));
}

TEST_F(PreferenceStore, TwoProcessesWritingDifferentKeysAtOnceKeepBoth) {
    ZFWPlistController store(path_);
    constexpr int kWrites = 60;
    QProcess first, second;
    // Both programs start before either is waited for, so that their writes can overlap.
    first.start(PANELS_TEST_PREFWRITER, {path_, ZFWDictTabKey, QString::number(kWrites)});
    second.start(PANELS_TEST_PREFWRITER, {path_, ZFWRssTabKey, QString::number(kWrites)});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);

    for (const char* key : {ZFWDictTabKey, ZFWRssTabKey}) {
        const auto owner = store.objectForKey(key);
        ASSERT_TRUE(owner.has_value()) << key;
        // Each process writes entry0 to entry59 under its own key. A write based on an old copy of
        // the file would drop entries, leaving fewer than 60.
        EXPECT_EQ(owner->dict().size(), std::size_t(kWrites)) << key;
    }
}
