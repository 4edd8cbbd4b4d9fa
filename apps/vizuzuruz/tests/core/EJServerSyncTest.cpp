// Keeping a Japanese-to-English dictionary in step with the stand-in translation service on
// 127.0.0.1: the offers at opening, download, upload, entry changes, and a dictionary that the
// "Server" relation does not name.
#include "apps/vizuzuruz/core/UDEJServerSync.h"

#include "apps/vizuzuruz/tests/TJTestSupport.h"
#include "translate/tests/TestSupport.h"

#include "platform/PropertyList.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace vizuzuruz {
namespace {

using testing::strings;
using translate::testing::kAccount;
using translate::testing::StandInService;

QByteArray twoEntries() {
    auto entry = [](const char* src, const char* trn) {
        return QByteArray("<Entry><Language Name=\"Japanese\"><POS Name=\"Noun\"><Inflections><Base-Form>") + src +
               "</Base-Form></Inflections><Features/></POS></Language><Language Name=\"English\"><POS "
               "Name=\"noun\"><Inflections><Base-Form>" + trn +
               "</Base-Form></Inflections><Features/></POS></Language></Entry>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DictEntryExportData version=\"2.0JE\">" +
           entry("けつあつ", "blood pressure") + entry("みゃく", "pulse") + "</DictEntryExportData>\n";
}

class EJServerSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QCoreApplication>();
        translate::setServiceSettings(service.settings());
        styleFile = dir.filePath("OrvantideStyle2014.plist");
        writeRelation({{"Sample.jud2", "M_0003.jud2"}, {"Sample.jud2.bak", "M_0009.jud2"}});
        path = QString::fromStdString(testing::makeDictionary(dir, "sample.jud2"));
        sync = std::make_unique<UDEJServerSync>(controller, std::make_unique<translate::QKTDictionary>(kAccount),
                                                styleFile);
        sync->showAlert = [this](const SyncAlert& a) { alerts.push_back(a); };
        server = std::make_unique<translate::QKTDictionary>(kAccount);
    }

    void writeRelation(const std::vector<std::pair<std::string, std::string>>& entries) {
        platform::PlistArray relation;
        for (const auto& [local, service] : entries) relation.push_back(platform::PlistDict{{local, service}});
        platform::writePlistFile(styleFile.toStdString(), platform::PlistDict{{"Server", relation}});
    }
    // Answers the last alert with a return code and waits for the alert the transfer it
    // schedules ends with (every accepted transfer here ends with one).
    void answer(int code) {
        ASSERT_FALSE(alerts.empty());
        const auto before = alerts.size();
        alerts.back().done(code);
        ASSERT_TRUE(testsupport::spinUntil([&] { return alerts.size() > before; }, 30000));
    }
    int rows() { return controller.jeUserSql->count(); }
    std::string localTime() { return controller.jeUserSql->lastTime(); }

    StandInService service;
    QTemporaryDir dir;
    QString styleFile, path;
    UDETJController controller{strings()};
    std::unique_ptr<UDEJServerSync> sync;
    std::unique_ptr<translate::QKTDictionary> server;
    std::vector<SyncAlert> alerts;
};

TEST_F(EJServerSyncTest, ServerNamesComeFromTheRelationByTheWholeFileName) {
    EXPECT_EQ(sync->convertServerName("/u/Dictionaries/SAMPLE.jud2"), "M_0003.jud2");
    EXPECT_EQ(sync->convertServerName("/u/Dictionaries/Sample.jud2.bak"), "M_0009.jud2");
    // Contained in a key or containing one is no match.
    EXPECT_EQ(sync->convertServerName("/u/ample.jud2"), std::nullopt);
    EXPECT_EQ(sync->convertServerName("/u/MySample.jud2"), std::nullopt);
    QFile::remove(styleFile);
    EXPECT_EQ(sync->convertServerName("/u/Sample.jud2"), std::nullopt);
    // The installation's relation is the one the suite manager writes into the user's file.
    EXPECT_TRUE(UDEJServerSync::installationStyleFile().endsWith("/Library/Preferences/Orvantide/OrvantideStyle2014.plist"));
}

TEST_F(EJServerSyncTest, ANewerServiceCopyIsOfferedAndDownloaded) {
    const auto stamp = server->importUsrDic(twoEntries().toStdString(), "M_0003.jud2");
    ASSERT_FALSE(isServiceError(stamp));
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    EXPECT_EQ(localTime(), "0");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, strings()("Export from Server Header"));
    EXPECT_EQ(alerts[0].buttons, (QStringList{"OK", "Cancel"}));

    // Cancel: nothing; the next opening offers it again.
    alerts[0].done(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 0);

    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    ASSERT_EQ(alerts.size(), 2u);
    answer(1);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(localTime(), *stamp);
    EXPECT_TRUE(sync->serverTime().empty());
    // The upload is offered right away; cancelling it keeps the service's time.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, strings()("Import to Server Header"));
    alerts[2].done(0);
    alerts.clear();
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    EXPECT_TRUE(alerts.empty());  // in step
}

