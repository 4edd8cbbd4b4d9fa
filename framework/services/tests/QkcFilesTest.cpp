/*
 * Checks the file helpers mostly against real files in temporary folders, which vanish with each
 * test. A QkcFileSpec is a parent folder plus a name, and the tests turn paths into specs and
 * back, into UTF-8 buffers and into colon-separated paths. Many helpers answer with a status code,
 * so the checks compare the code and then look at the disk or at the output argument. The last
 * test tags files with type and creator codes and then searches a folder by type.
 */
#include "framework/services/QkcFiles.h"

#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

// Creates an empty file, or empties an existing one. ASSERT_TRUE leaves only this helper, so on
// failure the calling test is marked failed but goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(QkcFiles, CreateFolderMakesEveryMissingLevel) {
    QTemporaryDir tmp;
    const QString deep = tmp.path() + "/a/b/c";
    EXPECT_EQ(qkcCreateFolder(deep), kQkcNoErr);
    EXPECT_TRUE(QDir(deep).exists());
    EXPECT_EQ(qkcCreateFolder(deep), kQkcNoErr);  // existing: at once
    EXPECT_EQ(qkcCreateFolder(""), kQkcParamErr);
    // A single level of 255 characters is refused and the 254 of the next check is accepted, so
    // the limit lies between the two.
    EXPECT_EQ(qkcCreateFolder(tmp.path() + "/x/" + QString(255, 'n') + "/y"), kQkcNameTooLong);
    EXPECT_EQ(qkcCreateFolder(tmp.path() + "/x/" + QString(254, 'n')), kQkcNoErr);

    touch(tmp.path() + "/file");
    // A plain file stands where a folder is needed. Only failure is required, not a particular
    // code.
    EXPECT_NE(qkcCreateFolder(tmp.path() + "/file/sub"), kQkcNoErr);
}

TEST(QkcFiles, SpecificationsAndReferences) {
    QTemporaryDir tmp;
    touch(tmp.path() + "/f.txt");

    QkcFileSpec spec{"/somewhere", "name"};
    EXPECT_FALSE(qkcCFStringToFSSpec(tmp.path() + "/missing", spec));
    // The spec went in with a name, so this proves that a failed conversion clears it and leaves
    // no stale name to be used.
    EXPECT_TRUE(spec.name.empty());
    // The "/./" is dropped on the way, so the spec converts back to the plain path.
    ASSERT_TRUE(qkcCFStringToFSSpec(tmp.path() + "/./f.txt", spec));
    EXPECT_EQ(spec.name, "f.txt");
    EXPECT_EQ(qkcFSSpecToCFString(spec), tmp.path() + "/f.txt");
    // An empty spec gives a null string. Qt tells that apart from an empty one, which isEmpty()
    // would not show.
    EXPECT_TRUE(qkcFSSpecToCFString(QkcFileSpec{}).isNull());

    char small[8];
    // A buffer that is too small is an error here and the path is not cut, unlike the text in
    // qkcGetBytesFromCFString().
    EXPECT_EQ(qkcFSSpecToUTF8Path(spec, small, sizeof small), kQkcParamErr);
    char big[1024];
    ASSERT_EQ(qkcFSSpecToUTF8Path(spec, big, sizeof big), kQkcNoErr);
    EXPECT_EQ(QString::fromUtf8(big), tmp.path() + "/f.txt");

    QkcFileRef ref;
    EXPECT_TRUE(qkcCFStringToFSRef(tmp.path(), ref));
    EXPECT_FALSE(qkcCFStringToFSRef(tmp.path() + "/missing", ref));
    EXPECT_FALSE(qkcCFStringToFSRef("", ref));
}

