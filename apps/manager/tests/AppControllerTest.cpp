#include "apps/manager/core/AppController.h"
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/StyleOptions.h"

#include "apps/manager/tests/StyleTestSupport.h"

#include <QSignalSpy>

using namespace manager;
using mgtest::writeAll;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// Holds the pane and what it is built on. The storage is declared before the controller, so it
// outlives it, and the alert spy goes first of all.
class AppControllerTest : public mgtest::StyleFixture {
protected:
    // The pane on the seed (or the user's file the test wrote), loaded as at start.
    AppController& start(QMap<QString, QString> strings = {}) {
        // A user file or defaults a test needs must be written before this call, since
        // awakeFromNib() reads them.
        storage = makeStorage(strings);
        controller = std::make_unique<AppController>(*storage, defaults, mgtest::resources(strings));
        // Replaces the look at running processes by a list. The list is read at each question, so
        // a test can add an applet after the start.
        controller->setRunningCheck([this](int applet) { return runningApplets.contains(applet); });
        // Attached before awakeFromNib(), so alerts raised while loading are recorded too.
        alerts = std::make_unique<QSignalSpy>(controller.get(), &AppController::alertRequested);
        // EXPECT and not ASSERT, because gtest's fatal checks can return only from a function
        // without a result.
        EXPECT_TRUE(controller->awakeFromNib());
        return *controller;
    }
    // The header is the signal's first argument; an empty list means that no alert came up.
    QStringList alertHeaders() const {
        QStringList headers;
        for (const QList<QVariant>& a : *alerts) headers << a.at(0).toString();
        return headers;
    }
    // The pop-up methods take a row's position in the table, not its key, so tests look it up by
    // key here. An unknown key gives -1.
    static int rowIndex(const char* key) {
        const auto rows = jeOptionRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (QLatin1String(rows[i].key) == QLatin1String(key)) return int(i);
        return -1;
    }

    std::unique_ptr<StyleStorage> storage;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QSignalSpy> alerts;
    QList<int> runningApplets;
};

// Going from tag to word and back also shows that no word appears twice in a row: two tags with
// one word could not both come back.
TEST_F(AppControllerTest, EveryJapaneseToEnglishWordMapsToItsTagAndBack) {
    ASSERT_EQ(jeOptionRows().size(), 36u);
    for (const JeOptionRow& row : jeOptionRows()) {
        ASSERT_GE(row.count(), 2) << row.key;
        for (int tag = 0; tag < row.count(); ++tag) {
            const QString word = row.valueForTag(tag);
            EXPECT_EQ(row.tagForValue(word), tag) << row.key << " " << word.toStdString();
            EXPECT_TRUE(row.accepts(word));
        }
        // The first tag past the end must give a null string and not merely an empty one.
        EXPECT_TRUE(row.valueForTag(row.count()).isNull()) << row.key;
        EXPECT_EQ(row.tagForValue(QStringLiteral("no such word")), row.other) << row.key;
        // The fallback must itself be a tag of the row, or an unknown word would select an item
        // the pop-up lacks.
        EXPECT_LT(row.other, row.count()) << row.key;
        EXPECT_TRUE(row.accepts(QString::fromLatin1(row.defaultValue))) << row.key;
        // Compares addresses: the lookup answers the table's own entry, and a key used twice would
        // fail here.
        EXPECT_EQ(jeOptionRow(QString::fromLatin1(row.key)), &row);
    }
    // Compared exactly: letter case counts.
    EXPECT_FALSE(jeOptionRow("GENE_ARTCL")->accepts("default"));
    EXPECT_EQ(jeOptionRow("GENE_NADONO")->tagForValue("e.g."), 3);
    EXPECT_EQ(jeOptionRow("nothing"), nullptr);
}

