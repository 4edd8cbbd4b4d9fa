// The start-up steps on folders of their own: the style clean-up, the first-run copies, the
// medical dictionary, the cache, the desktop link and the news badge.
#include "apps/launcher/core/ZMStartup.h"

#include "platform/PropertyList.h"
#include "platform/testing/support/FileBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>

namespace {

// A null versionName leaves the Version entry out altogether, which gives the cases below their
// files without one.
void writeStyle(const QString& file, const char* versionName) {
    platform::PlistValue plist;
    plist["Style"] = platform::PlistArray{};
    if (versionName) plist["Version"]["Name"] = versionName;
    platform::writePlistFile(file.toStdString(), plist);
}

// A move needs a version name in both files and the two names to differ: 2014 against 2009 moves
// the user's file, while a name missing on either side leaves it in place.
TEST(ZMStartupTest, UserStyleFileOfAnotherVersionIsMovedAsideNeverDeleted) {
    struct Case {
        const char* what;
        const char* installed;
        const char* user;
        bool moved;
    } cases[] = {
        {"same version", "2014", "2014", false},
        {"another version", "2014", "2009", true},
        {"user file without Version", "2014", nullptr, false},
        {"installed file without Version", nullptr, "2009", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString installed = dir.path() + "/installed.plist", user = dir.path() + "/OrvantideStyle2014.plist";
        writeStyle(installed, c.installed);
        writeStyle(user, c.user);
        // Read before the call, because a move takes the file away from this path. The bytes are
        // then compared with those at the returned path.
        const QByteArray before = testsupport::readAll(user);
        const QString aside = cleanUpUserStyleFile(installed, user);
        EXPECT_EQ(!aside.isEmpty(), c.moved) << c.what;
        EXPECT_EQ(QFileInfo::exists(user), !c.moved) << c.what;
        if (c.moved) {
            EXPECT_EQ(testsupport::readAll(aside), before) << c.what;
        }
    }
    // A second move finds a free name.
    QTemporaryDir dir;
    const QString installed = dir.path() + "/installed.plist", user = dir.path() + "/OrvantideStyle2014.plist";
    writeStyle(installed, "2014");
    for (int i = 0; i < 2; ++i) {
        // The first pass moved the user's file away, so it has to be written again. The second
        // move then meets the name the first one took and must not overwrite that file.
        writeStyle(user, "2009");
        EXPECT_FALSE(cleanUpUserStyleFile(installed, user).isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"OrvantideStyle2014.plist.moved*"}, QDir::Files).size(), 2);
    // A missing user file: nothing happens.
    EXPECT_TRUE(cleanUpUserStyleFile(installed, dir.path() + "/none.plist").isEmpty());
}

TEST(ZMStartupTest, CopiesOnlyWhatTheTargetLacks) {
    QTemporaryDir from, to;
    testsupport::writeAll((from.path() + "/a.eud2"), "new a");
    testsupport::writeAll((from.path() + "/b.eud2"), "new b");
    testsupport::writeAll((to.path() + "/a.eud2"), "user's a");
    // The result counts the copies made: a.eud2 is already in the target and is skipped, b.eud2 is
    // copied, so 1.
    EXPECT_EQ(copyMissingEntries(from.path(), to.path()), 1);
    EXPECT_EQ(testsupport::readAll((to.path() + "/a.eud2")), "user's a");
    EXPECT_EQ(testsupport::readAll((to.path() + "/b.eud2")), "new b");
    // Both names exist now, so a repeated run copies nothing. A missing source folder gives 0 as
    // well.
    EXPECT_EQ(copyMissingEntries(from.path(), to.path()), 0);
    EXPECT_EQ(copyMissingEntries(from.path() + "/missing", to.path()), 0);
}

TEST(ZMStartupTest, MedicalDictionaryDetection) {
    QTemporaryDir dir;
    const QString p5 = dir.path() + "/Pelmark5.app", p6 = dir.path() + "/Pelmark6.app",
                  qked = dir.path() + "/Pelmark6.qked", other = dir.path() + "/Other.app";
    // Supplies the paths by key, with an empty string for an unknown key. The Lion folder is never
    // created, so a path that is merely configured must not count as found.
    const auto strings = [&](const QString& key) -> QString {
        if (key == "Pelmark5Path") return p5;
        if (key == "Pelmark6Path") return p6;
        if (key == "Pelmark6LionPath") return dir.path() + "/Lion.app";
        if (key == "QkedPelmark6Path") return qked;
        return {};
    };
    // Nothing exists yet, so the item is 0. The folders are then added without removing the
    // earlier ones, so each step also shows which wins: qked over edition 6, and edition 6 over
    // edition 5.
    EXPECT_EQ(detectPelmark({}, strings).item, 0);
    QDir().mkpath(p5);
    EXPECT_EQ(detectPelmark({}, strings).item, 1);
    QDir().mkpath(p6);
    EXPECT_EQ(detectPelmark({}, strings).item, 2);
    EXPECT_EQ(detectPelmark({}, strings).path, p6);
    QDir().mkpath(qked);
    EXPECT_EQ(detectPelmark({}, strings).item, 3);
    // A stored path wins when it exists: edition 5 by its file name, anything else edition 6.
    QDir().mkpath(other);
    EXPECT_EQ(detectPelmark(other, strings).item, 2);
    EXPECT_EQ(detectPelmark(other, strings).path, other);
    // The stored edition 5 path wins although the edition 6 and qked folders, which come first in
    // the usual order, exist too.
    EXPECT_EQ(detectPelmark(p5, strings).item, 1);
    EXPECT_EQ(detectPelmark(dir.path() + "/gone.app", strings).item, 3);  // falls back to the order
}

TEST(ZMStartupTest, ClearFolderEmptiesItAndKeepsWhatLinksPointTo) {
    QTemporaryDir cache, outside;
    QDir().mkpath(cache.path() + "/sub/deeper");
    testsupport::writeAll((cache.path() + "/sub/deeper/f.txt"), "x");
    testsupport::writeAll((cache.path() + "/.hidden"), "x");
    testsupport::writeAll((outside.path() + "/keep.txt"), "x");
    // The link leads to a folder outside the cache. Clearing has to remove the link itself; going
    // through it would delete keep.txt.
    QFile::link(outside.path(), cache.path() + "/link");
    clearFolder(cache.path());
    EXPECT_TRUE(QDir(cache.path()).exists());
    // Hidden and System matter here: without them the listing would leave out .hidden or a broken
    // link, and a folder that still held one would look empty.
    EXPECT_TRUE(QDir(cache.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep.txt"));
    clearFolder(cache.path() + "/missing");  // nothing to do
}

// The link is named after the target without .app. Both targets give Ruvarodevuzi, so the second
// call finds the name taken, returns false and leaves the first link as it was.
TEST(ZMStartupTest, DesktopLinkIsMadeOnceAndNeverReplacesAnEntry) {
    QTemporaryDir desktop;
    EXPECT_TRUE(makeDesktopLink(desktop.path(), "/Applications/Hesperon.localized/Ruvarodevuzi.app"));
    EXPECT_EQ(QFileInfo(desktop.path() + "/Ruvarodevuzi").symLinkTarget(),
              "/Applications/Hesperon.localized/Ruvarodevuzi.app");
    EXPECT_FALSE(makeDesktopLink(desktop.path(), "/elsewhere/Ruvarodevuzi.app"));
    EXPECT_EQ(QFileInfo(desktop.path() + "/Ruvarodevuzi").symLinkTarget(),
              "/Applications/Hesperon.localized/Ruvarodevuzi.app");
    EXPECT_FALSE(makeDesktopLink(desktop.path() + "/missing", "/x/Y.app"));
}

// The steps lie at 10 and 20, not at each added digit: 19 has size 9 at (13, 18), while 20 already
// has size 8 at (14, 19), the same as 123. Zero and negative counts give no badge and an empty
// text.
TEST(ZMStartupTest, NewsBadgeByTheCountsWidth) {
    struct Case {
        int count;
        bool on;
        const char* text;
        int size, x, y;
    } cases[] = {{0, false, "", 0, 0, 0},      {-1, false, "", 0, 0, 0},    {1, true, "1", 12, 15, 17},
                 {9, true, "9", 12, 15, 17},   {10, true, "10", 9, 13, 18}, {19, true, "19", 9, 13, 18},
                 {20, true, "20", 8, 14, 19},  {123, true, "123", 8, 14, 19}};
    for (const Case& c : cases) {
        const NewsBadge b = newsBadge(c.count);
        EXPECT_EQ(b.on, c.on) << c.count;
        EXPECT_EQ(b.text, QString(c.text)) << c.count;
        EXPECT_EQ(b.fontSize, c.size) << c.count;
        EXPECT_EQ(QPoint(b.x, b.y), QPoint(c.x, c.y)) << c.count;
    }
}

}  // namespace