TEST(QkcFiles, Utf8Bytes) {
    char* block = CreateUTF8CStringFromCFString("abc");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::strlen(block), 3u);
    EXPECT_STREQ(block, "abc");
    // The block belongs to the caller and is released with free(), not delete.
    std::free(block);

    char buf[5];
    // "aé日" is 1 + 2 + 3 bytes: only whole characters fit in four.
    EXPECT_EQ(qkcGetBytesFromCFString(QString::fromUtf8("aé日"), buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "a\xC3\xA9");
    // The returned count leaves out the terminator: five bytes of buffer hold four of text.
    EXPECT_EQ(qkcGetBytesFromCFString("abcdef", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "abcd");
}

TEST(QkcFiles, MakeFolderInFolderTakesALegacyName) {
    QTemporaryDir tmp;
    QkcFileRef parent{tmp.path().toStdString()}, made;
    // The name goes in as MacJapanese bytes, yet the folder must appear on disk under its UTF-8
    // name.
    const std::string name = platform::macjapanese::fromUtf8("辞書").bytes;
    ASSERT_EQ(qkcMakeFolderInFolderX(parent, name, made), kQkcNoErr);
    EXPECT_TRUE(QDir(tmp.path() + QString::fromUtf8("/辞書")).exists());
    // An existing folder is an error here, while qkcCreateFolder() accepts one.
    EXPECT_EQ(qkcMakeFolderInFolderX(parent, name, made), kQkcDuplicateName);
    EXPECT_EQ(qkcMakeFolderInFolderX(parent, "a/b", made), kQkcParamErr);
    EXPECT_EQ(qkcMakeFolderInFolderX(parent, "", made), kQkcParamErr);
}

TEST(QkcFiles, ClassicFullPath) {
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + QString::fromUtf8("/日本"));
    touch(tmp.path() + QString::fromUtf8("/日本/f.txt"));
    // mid(1) drops the leading slash and the other slashes become colons, so /tmp/x gives
    // Root:tmp:x.
    const QString classicBase = "Root:" + tmp.path().mid(1).replace('/', ':');

    // A folder ends in a colon and a file does not. new.txt is never created: a missing last part
    // is accepted as long as its folder exists.
    struct Case {
        QString path;
        QString expected;
    } cases[] = {
        {tmp.path() + QString::fromUtf8("/日本"), classicBase + QString::fromUtf8(":日本:")},
        {tmp.path() + QString::fromUtf8("/日本/f.txt"), classicBase + QString::fromUtf8(":日本:f.txt")},
        {tmp.path() + QString::fromUtf8("/日本/new.txt"), classicBase + QString::fromUtf8(":日本:new.txt")},
        {"/", "Root:"},
    };
    for (const Case& c : cases) {
        QkcFileSpec spec{std::filesystem::path(c.path.toStdString()).parent_path(),
                         std::filesystem::path(c.path.toStdString()).filename().string()};
        if (c.path == "/") spec = {"/", ""};
        long length = -1;
        std::optional<std::string> bytes;
        ASSERT_EQ(qkcGetClassicFullPath(spec, length, bytes), kQkcNoErr) << c.path.toStdString();
        ASSERT_TRUE(bytes);
        // The length counts MacJapanese bytes, not characters: 日本 adds four.
        EXPECT_EQ(length, long(bytes->size()));
        EXPECT_EQ(QString::fromStdString(platform::macjapanese::toUtf8(*bytes)), c.expected);
    }

    long length = -1;
    // Both outputs start with values that a failure must not leave, so the checks below prove that
    // they are reset.
    std::optional<std::string> bytes = "x";
    QkcFileSpec orphan{(tmp.path() + "/none").toStdString(), "f"};
    EXPECT_EQ(qkcGetClassicFullPath(orphan, length, bytes), kQkcFileNotFound);
    EXPECT_FALSE(bytes);
    EXPECT_EQ(length, 0);
}

TEST(QkcFiles, TypeSearchWalksBatchesFromTheirEnds) {
    QTemporaryDir tmp;
    const OSType text = qkcFourCC("TEXT"), dict = qkcFourCC("DICT");
    // 35 items: the first batch is 00..29, the second 30..34.
    for (int i = 0; i < 35; ++i) {
        // Two digits with a leading zero make name order and number order agree: 3 becomes 03.
        const QString path = tmp.path() + QString("/%1").arg(i, 2, 10, QChar('0'));
        touch(path);
        if (i == 3 || i == 20 || i == 31 || i == 33) {
            ASSERT_EQ(qkcSetFileTypeCreator(path, dict, qkcFourCC("ORVT")), kQkcNoErr);
        } else if (i == 7) {
            ASSERT_EQ(qkcSetFileTypeCreator(path, text, 0), kQkcNoErr);
        }
    }
    OSType type = 0, creator = 0;
    ASSERT_EQ(qkcGetFileTypeCreator(tmp.path() + "/03", type, creator), kQkcNoErr);
    EXPECT_EQ(qkcFourCCString(type), "DICT");
    EXPECT_EQ(qkcFourCCString(creator), "ORVT");
    ASSERT_EQ(qkcGetFileTypeCreator(tmp.path() + "/07", type, creator), kQkcNoErr);
    EXPECT_EQ(creator, 0u);

    QkcFileSpec folder{tmp.path().toStdString(), ""}, found;
    std::vector<std::string> order;
    // Creator 0 matches whatever creator a file has: the files sought carry ORVT. The last
    // argument starts a new search when true and goes on after the previous hit when false.
    OSStatus status = qkcCreatorTypeFileSearchInFolder(folder, 0, dict, found, true);
    while (status == kQkcNoErr) {
        order.push_back(found.name);
        status = qkcCreatorTypeFileSearchInFolder(folder, 0, dict, found, false);
    }
    EXPECT_EQ(status, kQkcNoMoreItems);
    // The batches come in order, but each is walked backwards: 00..29 gives 20 and then 03, 30..34
    // gives 33 and then 31.
    EXPECT_EQ(order, (std::vector<std::string>{"20", "03", "33", "31"}));

    // A restart forgets where the last search was.
    ASSERT_EQ(qkcCreatorTypeFileSearchInFolder(folder, 0, text, found, true), kQkcNoErr);
    EXPECT_EQ(found.name, "07");
}