TEST_F(AppControllerTest, AnUnknownStoredWordShowsTheOtherItemAndStaysUntilThePopUpChanges) {
    PlistValue plist = seed();
    // "robot" is not a word of its row, while "hyphen" below is a valid one, so the two rows show
    // both cases side by side.
    plist["Style"].array()[1]["JE"]["TRAN_NO_SUBJ"] = PlistValue("robot");
    plist["Style"].array()[1]["JE"]["ENGM_COMPN"] = PlistValue("hyphen");
    writeUserFile(plist);
    AppController& c = start();  // the seed's "ZM" is style 1
    ASSERT_EQ(c.currentID(), "ZM");
    ASSERT_EQ(c.selectedStyle(), 1);
    const int noSubject = rowIndex("TRAN_NO_SUBJ"), compound = rowIndex("ENGM_COMPN");
    EXPECT_EQ(c.jeOptionTag(noSubject), 2);  // "human"
    EXPECT_EQ(c.jeOptionTag(compound), 0);

    // Other changes keep the stored word.
    c.selectJeOptionPopup(compound, 1);
    c.optionPopupChange(0, 2);
    PlistValue je = *userFile()["Style"].array()[1].find("JE");
    EXPECT_EQ(je.stringAt("TRAN_NO_SUBJ"), "robot");
    EXPECT_EQ(je.stringAt("ENGM_COMPN"), "space");
    EXPECT_EQ(userFile()["Style"].array()[1].find("EJ")->integerAt("Opt1"), 2);

    // Only a choice in this row's own pop-up replaces the unknown word: tag 1 stores "passive".
    c.selectJeOptionPopup(noSubject, 1);
    EXPECT_EQ(userFile()["Style"].array()[1].find("JE")->stringAt("TRAN_NO_SUBJ"), "passive");
    c.selectJeOptionPopup(compound, 0);
    EXPECT_EQ(userFile()["Style"].array()[1].find("JE")->stringAt("ENGM_COMPN"), "hyphen");
    // A tag the row has not stores nothing.
    c.selectJeOptionPopup(compound, 2);
    EXPECT_EQ(userFile()["Style"].array()[1].find("JE")->stringAt("ENGM_COMPN"), "hyphen");
}

TEST_F(AppControllerTest, RenamingRefusesTheDefaultNameOtherStylesNamesAndBlanks) {
    // A Latin default name, to try it in other letter case.
    AppController& c = start({{"NomalStyle", "Standard"}});
    c.changeStyle(2);
    EXPECT_TRUE(c.styleNameEditable());
    // The name of another style, read from the storage so that it fits whatever the seed holds.
    const QString taken = QString::fromStdString(*storage->getStyleAtIndex(4)->stringAt("Name"));
    // The order of the cases counts. The last one passes only because the case before it has
    // already named the style "Renal Notes": the new name is trimmed and, apart from letter case,
    // equals the style's own, which is no clash.
    struct Case {
        QString name;
        AppController::RenameResult result;
        QString header;
        QString field;
    } cases[] = {
        {"  \n\t ", AppController::RenameResult::NoName, "NoStyleNameHeader", ""},
        {"STANDARD", AppController::RenameResult::Refused, "CantStyleNameNomalHeader", ""},
        {" standard ", AppController::RenameResult::Refused, "CantStyleNameNomalHeader", ""},
        {taken, AppController::RenameResult::Refused, "CantStyleNameNomalHeader", ""},
        {"Renal Notes", AppController::RenameResult::Renamed, "", "Renal Notes"},
        {" renal NOTES ", AppController::RenameResult::Renamed, "", "renal NOTES"},  // its own name, other case
    };
    for (const Case& k : cases) {
        alerts->clear();
        // A fresh copy for each case, since the action may change the field; a blank name comes
        // back empty.
        QString field = k.name;
        EXPECT_EQ(c.snOKButtonAction(field), k.result) << k.name.toStdString();
        EXPECT_EQ(alertHeaders(), k.header.isEmpty() ? QStringList() : QStringList{k.header}) << k.name.toStdString();
        if (k.result == AppController::RenameResult::NoName) {
            EXPECT_TRUE(field.isEmpty());
        }
        if (!k.field.isEmpty()) {
            EXPECT_EQ(userFile()["Style"].array()[2].stringAt("Name"), k.field.toStdString());
        }
    }
    EXPECT_EQ(c.styleTitles().at(2), "renal NOTES");

    c.changeStyle(0);
    EXPECT_FALSE(c.styleNameEditable());
}

TEST_F(AppControllerTest, SegmentsSelectTheirStyleAndStoreTheSelectionAgain) {
    // An ID no segment has, so the start must fall back to segment 0, "ZM".
    defaults.set(kSMSelectedTag, QStringLiteral("NOPE"));
    AppController& c = start();
    EXPECT_EQ(c.saveHit(), 0);
    EXPECT_EQ(c.currentID(), "ZM");
    // Every start writes, without an upload.
    EXPECT_TRUE(QFileInfo::exists(files.userPlist));
    EXPECT_TRUE(service->uploads.empty());

    service->reachable = true;
    c.setSelectSeg(8);  // "MAIL" uses style 2 in the seed
    EXPECT_EQ(c.currentID(), "MAIL");
    EXPECT_EQ(c.selectedStyle(), 2);
    EXPECT_EQ(defaults.string(kSMSelectedTag), "MAIL");
    EXPECT_EQ(service->uploads.size(), 1u);
    EXPECT_EQ(c.lowerPage(), 0);

    c.changeStyle(5);
    // The new style is stored under the ID of the segment shown, here "MAIL".
    EXPECT_EQ(userFile().dictAt("Selection")->at("MAIL").integer(), 5);
    // The arguments are a group and a position in it: group 1, position 2 is segment 5, and group
    // 2, position 0 is segment 6. The lower page follows the group.
    c.appSegChange(1, 2);  // segment 5
    EXPECT_EQ(c.saveHit(), 5);
    EXPECT_EQ(c.lowerPage(), 1);
    c.appSegChange(2, 0);
    EXPECT_EQ(c.lowerPage(), 2);

    // The separator is a line of the menu and is never shown.
    const int last = int(c.styleTitles().size()) - 1;
    EXPECT_TRUE(c.isSeparatorAt(last));
    EXPECT_TRUE(c.styleTitles().at(last).isEmpty());
    // The spy is made just before the call, so it counts nothing from the segment changes above.
    QSignalSpy shown(&c, &AppController::styleShown);
    c.setupStyleData2(last);
    EXPECT_EQ(shown.count(), 0);

    // A later start shows the segment last shown.
    auto again = std::make_unique<AppController>(*storage, defaults, mgtest::resources());
    again->awakeFromNib();
    EXPECT_EQ(again->saveHit(), 6);
}

