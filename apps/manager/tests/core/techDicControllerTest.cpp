/*
 * Checks how techDicController validates names for new dictionaries, deletes dictionaries and
 * keeps its lists of ticked rows. The name and deletion tests work on real files in the user
 * dictionary folder of a temporary home. Deletion also goes through the process-wide relation
 * between local and server names, which is emptied around each test. The notification log shows
 * what the rest of the program would be told, and in which order.
 */
#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/ServerUDNameRelation.h"
#include "apps/manager/core/techDicController.h"

#include "apps/manager/tests/ManagerTestSupport.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"

#include <QDir>
#include <QFileInfo>

using namespace manager;
using mgtest::writeAll;

namespace {

// Each test has a home of its own: the tests of this program run side by side in separate
// processes, and one's tear-down must not remove the files another is checking names against.
class TechDicControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // HOME must be changed before the registries are loaded and the folder is asked for, or
        // the paths could point into the real home.
        home_ = std::make_unique<testsupport::ScopedEnv>("HOME", temp_.path().string());
        mgtest::loadRegistries();
        gServerUDNameRelation().clear();
        users = zelkoPathUserDicFolderURL();
        QDir().mkpath(users);
    }
    void TearDown() override {
        gServerUDNameRelation().clear();
        for (const char* n : {"a.jud2", "aa.jud2", "Taken.jud2"}) QFile::remove(users + "/" + n);
    }
    testsupport::TempDir temp_{"manager-techdic"};
    // Declared after temp_, so HOME is restored before the temporary folder is removed.
    std::unique_ptr<testsupport::ScopedEnv> home_;
    QString users;
};

TEST_F(TechDicControllerTest, NewNameChecksStopAtTheFirstFailure) {
    writeAll(users + "/Taken.jud2", "");
    // Fifteen of these pass and sixteen fail, and so do 31 plain letters. That fits a limit of 30
    // where such a character weighs two: 30 passes, 32 and 31 do not.
    const QString fifteen(15, QChar(0x5FC3)), sixteen(16, QChar(0x5FC3));
    struct Case {
        // 2 and 3 choose the wording, UD or UTM, but the blank and reserved names share one
        // message between both. The beep follows the kind of failure, and for a blank name the tag
        // as well.
        int tag;
        bool english;
        // The language decides the file name that is looked for: "Taken" collides as Taken.jud2
        // but passes in the other direction, where it would be Taken.eud2.
        QString name;
        std::optional<QString> header;  // nothing: the name passes
        QString message;
        bool beep;
    } cases[] = {
        {2, true, "  \n", QString("NoUDNameHeader"), "NoUDNameMessage", false},
        {3, true, "", QString("NoUTMNameHeader"), "NoUDNameMessage", true},
        {2, true, "a.b", QString("invalidNameHeader"), "invalidNameUDMessage", true},
        {3, false, "a:b", QString("invalidNameHeader"), "invalidNameUTMAMessage", true},
        {2, false, "x/y", QString("invalidNameHeader"), "invalidNameUDMessage", true},
        {2, false, "COMMON", QString("invalidNameHeader2"), "invalidNameUDMessage2", false},
        {3, true, "common", QString("invalidNameHeader2"), "invalidNameUDMessage2", false},
        {2, true, sixteen, QString("tooLongNameHeader"), "tooLongNameUDMessage", true},
        {3, true, QString(31, 'a'), QString("tooLongNameHeader"), "tooLongNameUTMAMessage", true},
        {2, false, "Taken", "\"Taken.jud2\"" + mgtest::resources().text("existsDicHeader"), "existsUDMessage", true},
        {2, false, fifteen, std::nullopt, "", false},
        {2, true, " Taken ", std::nullopt, "", false},  // Taken.eud2 does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        techDicController model(mgtest::resources());
        // Direction and kind have to be set before the check, because messages and the file
        // extension depend on them.
        model.setIsEJ(c.english);
        model.newUD(c.tag);
        QString name = c.name;
        const std::optional<NameAlert> alert = model.checkNewName(name);
        // Stops the test on a mismatch, so the header is not read from an empty optional below.
        ASSERT_EQ(alert.has_value(), c.header.has_value());
        if (alert) {
            EXPECT_EQ(alert->header, *c.header);
            EXPECT_EQ(alert->message, c.message);
            EXPECT_EQ(alert->beep, c.beep);
        }
        // The check trims the caller's string in place, even when it then refuses the name.
        EXPECT_EQ(name, c.name.trimmed());
    }
    techDicController model(mgtest::resources());
    model.setIsEJ(false);
    model.newUD(3);
    QString name = "Notes";
    EXPECT_FALSE(model.checkNewName(name));
    // A name that passes is kept with its extension, ready for the end of the sheet.
    EXPECT_EQ(model.fDictName(), "Notes.jtm");
    mgtest::NotificationLog log;
    // Ending with 0 posts nothing; the single entry below comes from the 1.
    model.sheetDidEnd(0);
    model.sheetDidEnd(1);
    EXPECT_EQ(log.posted, (std::vector<std::pair<QString, QString>>{{kNewDicNotification, "Notes.jtm"}}));
}

