/*
 * Checks the folders FileAccess hands out: where they lie under the home folder, that asking for
 * them creates them, and what comes back when creation fails. Each test works in a temporary
 * folder, and the failure cases put a plain file where a folder is needed, so that creation cannot
 * succeed.
 */
#include "framework/services/FileAccess.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(FileAccess, UserFoldersAreMadeLevelByLevel) {
    // Must come before the table, whose initialisers already call FileAccess and create the
    // folders.
    TemporaryHome home;
    struct Case {
        QString folder;
        QString expected;
    } cases[] = {
        {FileAccess::filePathCacheQKED(), home.path() + "/Library/Preferences/Orvantide/Cache/QKED"},
        {FileAccess::filePathCacheLAW(), home.path() + "/Library/Preferences/Orvantide/Cache/LAW"},
        {FileAccess::filePathDocument(), home.path() + "/Documents/Orvantide"},
        {FileAccess::filePathDocumentLAW(), home.path() + "/Documents/Orvantide/LAW"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.folder, c.expected);
        EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.folder.toStdString();
    }
    EXPECT_TRUE(FileAccess::filePathAppLibrary().startsWith(home.path() + "/Library/jp.orvantide."));
    EXPECT_TRUE(QFileInfo(FileAccess::filePathAppLibraryCaches()).isDir());

    // The temporary folder of prepared books is private to this user.
    const QString temporary = FileAccess::filePathTemporaryQKED();
    EXPECT_TRUE(temporary.endsWith("/jp.orvantide.QKED"));
    EXPECT_TRUE(QFileInfo(temporary).isDir());
    // The check is on the parent of the QKED folder: neither group nor others may read it.
    EXPECT_EQ(QFileInfo(QFileInfo(temporary).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST(FileAccess, FoldersThatCannotBeMade) {
    TemporaryHome home;
    // A file named "Library" stops any folder from being made below it, so the cache path falls
    // back to "/tmp".
    QFile blocker(home.path() + "/Library");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(FileAccess::filePathCacheQKED(), "/tmp");
    QFile documents(home.path() + "/Documents");
    ASSERT_TRUE(documents.open(QIODevice::WriteOnly));
    // Documents fall back to the home folder itself, and the LAW subfolder gives the same answer.
    EXPECT_EQ(FileAccess::filePathDocument(), home.path());
    EXPECT_EQ(FileAccess::filePathDocumentLAW(), home.path());
}

TEST(FileAccess, PackageFolders) {
    QTemporaryDir tmp;
    EXPECT_EQ(FileAccess::createPackageFolder(tmp.path(), "Tool"), tmp.path() + "/Tool.app/Contents/Resources");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/Tool.app/Contents/MacOS").isDir());
    // A second call on an existing package must succeed with the same path.
    EXPECT_EQ(FileAccess::createPackageFolder(tmp.path(), "Tool"), tmp.path() + "/Tool.app/Contents/Resources");

    QDir().mkpath(tmp.path() + "/Broken.app");
    QFile contents(tmp.path() + "/Broken.app/Contents");
    ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
    // With "Contents" taken by a file, the result is the deepest folder that exists, the package
    // itself.
    EXPECT_EQ(FileAccess::createPackageFolder(tmp.path(), "Broken"), tmp.path() + "/Broken.app");
    EXPECT_EQ(FileAccess::createPackageFolder(tmp.path() + "/none", "X"), "/tmp");
}