TEST_F(EJServerSyncTest, AFreshDictionaryIsNotOfferedAnEmptyServiceCopy) {
    ASSERT_FALSE(isServiceError(server->importUsrDic(
        "<?xml version=\"1.0\"?><DictEntryExportData version=\"2.0JE\"/>", "M_0003.jud2")));
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(EJServerSyncTest, ANewerLocalCopyIsUploadedAndAnErrorChangesNothing) {
    ASSERT_FALSE(isServiceError(server->importUsrDic(twoEntries().toStdString(), "M_0003.jud2")));
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    answer(1);  // download
    ASSERT_EQ(rows(), 2);
    // The local copy becomes newer than the service's.
    const std::string newer = std::to_string(serviceTimeValue(localTime()) + 100000);
    ASSERT_TRUE(controller.jeUserSql->setLastTime(newer.c_str()));
    alerts.clear();
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, strings()("Import to Server Header"));
    answer(1);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].title, strings()("Finished Import Header"));
    const auto serviceTime = server->getUsrDicLastUpdate("M_0003.jud2");
    ASSERT_FALSE(isServiceError(serviceTime));
    EXPECT_EQ(localTime(), *serviceTime);
    EXPECT_NE(server->exportUsrDic("M_0003.jud2")->find("みゃく"), std::string::npos);

    // An upload the service refuses (the name is no dictionary of this account) changes
    // nothing and shows nothing.
    writeRelation({{"sample.jud2", "../elsewhere"}});
    const std::string before = localTime();
    alerts.clear();
    sync->timerImportToServer();
    EXPECT_EQ(localTime(), before);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(EJServerSyncTest, AnExportThatSkippedRowsIsNotUploaded) {
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    JERow r;
    r.column[JE_PARAM::kPos] = "Nomen";
    r.column[JE_PARAM::kSrc] = "あ";
    ASSERT_TRUE(controller.jeUserSql->addItem(r.param()));
    alerts.clear();
    sync->timerImportToServer();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, strings()("Import Skipped Rows"));
    EXPECT_TRUE(isServiceError(server->getUsrDicLastUpdate("M_0003.jud2")));  // never created
}

TEST_F(EJServerSyncTest, EntriesGoToTheStoreAndThenToTheService) {
    ASSERT_FALSE(isServiceError(server->importUsrDic(
        "<?xml version=\"1.0\"?><DictEntryExportData version=\"2.0JE\"/>", "M_0003.jud2")));
    ASSERT_TRUE(sync->loadUserJtoEEngine(path));
    controller.currentTag = 101;
    controller.tjNoun.tjMidashiField.text = QString::fromUtf8("けつあつ");
    controller.tjNoun.tjYakugoField.text = "blood pressure";
    EXPECT_EQ(sync->addJtoEData(false, {}), 1);
    EXPECT_EQ(rows(), 1);
    const auto t1 = server->getUsrDicLastUpdate("M_0003.jud2");
    EXPECT_EQ(localTime(), *t1);
    EXPECT_NE(server->exportUsrDic("M_0003.jud2")->find("けつあつ"), std::string::npos);
    // The same headword again: 0, nothing stored.
    EXPECT_EQ(sync->addJtoEData(false, {}), 0);
    EXPECT_EQ(rows(), 1);

    EXPECT_TRUE(sync->removeJtoEData(1, QString::fromUtf8("けつあつ")));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(server->exportUsrDic("M_0003.jud2")->find("けつあつ"), std::string::npos);
    // The service refuses to delete what it does not hold: its answer is shown, the local
    // time stays.
    const std::string before = localTime();
    EXPECT_FALSE(sync->removeJtoEData(1, QString::fromUtf8("けつあつ")));
    ASSERT_FALSE(alerts.empty());
    EXPECT_TRUE(alerts.back().message.contains("**("));
    EXPECT_EQ(alerts.back().title, strings()("UD Update Error Header"));
    EXPECT_EQ(localTime(), before);
}

TEST_F(EJServerSyncTest, ADictionaryWithoutARelationNeverTouchesTheService) {
    // The service holds a newer copy under the name a missing relation used to fall back to.
    ASSERT_FALSE(isServiceError(server->importUsrDic(twoEntries().toStdString(), "M_0000.jud2")));
    const auto before = server->exportUsrDic("M_0000.jud2");
    const QString other = QString::fromStdString(testing::makeDictionary(dir, "other.jud2"));
    ASSERT_TRUE(sync->loadUserJtoEEngine(other));
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(sync->serverTime().empty());
    controller.currentTag = 101;
    controller.tjNoun.tjMidashiField.text = QString::fromUtf8("いし");
    controller.tjNoun.tjYakugoField.text = "doctor";
    EXPECT_EQ(sync->addJtoEData(false, {}), 1);
    EXPECT_TRUE(sync->removeJtoEData(1, QString::fromUtf8("いし")));
    sync->timerImportToServer();
    EXPECT_EQ(server->exportUsrDic("M_0000.jud2"), before);
    EXPECT_EQ(localTime(), "0");
}

}  // namespace
}  // namespace vizuzuruz