TEST_F(AppControllerTest, TheExampleEditorWarningComesOnlyFromTheMenu) {
    AppController& c = start();
    // Added only after the start, so nothing loaded earlier can have raised the warning.
    runningApplets << 21;
    c.setSelectSeg(6);  // "TME"
    EXPECT_TRUE(alertHeaders().isEmpty());
    c.changeStyle(4);
    EXPECT_EQ(alertHeaders(), QStringList{"isLaunchingTMEAlertHeader"});
    // The alert only warns; the chosen style is stored all the same.
    EXPECT_EQ(userFile().dictAt("Selection")->at("TME").integer(), 4);
}

TEST_F(AppControllerTest, AStyleListLosesFilesThatAreGone) {
    // The file begins with a dictionary header and is filled with zero bytes to 64, so the entry
    // does not stand for an empty file.
    writeAll(files.techEJFolder + "/Kept.ZRet", QByteArray("Orvantide E2J 5.0 CompiledDictFormat").leftJustified(64, '\0'));
    PlistValue plist = seed();
    // The missing file comes first, so its removal must also move the kept one up.
    PlistArray td{PlistValue("Gone.ZRet"), PlistValue("Kept.ZRet")};
    plist["Style"].array()[1]["EJ"]["TD"] = PlistValue(td);
    writeUserFile(plist);
    AppController& c = start();
    EXPECT_EQ(c.dictController(0).selectedDictionary(), QStringList{"Kept.ZRet"});
    // Kept in a variable because `written` points into it.
    const PlistValue file = userFile();
    const PlistValue* written = file.find("Style")->array()[1].find("EJ")->find("TD");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, PlistValue(PlistArray{PlistValue("Kept.ZRet")}));
}

TEST_F(AppControllerTest, TabsKeepTheirSidesPage) {
    AppController& c = start();
    c.tabViewDidSelect("UDTab");
    EXPECT_EQ(c.currentTabKey(), 2);
    c.tabViewDidSelect("JETab");
    EXPECT_EQ(c.currentTabKey(), 101);
    c.tabViewDidSelect("UTMATab");
    EXPECT_EQ(c.currentTabKey(), 103);
    c.tabViewDidSelect("EJTab");
    EXPECT_EQ(c.currentTabKey(), 2);
    // The empty argument leaves the English side on its page, 2, while "TDTab" moves the Japanese
    // side from 103 to 101.
    c.changeLangTab("JETab", "", "TDTab");
    EXPECT_EQ(c.currentTabKey(), 101);
    EXPECT_EQ(c.currentEJKey(), 2);
}

TEST_F(AppControllerTest, StyleExportAndImportAreOfferedOnlyOnTheStylePane) {
    // The items are known by their titles, so the test sets these itself.
    AppController& c = start({{"StyleExportMenu", "Export Style..."}, {"StyleInportMenu", "Import Style..."}});
    EXPECT_TRUE(c.validateMenuItem("Export Style...", "Fashioner"));
    EXPECT_TRUE(c.validateMenuItem("Import Style...", "Fashioner"));
    EXPECT_FALSE(c.validateMenuItem("Export Style...", "OA"));
    EXPECT_FALSE(c.validateMenuItem("Import Style...", "SE"));
    EXPECT_TRUE(c.validateMenuItem("Help", "OA"));
}

