/*
 * Tests how DictController scans a folder into a list, orders it, keeps a selection in it and
 * makes new dictionaries, using files in a temporary folder. initializeDictController() sets kind,
 * folder and direction and does the first scan; files added later need another scan before they
 * appear. updateDictionary() then marks the chosen names, and the calls to add, remove, exchange
 * and create work on that selection. Creating a Japanese-to-English user dictionary also adds to
 * the global relation of local and service names, which is why the fixture clears it.
 */
#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/ServerUDNameRelation.h"

#include "apps/manager/tests/ManagerTestSupport.h"

#include "framework/services/QkcFiles.h"
#include "platform/PropertyList.h"
#include "platform/messaging/AppleEvent.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace manager;
using mgtest::readAll;
using mgtest::writeAll;

namespace {

// A compiled-dictionary head whose byte 14 is `version`.
QByteArray compiledHead(char version) {
    // "Orvantide " takes ten bytes and "E2J " four, so the digit stands at offset 14. The zero
    // bytes make the file longer than the bare head.
    QByteArray head("Orvantide E2J 5.0 CompiledDictFormat");
    head[14] = version;
    return head + QByteArray(100, '\0');
}

// Gives each test an empty folder of its own. The relation of names is global to the process, so
// it is emptied on both sides of a test and no entry passes from one to the next.
class DictControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgtest::loadRegistries();
        gServerUDNameRelation().clear();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/list";
        QDir().mkpath(folder);
        pelmarkData = dir.path() + "/Pelmark.data";
    }
    void TearDown() override { gServerUDNameRelation().clear(); }
    QString file(const QString& name) const { return folder + "/" + name; }
    // The resources name the data file's path in both cases; what differs is whether a file is
    // there. Passing false does not remove one made earlier, so a test that switches back has to
    // delete it.
    ManagerResources withPelmark(bool present) {
        if (present) writeAll(pelmarkData, "x");
        return mgtest::resources({{"TechQkedPelmark6", pelmarkData}, {"TechEPelmark6", ""}, {"TechJPelmark6", ""}});
    }

    // Under the build tree: the type codes live in extended attributes, which the file system
    // of the temporary folder may lack.
    QTemporaryDir dir{QStringLiteral(ORVANTIDE_BINARY_DIR "/manager-dict-XXXXXX")};
    QString folder, pelmarkData;
};

// Gives the names in the list's own order, so that comparisons check the sorting as well.
QStringList names(const DictController& c) {
    QStringList n;
    for (const DictRow& r : c.allDictionaries()) n << r.name;
    return n;
}

