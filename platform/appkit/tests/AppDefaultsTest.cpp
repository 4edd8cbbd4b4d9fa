/*
 * Drives AppDefaults through set, save and load in a temporary home, checking both the values in
 * memory and the file on disk. Every test uses the same identifier, so the objects within a test
 * share one plist file, and a second object shows what was really written. Between them the tests
 * cover change signals, typed reads, whole-file replacement, refusal to overwrite unreadable data,
 * failed writes, and merging the changes of two objects that stand for two runs.
 */
#include "AppkitTestSupport.h"

#include "platform/appkit/AppDefaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>

using appkit::AppDefaults;
using platform::PlistValue;

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of stopping the test.
QByteArray contents(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing folders above the file and truncates an earlier file of that name. A failed
// ASSERT leaves only this helper; the calling test carries on, marked as failed. The bytes reach
// the disk when f is destroyed on return.
void writeBytes(const std::filesystem::path& file, const QByteArray& bytes) {
    QDir().mkpath(QString::fromStdString(file.parent_path().string()));
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// GoogleTest builds a new fixture for each test, so each starts with its own home_ and finds no
// preferences saved by another.
class AppDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::testApplication<QCoreApplication>(); }
    testsupport::TemporaryHome home_;
};

}  // namespace

TEST_F(AppDefaultsTest, RoundTripKeepsEveryValueAndAnnouncesEachChange) {
    AppDefaults defaults(QStringLiteral("jp.orvantide.Probe"));
    EXPECT_EQ(defaults.file(), std::filesystem::path(home_.path().toStdString()) / "Library/Preferences/jp.orvantide.Probe.plist");
    ASSERT_TRUE(defaults.load());  // no file yet: empty
    EXPECT_FALSE(defaults.isModified());

    // Connected after load(), so the count below covers only the edits made here.
    QSignalSpy changed(&defaults, &AppDefaults::changed);
    PlistValue frame;
    frame["Width"] = 640;
    frame["Colour"] = "0.1 0.2 0.3 1.0";
    defaults.set("Name", QStringLiteral("辞書"));
    defaults.set("Count", 7);
    defaults.set("Ratio", 0.25);
    defaults.set("Shown", true);
    defaults.set("Frame", frame);
    defaults.set("Count", 7);  // the same value: no change
    defaults.set("Gone", 1);
    defaults.remove("Gone");
    defaults.remove("Absent");
    // Five first-time sets, then "Gone" set and removed, make 7. Repeating Count with 7 and
    // removing a key that was never there announce nothing.
    ASSERT_EQ(changed.count(), 7);
    EXPECT_EQ(changed.at(6).at(0).toString(), "Gone");
    ASSERT_TRUE(defaults.isModified());
    ASSERT_TRUE(defaults.save()) << defaults.errorString().toStdString();
    EXPECT_FALSE(defaults.isModified());
    struct stat st {};
    ASSERT_EQ(::stat(defaults.file().c_str(), &st), 0);
    // Only the owner may read or write the preferences.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    AppDefaults again(QStringLiteral("jp.orvantide.Probe"));
    ASSERT_TRUE(again.load());
    // The second object has nothing but the file to go by, so equality here proves the round trip
    // through the disk.
    EXPECT_EQ(again.values(), defaults.values());
    EXPECT_EQ(again.string("Name"), QStringLiteral("辞書"));
    EXPECT_EQ(again.integer("Count"), 7);
    EXPECT_EQ(again.real("Ratio"), 0.25);
    EXPECT_TRUE(again.boolean("Shown"));
    EXPECT_EQ(again.entry("Frame"), frame);
    EXPECT_EQ(again.value("Gone"), nullptr);
    // Absent keys and keys of another type give the fallback.
    EXPECT_EQ(again.integer("Name", -1), -1);
    // Count holds the integer 7, which is not converted to the text "7".
    EXPECT_EQ(again.string("Count", "x"), "x");
    EXPECT_TRUE(again.boolean("Absent", true));
    EXPECT_EQ(again.entry("Absent"), PlistValue());
}