TEST_F(TechDicControllerTest, DeletingRemovesOnlyTheEntryOfThatFile) {
    writeAll(users + "/a.jud2", "");
    writeAll(users + "/aa.jud2", "");
    // A reference to the shared list itself, so the model's removals show up here.
    auto& relation = gServerUDNameRelation();
    // "a.jud2" is also the tail of "aa.jud2", so matching by ending would hit the wrong entry. The
    // capitals in the first entry show that case must not matter.
    relation = {makeRelationEntry("A.JUD2", "M_0000.jud2"), makeRelationEntry("aa.jud2", "M_0001.jud2")};
    techDicController model(mgtest::resources());
    model.setNotSelectedArray({"a.jud2", "aa.jud2"}, kUserDictionaries);
    mgtest::NotificationLog log;
    ASSERT_TRUE(model.removeUserDictionary(0));
    // The deletion carries the server's name, not the local one, and comes before the request to
    // write the list.
    EXPECT_EQ(log.posted, (std::vector<std::pair<QString, QString>>{{kDeleteUDNoti, "M_0000.jud2"}, {kWritePlistNoti, ""}}));
    ASSERT_EQ(relation.size(), 1u);
    EXPECT_EQ(relationEntry(relation[0])->local, "aa.jud2");
    EXPECT_FALSE(QFileInfo::exists(users + "/a.jud2"));
    EXPECT_TRUE(QFileInfo::exists(users + "/aa.jud2"));
    ASSERT_EQ(model.rows(kUserDictionaries).size(), 1);

    // A file already gone still loses its row and its entry.
    QFile::remove(users + "/aa.jud2");
    // The remaining dictionary has moved up to row 0.
    ASSERT_TRUE(model.removeUserDictionary(0));
    EXPECT_TRUE(relation.empty());
    EXPECT_TRUE(model.rows(kUserDictionaries).isEmpty());
    // With no rows left, the index is out of range and the call reports false.
    EXPECT_FALSE(model.removeUserDictionary(0));
}

TEST_F(TechDicControllerTest, RowsTicksAndCreatedDictionaries) {
    techDicController model(mgtest::resources());
    model.setNotSelectedArray({"b.etm2", "a.etm2"}, kUserMemories);
    // An unknown list number must be ignored without disturbing the real lists.
    model.setNotSelectedArray({"ignored"}, 7);
    // Row 0 is "b.etm2", so rows stay in the order given and are not sorted on entry.
    model.setChecked(kUserMemories, 0, true);
    EXPECT_EQ(model.getCheckedArray(kUserMemories), QStringList{"b.etm2"});
    // A created dictionary comes out ticked without a call to setChecked. The result is false both
    // for a name that differs from a row only in case and for a new one.
    EXPECT_FALSE(model.setCreatedDictionary("A.ETM2", kUserMemories));
    EXPECT_FALSE(model.setCreatedDictionary("0.etm2", kUserMemories));
    EXPECT_EQ(model.getCheckedArray(kUserMemories), (QStringList{"0.etm2", "A.ETM2", "b.etm2"}));
    EXPECT_TRUE(model.getCheckedArray(5).isEmpty());

    EXPECT_EQ(techDicController::windowTitleKey(true, 1), "EJ-TDEdit");
    EXPECT_EQ(techDicController::windowTitleKey(false, 2), "JE-UDEdit");
    EXPECT_EQ(techDicController::windowTitleKey(false, 3), "JE-TMEdit");
    // This name is looked up for a readable title, while the plain one below merely loses its
    // extension.
    EXPECT_EQ(model.displayName(".pmda.ZRet"), "Pelmark Medical Abbreviations");
    EXPECT_EQ(model.displayName("Clinical Medicine.ZRet"), "Clinical Medicine");
}

}  // namespace