// An English-to-Japanese ".ZRet" file is taken when byte 14 is '4' or '5'; '6' and a file too
// short to have that byte are passed over. Of "pmd.ZRet" and ".pmd.ZRet" the first one listed is
// judged and the other is not tried: if ".pmd.ZRet" has '6', neither appears.
TEST_F(DictControllerTest, TechnicalScanTakesTheFilesOfItsTable) {
    struct Case {
        const char* what;
        bool english;
        QList<std::pair<QString, QByteArray>> files;
        QStringList typed;  // carry the type messaging::fourCC("ZRjt")
        bool pelmark;
        QStringList expected;
    } cases[] = {
        {"byte 14 decides", true,
         {{"Four.ZRet", compiledHead('4')}, {"Five.zret", compiledHead('5')}, {"Six.ZRet", compiledHead('6')},
          {"Short.ZRet", "Orvantide"}, {"Other.dic", compiledHead('5')}, {"Tab.jtd", ""}},
         {}, false, {"Five.zret", "Four.ZRet", "Tab.jtd"}},
        {"the first Pelmark name listed wins even when it fails", true,
         {{".pmd.ZRet", compiledHead('6')}, {"pmd.ZRet", compiledHead('5')}}, {}, true, {}},
        {"the first Pelmark name listed is taken", true,
         {{".pmd.ZRet", compiledHead('5')}, {"pmd.ZRet", compiledHead('5')}, {"pmda.ZRet", compiledHead('4')}},
         {}, true, {".pmd.ZRet", "pmda.ZRet"}},
        {"no Pelmark data, no Pelmark dictionaries", true,
         {{"pmd.ZRet", compiledHead('5')}, {".pmd", ""}, {"Plain.ZRet", compiledHead('5')}}, {}, false, {"Plain.ZRet"}},
        {"type ZRjt whatever the name; pmd only with the dot", false,
         {{"Cardiology.bin", ""}, {"pmd", ""}, {".pmda", ""}, {"Untyped.bin", ""}},
         {"Cardiology.bin"}, true, {".pmda", "Cardiology.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and the Pelmark data are both made anew, since a leftover of either would
        // change what the next case finds.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile::remove(pelmarkData);
        for (const auto& [name, bytes] : c.files) writeAll(file(name), bytes);
        for (const QString& name : c.typed)
            ASSERT_EQ(qkcSetFileTypeCreator(file(name), messaging::fourCC("ZRjt"), messaging::fourCC("    ")), 0) << "extended attributes";
        DictController list(withPelmark(c.pelmark));
        list.initializeDictController(kTechnicalDictionaries, folder, c.english);
        // English lists also take the registered dictionaries of the sample installation.
        QStringList found = names(list);
        found.removeIf([](const QString& n) { return n.endsWith(".sdej", Qt::CaseInsensitive); });
        EXPECT_EQ(found, c.expected);
    }
}

// This file is found by its exact name without extension and shown under another one. Lookups go
// by the name shown and ignore letter case.
TEST_F(DictControllerTest, JapaneseNameOfPelmarkAddsTheAbbreviationsRow) {
    writeAll(file("Pelmark Medical Japanese"), "");
    DictController list(withPelmark(false));
    list.initializeDictController(kTechnicalDictionaries, folder, false);
    EXPECT_EQ(names(list), QStringList{"Pelmark Japanese Abbreviations"});
    EXPECT_TRUE(list.isExitsDic("pelmark japanese abbreviations"));
}

// Registered ".sdej" files form a sorted block at the top. A registered ".ZRet" file is sorted in
// with those of the folder, and a registered path without a file is left out. Japanese-to-English
// lists don't take the registered ones.
TEST_F(DictControllerTest, RegisteredDictionariesComeFirstThenNamesWithoutExtension) {
    // The registered list lives in the installation: a root of the test's own.
    QTemporaryDir root;
    const QString info = root.path() + "/Library/Application Support/Orvantide/QKDictionary";
    QDir().mkpath(info);
    writeAll(dir.path() + "/Zeta.SDEJ", "");
    writeAll(dir.path() + "/Cardio.sdej", "");
    writeAll(dir.path() + "/Extra.ZRet", "");
    platform::PlistValue plist;
    plist["TRPath"] = platform::PlistArray{(dir.path() + "/Zeta.SDEJ").toStdString(), (dir.path() + "/Cardio.sdej").toStdString(),
                                           (dir.path() + "/Extra.ZRet").toStdString(), (dir.path() + "/Gone.sdej").toStdString()};
    platform::writePlistFile((info + "/TRInfo.plist").toStdString(), plist);
    // Has to be set before the first scan, which looks up the registered list under this root.
    ScopedEnv env("ORVANTIDE_ROOT", root.path().toStdString());

    for (const char* n : {"b.ZRet", "B.ZRet", "a-b.ZRet", "a.ZRet"}) writeAll(file(n), compiledHead('5'));
    DictController english(withPelmark(false));
    english.initializeDictController(kTechnicalDictionaries, folder, true);
    // Without extension: "B" < "a" < "a-b" < "b" (plain comparison, capitals first).
    EXPECT_EQ(names(english), (QStringList{"Cardio.sdej", "Zeta.SDEJ", "B.ZRet", "Extra.ZRet", "a.ZRet", "a-b.ZRet", "b.ZRet"}));

    DictController japanese(withPelmark(false));
    japanese.initializeDictController(kTechnicalDictionaries, folder, false);
    EXPECT_EQ(names(japanese), (QStringList{"B.ZRet", "a.ZRet", "a-b.ZRet", "b.ZRet"}));
}

// Neither level of the path exists yet, and the first call makes the folder so that group and
// others cannot write to it. The extension selects kind and direction, in either letter case:
// ".eud2" for one direction, ".jud2" for the other.
TEST_F(DictControllerTest, UserListsTakeTheirExtensionAndMakeTheirFolder) {
    const QString users = dir.path() + "/made/UserDictionary";
    DictController ej(mgtest::resources()), je(mgtest::resources());
    ej.initializeDictController(kUserDictionaries, users, true);
    ASSERT_TRUE(QFileInfo(users).isDir());
    EXPECT_EQ(QFileInfo(users).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    for (const char* n : {"one.eud2", "two.EUD2", "three.jud2", "four.etm2"}) writeAll(users + "/" + n, "");
    // The files were written after the first scan, so the list has to be read again.
    ej.initializeDictionary();
    je.initializeDictController(kUserDictionaries, users, false);
    EXPECT_EQ(names(ej), (QStringList{"one.eud2", "two.EUD2"}));
    EXPECT_EQ(names(je), QStringList{"three.jud2"});
    DictController missing(mgtest::resources());
    missing.initializeDictController(kTechnicalDictionaries, dir.path() + "/none", false);
    EXPECT_TRUE(missing.allDictionaries().isEmpty());
}

// Order numbers are places in the list given, counted from 0, so "a.ZRet" in third place gets 2
// although the name before it is dropped. The selection sorts by these numbers, and a gap does no
// harm.
TEST_F(DictControllerTest, SelectionKeepsTheGivenOrderAndDropsMissingNames) {
    for (const char* n : {"a.ZRet", "b.ZRet", "c.ZRet"}) writeAll(file(n), compiledHead('5'));
    DictController list(withPelmark(false));
    list.initializeDictController(kTechnicalDictionaries, folder, false);
    list.updateDictionary({"c.ZRet", "gone.ZRet", "a.ZRet"});
    EXPECT_EQ(list.selectedDictionary(), (QStringList{"c.ZRet", "a.ZRet"}));
    EXPECT_EQ(list.allDictionaries()[0].order, 2);  // a: the gap of the dropped name stays
    EXPECT_EQ(list.notSelectedDictionary(), QStringList{"b.ZRet"});
    // The arguments are positions in the selection, not order numbers: with numbers 0 and 2 in
    // use, 0 and 1 still name the two entries.
    list.exchangeDictionary(0, 1);
    EXPECT_EQ(list.selectedDictionary(), (QStringList{"a.ZRet", "c.ZRet"}));
    list.loadDictionary({"b.ZRet"});
    list.unloadDictionary("A.ZRET");
    EXPECT_EQ(list.selectedDictionary(), (QStringList{"c.ZRet", "b.ZRet"}));
    writeAll(file("d.ZRet"), compiledHead('4'));
    // A new scan adds "d.ZRet" as a row that is not selected and carries the present selection
    // over in its order.
    list.updateAllDictionary();
    EXPECT_EQ(list.selectedDictionary(), (QStringList{"c.ZRet", "b.ZRet"}));
    EXPECT_EQ(list.allDictionaries().size(), 4);
    list.clearInformation();
    EXPECT_TRUE(list.selectedDictionary().isEmpty());
}

// checkMaxOver() asks whether the names given would still fit. For technical dictionaries 7 + 1 =
// 8 does and 8 + 1 = 9 does not. An empty list or a null pointer adds nothing, so even a full
// selection is not over the limit.
TEST_F(DictControllerTest, LimitsOfEachKind) {
    QStringList nine;
    for (int i = 0; i < 9; ++i) {
        nine << QString("t%1.ZRet").arg(i);
        writeAll(file(nine.last()), compiledHead('5'));
    }
    DictController tech(withPelmark(false));
    tech.initializeDictController(kTechnicalDictionaries, folder, true);
    const QStringList one{"x"}, none;
    tech.updateDictionary(nine.mid(0, 7));
    EXPECT_FALSE(tech.checkMaxOver(&one));
    tech.updateDictionary(nine.mid(0, 8));
    EXPECT_TRUE(tech.checkMaxOver(&one));
    EXPECT_FALSE(tech.checkMaxOver(&none));
    EXPECT_FALSE(tech.checkMaxOver(nullptr));

    const QString users = dir.path() + "/users";
    QDir().mkpath(users);
    QStringList five;
    for (int i = 0; i < 5; ++i) {
        five << QString("u%1.eud2").arg(i);
        writeAll(users + "/" + five.last(), "");
    }
    DictController user(mgtest::resources());
    user.initializeDictController(kUserDictionaries, users, true);
    user.updateDictionary(five);
    EXPECT_TRUE(user.checkMaxOver(&one));
    EXPECT_FALSE(user.checkMaxOver(&none));
}

// A new dictionary is a copy of the bundled template. Its service name takes the number of entries
// in the relation as a start and counts up past numbers in use; the notification carries the
// service name, not the local one.
TEST_F(DictControllerTest, NewJapaneseUserDictionaryIsTheTemplateUnderTheNextServiceName) {
    mgtest::NotificationLog log;
    auto& relation = gServerUDNameRelation();
    relation = {makeRelationEntry("x.jud2", "M_0000.jud2"), makeRelationEntry("y.jud2", "M_0001.jud2"),
                makeRelationEntry("z.jud2", "m_0003.JUD2-old")};
    DictController list(mgtest::resources());
    list.initializeDictController(kUserDictionaries, folder, false);
    bool loaded = false;
    ASSERT_TRUE(list.createDictionary("New.jud2", &loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(list.selectedDictionary(), QStringList{"New.jud2"});
    // Three entries: M_0003 first, taken (ignoring case) by a name that contains it.
    ASSERT_EQ(relation.size(), 4u);
    EXPECT_EQ(relationEntry(relation.back())->local, "New.jud2");
    EXPECT_EQ(relationEntry(relation.back())->service, "M_0004.jud2");
    EXPECT_EQ(log.posted, (std::vector<std::pair<QString, QString>>{{kCreateUDNoti, "M_0004.jud2"}}));
    const QString path = file("New.jud2");
    EXPECT_EQ(readAll(path), readAll(mgtest::stagedBundle().resourcePath("JEStationery", "jud2")));
    OSType type = 0, creator = 0;
    ASSERT_EQ(qkcGetFileTypeCreator(path, type, creator), 0);
    EXPECT_EQ(type, OSType(messaging::fourCC("ZRju")));
    EXPECT_EQ(creator, OSType(messaging::fourCC("    ")));

    // The copy is an SQLite file with the entry table's twenty columns and the time "0".
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto rows = [db](const char* sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        // A statement that cannot be prepared yields no rows, so a missing table shows up as a
        // failed comparison below.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    };
    QStringList columns{"pos", "src", "trn"};
    for (int i = 1; i <= 17; ++i) columns << QString("str%1").arg(i);
    EXPECT_EQ(rows("SELECT name FROM pragma_table_info('JEuser')"), columns);
    EXPECT_EQ(rows("SELECT * FROM JEtime"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT count(*) FROM JEuser"), QStringList{"0"});
    sqlite3_close(db);

    // With an empty relation the first name is M_0000.
    relation.clear();
    ASSERT_TRUE(list.createDictionary("Second.jud2", &loaded));
    EXPECT_EQ(relationEntry(relation.back())->service, "M_0000.jud2");
}

// Creation fails without touching the disk in two cases: the name is already taken, or the
// template cannot be found. In the second no empty file may be left behind.
TEST_F(DictControllerTest, CreationNeverReplacesAFileAndNeedsItsTemplate) {
    writeAll(file("Kept.eud2"), "mine");
    DictController list(mgtest::resources());
    list.initializeDictController(kUserDictionaries, folder, true);
    bool loaded = true;
    EXPECT_FALSE(list.createDictionary("Kept.eud2", &loaded));
    EXPECT_EQ(readAll(file("Kept.eud2")), "mine");

    ManagerResources noTemplates = mgtest::resources();
    noTemplates.resource = [](const QString&, const QString&) { return QString(); };
    DictController bare(noTemplates);
    bare.initializeDictController(kUserDictionaries, folder, true);
    EXPECT_FALSE(bare.createDictionary("Fresh.eud2", &loaded));
    EXPECT_FALSE(QFileInfo::exists(file("Fresh.eud2")));
}

TEST_F(DictControllerTest, MissingCommonDictionaryIsMadeAndSelectedUnlessTheListIsFull) {
    DictController list(mgtest::resources());
    list.initializeDictController(kUserDictionaries, folder, true);
    writeAll(file("mine.eud2"), "");
    list.initializeDictionary();
    // "Common.eud2" has no file yet. Unlike other missing names it is not dropped but made from
    // the template, and it keeps the place it was given.
    list.updateDictionary({"mine.eud2", "Common.eud2"});
    EXPECT_EQ(readAll(file("Common.eud2")), readAll(mgtest::stagedBundle().resourcePath("EJStationery", "eud2")));
    EXPECT_EQ(list.selectedDictionary(), (QStringList{"mine.eud2", "Common.eud2"}));

    const QString memories = dir.path() + "/memories";
    DictController full(mgtest::resources());
    full.initializeDictController(kUserMemories, memories, true);
    QStringList five;
    for (int i = 0; i < 5; ++i) {
        five << QString("m%1.etm2").arg(i);
        writeAll(memories + "/" + five.last(), "");
    }
    full.initializeDictionary();
    full.updateDictionary(five);
    // Starts as true, so that the false checked below must have been set by the call.
    bool loaded = true;
    // Making and selecting are separate outcomes: with five memories selected the file is still
    // made and listed as the sixth row, but it is not loaded and the selection stays as it was.
    ASSERT_TRUE(full.createDictionary("Common.etm2", &loaded));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(full.selectedDictionary(), five);
    EXPECT_EQ(full.allDictionaries().size(), 6);
}

// The learning memory appears in the list under a title, which stands for a fixed path of its own.
// Another name is simply joined to the folder, whether or not the file exists, and an empty name
// gives an empty path instead of the folder.
TEST_F(DictControllerTest, LearningMemoryTitlesNameTheMemoryFiles) {
    DictController list(mgtest::resources());
    list.initializeDictController(kUserMemories, folder, true);
    EXPECT_EQ(list.getDicPath(zelkoPathMemoryEtoJTitle()), zelkoPathMemoryEtoJURL());
    EXPECT_EQ(list.getDicPath("Other.etm2"), folder + "/Other.etm2");
    EXPECT_EQ(list.getDicPath(""), "");
}

}  // namespace