TEST_F(AppControllerTest, StyleRequestsNameASegmentOrTheOfficePane) {
    // Codes are compared with letter case: "mud8" is not "mUD8" and falls to segment 0, as unknown
    // and empty codes do.
    struct Case {
        const char* code;
        bool office;
        int segment;
    } cases[] = {{"mZM8", false, 0}, {"zZM8", false, 0}, {"mSB8", false, 1}, {"mTE8", false, 2}, {"zTE8", false, 2},
                 {"mGR8", false, 3}, {"mTM8", false, 4}, {"mUD8", false, 5}, {"zUD8", false, 5}, {"mCE8", false, 6},
                 {"OfficeAddin", false, 7}, {"MSWD", false, 7}, {"XCEL", false, 7}, {"PPT3", false, 7},
                 {"Mail", false, 8}, {"emal", false, 8}, {"OPIM", false, 8}, {"offi", true, 0},
                 {"mud8", false, 0}, {"zSM8", false, 0}, {"", false, 0}};
    for (const Case& k : cases) {
        const StyleRequestTarget t = styleRequestTarget(QString::fromLatin1(k.code));
        EXPECT_EQ(t.office, k.office) << k.code;
        EXPECT_EQ(t.segment, k.segment) << k.code;
    }
    EXPECT_EQ(decodeStyleRequest("mUD8"), "mUD8");
    // The length is given because the text contains zero bytes: 2 for the byte order mark and 4
    // times 2 for the characters make 10. The next line has the same text in the other byte order.
    EXPECT_EQ(decodeStyleRequest(QByteArray("\xFF\xFEm\0U\0D\0" "8\0", 10)), "mUD8");
    EXPECT_EQ(decodeStyleRequest(QByteArray("\xFE\xFF\0m\0U\0D\0" "8", 10)), "mUD8");
    EXPECT_EQ(decodeStyleRequest(QByteArray("\x82\xA0")), QString::fromUtf8("あ"));
    // 0x82 begins a two-byte Shift-JIS character. With 0xA0 after it the line above decodes; alone
    // it is incomplete and gives no value.
    EXPECT_EQ(decodeStyleRequest(QByteArray("\x82")), std::nullopt);
}

TEST_F(AppControllerTest, ARequestSelectsItsSegmentWritesAndBringsUpThePane) {
    AppController& c = start();
    // Made after the start, so notifications posted while loading are not counted.
    mgtest::NotificationLog log;
    const auto before = userFile().dictAt("Selection")->at("UD");
    // With the file removed, reading the selection below proves that the request itself wrote it
    // again.
    std::filesystem::remove(files.userPlist.toStdString());
    c.handleStyleRequest(QByteArray("\xFF\xFEm\0U\0D\0" "8\0", 10));
    EXPECT_EQ(c.saveHit(), 5);
    EXPECT_EQ(log.count(kChangeToolbar), 1);
    EXPECT_EQ(userFile().dictAt("Selection")->at("UD"), before);

    c.handleStyleRequest("offi");
    EXPECT_EQ(c.saveHit(), 5);
    EXPECT_EQ(log.count(kChangeOfficeToolbar), 1);
    // A request that cannot be decoded and an empty one must post nothing, so the sum stays at the
    // two from before.
    c.handleStyleRequest("\x82");
    c.handleStyleRequest({});
    EXPECT_EQ(log.count(kChangeToolbar) + log.count(kChangeOfficeToolbar), 2);
}

TEST_F(AppControllerTest, ADownloadShowsTheServiceStylesWithoutUploadingThem) {
    AppController& c = start();
    c.setSelectSeg(8);  // "MAIL": style 2, which the download does not bring
    service->reachable = true;
    // Two styles, 0 and 1, while the segment shown uses style 2. That forces the selection to fall
    // back to style 0.
    PlistArray styles{*storage->getStyleAtIndex(0), *storage->getStyleAtIndex(1)};
    styles[1]["Name"] = PlistValue("Downloaded");
    service->download.emplace(styles, PlistArray{}, "2026-12-12 11:00:00");
    QSignalSpy reloaded(&c, &AppController::stylesReloaded);
    // Stands for the service's notice. It is handled before the call returns, so the results can
    // be checked directly.
    zelkoPostNotification(kSendPlistNoti);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(c.styleTitles().at(1), "Downloaded");
    // Sending the styles just received back to the service would be an upload; the reload writes
    // the user file alone.
    EXPECT_TRUE(service->uploads.empty());
    EXPECT_EQ(userFile()["Style"].array().size(), 2u);
    EXPECT_EQ(c.saveHit(), 8);
    EXPECT_EQ(c.selectedStyle(), 0);
    EXPECT_EQ(userFile().dictAt("Selection")->at("MAIL").integer(), 0);
    // The next change goes up again.
    c.optionPopupChange(1, 1);
    // Exactly one upload: the reload held back its own and did not leave uploading switched off.
    EXPECT_EQ(service->uploads.size(), 1u);
}

}  // namespace