TEST_F(AppDefaultsTest, SaveReplacesTheFileWholeNeverInPlace) {
    AppDefaults defaults(QStringLiteral("jp.orvantide.Probe"));
    ASSERT_TRUE(defaults.load());
    defaults.set("Version", 1);
    ASSERT_TRUE(defaults.save());
    const auto file = defaults.file();
    // A reader that still holds the old file keeps it whole while the new one is written.
    const auto held = file.parent_path() / "held.plist";
    // The hard link is a second name for the same file on disk. Writing in place would change what
    // both names show, while putting a new file under the old name leaves this one as it was.
    std::filesystem::create_hard_link(file, held);
    const QByteArray before = contents(file);

    defaults.set("Version", 2);
    defaults.set("Text", std::string(100000, 'x'));
    ASSERT_TRUE(defaults.save());
    EXPECT_EQ(contents(held), before);
    EXPECT_EQ(platform::readPlistFile(file).integerAt("Version"), 2);
    struct stat a {}, b {};
    ::stat(file.c_str(), &a);
    ::stat(held.c_str(), &b);
    // Different inode numbers confirm that the preferences name now belongs to a new file.
    EXPECT_NE(a.st_ino, b.st_ino);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(file.parent_path().string())).entryList(QDir::Files).size(), 2);
}

TEST_F(AppDefaultsTest, UnreadableFileIsReportedAndNeverOverwritten) {
    // The length 13 keeps the leading zero byte, at which a plain C string would end. The last
    // case is well-formed XML, but its root is an array where keyed values are needed.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("\x00\x01not a plist", 13)},
        {"cut short", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key>")},
        {"an array", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppDefaults defaults(QStringLiteral("jp.orvantide.Probe"));
        writeBytes(defaults.file(), c.bytes);
        EXPECT_FALSE(defaults.load());
        EXPECT_TRUE(defaults.errorString().contains("jp.orvantide.Probe.plist")) << defaults.errorString().toStdString();
        EXPECT_EQ(defaults.values(), PlistValue());
        // A change in memory does not lift the refusal: after the failed load, save() must fail
        // and leave the bytes on disk untouched.
        defaults.set("Key", 1);
        EXPECT_FALSE(defaults.save());
        EXPECT_EQ(contents(defaults.file()), c.bytes);
    }
}

TEST_F(AppDefaultsTest, SaveThatCannotWriteSaysWhy) {
    // The preferences folder is a file.
    writeBytes(std::filesystem::path(home_.path().toStdString()) / "Library" / "Preferences", "not a folder");
    AppDefaults defaults(QStringLiteral("jp.orvantide.Probe"));
    // Nothing can exist below a path that is itself a file, so this counts as no preferences yet
    // and the trouble shows only on saving.
    ASSERT_TRUE(defaults.load());
    defaults.set("Key", 1);
    EXPECT_FALSE(defaults.save());
    EXPECT_TRUE(defaults.errorString().contains("jp.orvantide.Probe.plist")) << defaults.errorString().toStdString();
    // The failed save leaves the change marked as unsaved.
    EXPECT_TRUE(defaults.isModified());
}

// Two runs of one application on one home (or anyone writing the file meanwhile): a save
// keeps what the other saved since this one read the file, and its own changes win only
// where it made them.
TEST_F(AppDefaultsTest, SaveKeepsWhatAnotherRunSavedMeanwhile) {
    AppDefaults first(QStringLiteral("jp.orvantide.Probe"));
    first.set("Frame", QStringLiteral("0 0 640 480"));
    first.set("Font", QStringLiteral("Osaka"));
    ASSERT_TRUE(first.save());

    AppDefaults second(QStringLiteral("jp.orvantide.Probe"));
    // Read before the first object saves again, so this copy still has Font as "Osaka" and no
    // Style.
    ASSERT_TRUE(second.load());
    ASSERT_TRUE(first.load());
    first.set("Font", QStringLiteral("Hiragino"));
    first.set("Style", 2);
    ASSERT_TRUE(first.save());

    // Only Frame counts as this object's own change, since removing an absent key alters nothing.
    // The merged file therefore takes Frame from here, and Font and Style from the first object.
    second.set("Frame", QStringLiteral("40 50 720 520"));
    second.remove("Missing");
    ASSERT_TRUE(second.save());
    EXPECT_EQ(second.string("Font"), "Hiragino");  // the working copy follows the file
    AppDefaults read(QStringLiteral("jp.orvantide.Probe"));
    ASSERT_TRUE(read.load());
    EXPECT_EQ(read.string("Frame"), "40 50 720 520");
    EXPECT_EQ(read.string("Font"), "Hiragino");
    EXPECT_EQ(read.integer("Style"), 2);

    // A key the other run removed stays removed unless this one changed it.
    ASSERT_TRUE(first.load());
    first.remove("Style");
    ASSERT_TRUE(first.save());
    // The second object has not loaded since Style was removed. Its save must not bring the key
    // back, as Frame is all it changed.
    second.set("Frame", QStringLiteral("1 1 800 600"));
    ASSERT_TRUE(second.save());
    ASSERT_TRUE(read.load());
    EXPECT_EQ(read.value("Style"), nullptr);
    EXPECT_EQ(read.string("Frame"), "1 1 800 600");
}
