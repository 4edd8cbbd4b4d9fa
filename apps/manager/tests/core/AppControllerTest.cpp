/*
 * Drives AppController through the calls its pane makes and checks the outcome in the stored style
 * file, the alerts raised, the button states and the uploads. A test first writes the user's file
 * and the defaults, then calls start(), because awakeFromNib() reads both. After that it selects a
 * segment, a tab or a style, makes a change and reads the file again, so what is compared is what
 * reached the disk. The later fixtures build on the first: one prepares dictionary lists for a
 * style, one adds files for export and import. Uploads run on another thread, so waitForService()
 * has to come before they are counted.
 */
#include "apps/manager/core/AppController.h"
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/StyleOptions.h"

#include "apps/manager/tests/StyleTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include "platform/PropertyList.h"

using namespace manager;
using mgtest::readAll;
using mgtest::writeAll;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// Holds one running pane per test. Whatever the start should find on disk or in the defaults has
// to be written before start() is called; running applets may be added later.
class AppControllerTest : public mgtest::StyleFixture {
protected:
    // The pane on the seed (or the user's file the test wrote), loaded as at start.
    AppController& start(QMap<QString, QString> strings = {}) {
        // The controller is built on this storage, so the storage comes first. Both it and the
        // resources get the same strings, so a default style name given by a test is known to the
        // two of them alike.
        storage = makeStorage(strings);
        controller = std::make_unique<AppController>(*storage, defaults, mgtest::resources(strings));
        // The lambda looks into runningApplets at the time of the question, not at the time of the
        // start. A test can therefore let an editor begin to run halfway through.
        controller->setRunningCheck([this](int applet) { return runningApplets.contains(applet); });
        // The spy is connected before awakeFromNib(), so that alerts raised during the start
        // itself are recorded too.
        alerts = std::make_unique<QSignalSpy>(controller.get(), &AppController::alertRequested);
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function that
        // returns a reference cannot do.
        EXPECT_TRUE(controller->awakeFromNib());
        return *controller;
    }
    // The first argument of alertRequested is the header's key. The keys are listed in the order
    // raised, so a comparison also checks which of two alerts came first.
    QStringList alertHeaders() const {
        QStringList headers;
        for (const QList<QVariant>& a : *alerts) headers << a.at(0).toString();
        return headers;
    }
    // The pop-up methods take a row's position in the option table, not its key. This finds the
    // position, so the tests don't depend on the table's order; an unknown key gives -1.
    static int rowIndex(const char* key) {
        const auto rows = jeOptionRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (QLatin1String(rows[i].key) == QLatin1String(key)) return int(i);
        return -1;
    }

    // The order of these three matters at the end of a test: members are destroyed from the last
    // to the first, so the spy goes before the controller and the controller before its storage.
    std::unique_ptr<StyleStorage> storage;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QSignalSpy> alerts;
    QList<int> runningApplets;
};

// Checks the whole table as a two-way mapping: for each row the tags run from 0 to count() - 1,
// each gives a word, and that word gives the same tag back.
TEST_F(AppControllerTest, EveryJapaneseToEnglishWordMapsToItsTagAndBack) {
    ASSERT_EQ(jeOptionRows().size(), 36u);
    for (const JeOptionRow& row : jeOptionRows()) {
        ASSERT_GE(row.count(), 2) << row.key;
        for (int tag = 0; tag < row.count(); ++tag) {
            const QString word = row.valueForTag(tag);
            EXPECT_EQ(row.tagForValue(word), tag) << row.key << " " << word.toStdString();
            EXPECT_TRUE(row.accepts(word));
        }
        // count() is one past the last tag and yields a null string, which is how a caller can
        // tell that the row has no such item.
        EXPECT_TRUE(row.valueForTag(row.count()).isNull()) << row.key;
        // A word outside the row falls back to the tag in `other`. The check after it keeps that
        // tag below count(), so that the pop-up has an item to show for it.
        EXPECT_EQ(row.tagForValue(QStringLiteral("no such word")), row.other) << row.key;
        EXPECT_LT(row.other, row.count()) << row.key;
        EXPECT_TRUE(row.accepts(QString::fromLatin1(row.defaultValue))) << row.key;
        // Addresses are compared, so the lookup has to return the table's own row and not a copy.
        EXPECT_EQ(jeOptionRow(QString::fromLatin1(row.key)), &row);
    }
    // Compared exactly: letter case counts.
    EXPECT_FALSE(jeOptionRow("GENE_ARTCL")->accepts("default"));
    EXPECT_EQ(jeOptionRow("GENE_NADONO")->tagForValue("e.g."), 3);
    EXPECT_EQ(jeOptionRow("nothing"), nullptr);
}

// "robot" is not a word of its row, so the pop-up shows tag 2 while the file keeps "robot". It
// survives the writes caused by two other options and goes when its own pop-up picks tag 1, which
// stores "passive".
TEST_F(AppControllerTest, AnUnknownStoredWordShowsTheOtherItemAndStaysUntilThePopUpChanges) {
    PlistValue plist = seed();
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
    // The first argument counts options from 0 while the keys count from 1: option 0 with value 2
    // is stored as "Opt1" = 2 on the English-to-Japanese side.
    c.optionPopupChange(0, 2);
    // The value is copied within the statement, since find() gives a pointer into the tree that
    // userFile() handed back.
    PlistValue je = *userFile()["Style"].array()[1].find("JE");
    EXPECT_EQ(je.stringAt("TRAN_NO_SUBJ"), "robot");
    EXPECT_EQ(je.stringAt("ENGM_COMPN"), "space");
    EXPECT_EQ(userFile()["Style"].array()[1].find("EJ")->integerAt("Opt1"), 2);

    c.selectJeOptionPopup(noSubject, 1);
    EXPECT_EQ(userFile()["Style"].array()[1].find("JE")->stringAt("TRAN_NO_SUBJ"), "passive");
    c.selectJeOptionPopup(compound, 0);
    EXPECT_EQ(userFile()["Style"].array()[1].find("JE")->stringAt("ENGM_COMPN"), "hyphen");
    // A tag the row has not stores nothing.
    c.selectJeOptionPopup(compound, 2);
    EXPECT_EQ(userFile()["Style"].array()[1].find("JE")->stringAt("ENGM_COMPN"), "hyphen");
}

// A new name is trimmed and then compared without regard to letter case, both with the default
// name and with the names of the other styles. The style's own present name does not count as
// taken, so a change of case alone goes through.
TEST_F(AppControllerTest, RenamingRefusesTheDefaultNameOtherStylesNamesAndBlanks) {
    // A Latin default name, to try it in other letter case.
    AppController& c = start({{"NomalStyle", "Standard"}});
    c.changeStyle(2);
    EXPECT_TRUE(c.styleNameEditable());
    const QString taken = QString::fromStdString(*storage->getStyleAtIndex(4)->stringAt("Name"));
    // `field` is the name expected in the file after the call. It is left empty for the refused
    // names, which skips that check.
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
    // The cases run in order on the same style, and the last needs the one before it: "Renal
    // Notes" must already be style 2's name for " renal NOTES " to be a mere change of case.
    for (const Case& k : cases) {
        alerts->clear();
        // The action takes its argument by reference and may rewrite it, so it gets a copy and the
        // table stays as it was.
        QString field = k.name;
        EXPECT_EQ(c.snOKButtonAction(field), k.result) << k.name.toStdString();
        EXPECT_EQ(alertHeaders(), k.header.isEmpty() ? QStringList() : QStringList{k.header}) << k.name.toStdString();
        // A name of nothing but white space comes back as an empty field, not as the blanks typed.
        if (k.result == AppController::RenameResult::NoName) {
            EXPECT_TRUE(field.isEmpty());
        }
        if (!k.field.isEmpty()) {
            EXPECT_EQ(userFile()["Style"].array()[2].stringAt("Name"), k.field.toStdString());
        }
    }
    EXPECT_EQ(c.styleTitles().at(2), "renal NOTES");

    // Style 0 carries the default name, which must stay, so its name field is locked.
    c.changeStyle(0);
    EXPECT_FALSE(c.styleNameEditable());
}

// Follows one pane through its segments. The selection is kept in two places: the chosen segment's
// ID in the defaults, and under "Selection" in the style file the style each ID uses.
TEST_F(AppControllerTest, SegmentsSelectTheirStyleAndStoreTheSelectionAgain) {
    // No segment has this ID, so the start falls back to segment 0, which is "ZM".
    defaults.set(kSMSelectedTag, QStringLiteral("NOPE"));
    AppController& c = start();
    EXPECT_EQ(c.saveHit(), 0);
    EXPECT_EQ(c.currentID(), "ZM");
    // Every start writes, without an upload.
    EXPECT_TRUE(QFileInfo::exists(files.userPlist));
    EXPECT_TRUE(service->uploads.empty());

    // The service becomes reachable only now, so the one upload counted below comes from selecting
    // the segment. "MAIL" already used style 2, yet its selection is stored and sent again.
    service->reachable = true;
    c.setSelectSeg(8);  // "MAIL" uses style 2 in the seed
    EXPECT_EQ(c.currentID(), "MAIL");
    EXPECT_EQ(c.selectedStyle(), 2);
    EXPECT_EQ(defaults.string(kSMSelectedTag), "MAIL");
    storage->waitForService();  // uploads run off the main thread
    EXPECT_EQ(service->uploads.size(), 1u);
    EXPECT_EQ(c.lowerPage(), 0);

    // A change of style is filed under the segment shown: the entry for "MAIL" goes from 2 to 5.
    c.changeStyle(5);
    EXPECT_EQ(userFile().dictAt("Selection")->at("MAIL").integer(), 5);
    c.appSegChange(1, 2);  // segment 5
    EXPECT_EQ(c.saveHit(), 5);
    EXPECT_EQ(c.lowerPage(), 1);
    // Position 0 of row 2 is segment 6, which the later start at the end of this test finds again.
    // The lower page changes with the segment: 0 for segment 8, 1 for segment 5 and 2 for this
    // one.
    c.appSegChange(2, 0);
    EXPECT_EQ(c.lowerPage(), 2);

    // The separator is a line of the menu and is never shown.
    const int last = int(c.styleTitles().size()) - 1;
    EXPECT_TRUE(c.isSeparatorAt(last));
    EXPECT_TRUE(c.styleTitles().at(last).isEmpty());
    // The spy is made after the earlier selections, so that it counts just the attempt to show the
    // separator.
    QSignalSpy shown(&c, &AppController::styleShown);
    c.setupStyleData2(last);
    EXPECT_EQ(shown.count(), 0);

    // A later start shows the segment last shown.
    auto again = std::make_unique<AppController>(*storage, defaults, mgtest::resources());
    again->awakeFromNib();
    EXPECT_EQ(again->saveHit(), 6);
}

// Selecting the segment "TME" while the editor runs raises nothing, though it stores the selection
// again. Picking another style for it warns, and the new style, 4, is stored all the same: the
// alert informs and does not block.
TEST_F(AppControllerTest, TheExampleEditorWarningComesOnlyFromTheMenu) {
    AppController& c = start();
    runningApplets << 21;
    c.setSelectSeg(6);  // "TME"
    EXPECT_TRUE(alertHeaders().isEmpty());
    c.changeStyle(4);
    EXPECT_EQ(alertHeaders(), QStringList{"isLaunchingTMEAlertHeader"});
    EXPECT_EQ(userFile().dictAt("Selection")->at("TME").integer(), 4);
}

// A stored list may name files that have since been deleted. The start drops such names from the
// list shown and also writes the shortened list back, so both the controller and the file are
// checked.
TEST_F(AppControllerTest, AStyleListLosesFilesThatAreGone) {
    // Byte 14 of this head is '5', a version digit the technical scan accepts. With '6' there the
    // scan would pass the file over, and its name would be dropped like that of the missing one.
    writeAll(files.techEJFolder + "/Kept.ZRet", QByteArray("Orvantide E2J 5.0 CompiledDictFormat").leftJustified(64, '\0'));
    PlistValue plist = seed();
    PlistArray td{PlistValue("Gone.ZRet"), PlistValue("Kept.ZRet")};
    plist["Style"].array()[1]["EJ"]["TD"] = PlistValue(td);
    writeUserFile(plist);
    AppController& c = start();
    EXPECT_EQ(c.dictController(0).selectedDictionary(), QStringList{"Kept.ZRet"});
    // The tree stays in a named variable because `written` points into it.
    const PlistValue file = userFile();
    const PlistValue* written = file.find("Style")->array()[1].find("EJ")->find("TD");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, PlistValue(PlistArray{PlistValue("Kept.ZRet")}));
}

// Each direction remembers its own page. The user dictionaries on the English-to-Japanese side
// have key 2, and the Japanese-to-English side counts from 101 for its technical page to 103 for
// its memories, so going back to "EJTab" gives 2 again.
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
    // The third argument sets the Japanese-to-English page. The second, for the other side, is
    // empty, and that side keeps its key 2.
    c.changeLangTab("JETab", "", "TDTab");
    EXPECT_EQ(c.currentTabKey(), 101);
    EXPECT_EQ(c.currentEJKey(), 2);
}

// Menu items are recognised by their titles, so the test supplies both titles as string resources.
// An item that is neither of the two stays enabled on another pane, as "Help" does on "OA".
TEST_F(AppControllerTest, StyleExportAndImportAreOfferedOnlyOnTheStylePane) {
    AppController& c = start({{"StyleExportMenu", "Export Style..."}, {"StyleInportMenu", "Import Style..."}});
    EXPECT_TRUE(c.validateMenuItem("Export Style...", "Fashioner"));
    EXPECT_TRUE(c.validateMenuItem("Import Style...", "Fashioner"));
    EXPECT_FALSE(c.validateMenuItem("Export Style...", "OA"));
    EXPECT_FALSE(c.validateMenuItem("Import Style...", "SE"));
    EXPECT_TRUE(c.validateMenuItem("Help", "OA"));
}

// Several codes lead to one segment. A code that is not known, the empty one and one in the wrong
// letter case ("mud8") fall back to segment 0, the same target as "mZM8"; "offi" alone asks for
// the Office pane.
TEST_F(AppControllerTest, StyleRequestsNameASegmentOrTheOfficePane) {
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
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // two bytes of byte-order mark and four characters of two bytes make 10. The mark tells the
    // byte order, little-endian here and big-endian in the next check.
    EXPECT_EQ(decodeStyleRequest(QByteArray("\xFF\xFEm\0U\0D\0" "8\0", 10)), "mUD8");
    EXPECT_EQ(decodeStyleRequest(QByteArray("\xFE\xFF\0m\0U\0D\0" "8", 10)), "mUD8");
    // Bytes without a byte-order mark are read as Shift JIS, where 0x82 0xA0 is one character. A
    // lone 0x82 is half a character, so decoding fails and yields no string at all.
    EXPECT_EQ(decodeStyleRequest(QByteArray("\x82\xA0")), QString::fromUtf8("あ"));
    EXPECT_EQ(decodeStyleRequest(QByteArray("\x82")), std::nullopt);
}

TEST_F(AppControllerTest, ARequestSelectsItsSegmentWritesAndBringsUpThePane) {
    AppController& c = start();
    mgtest::NotificationLog log;
    // The selection is noted and the file then removed. Finding the file again after the request
    // proves that the request wrote it, and the equal entry shows that the segment's style was not
    // changed.
    const auto before = userFile().dictAt("Selection")->at("UD");
    std::filesystem::remove(files.userPlist.toStdString());
    c.handleStyleRequest(QByteArray("\xFF\xFEm\0U\0D\0" "8\0", 10));
    EXPECT_EQ(c.saveHit(), 5);
    EXPECT_EQ(log.count(kChangeToolbar), 1);
    EXPECT_EQ(userFile().dictAt("Selection")->at("UD"), before);

    // The Office pane has its own notification, and asking for it leaves segment 5 selected.
    c.handleStyleRequest("offi");
    EXPECT_EQ(c.saveHit(), 5);
    EXPECT_EQ(log.count(kChangeOfficeToolbar), 1);
    // One request that cannot be decoded and one that is empty: neither posts anything, so the two
    // kinds together stay at the two notifications from above.
    c.handleStyleRequest("\x82");
    c.handleStyleRequest({});
    EXPECT_EQ(log.count(kChangeToolbar) + log.count(kChangeOfficeToolbar), 2);
}

// A download replaces the style list, and the write that follows must not send the same styles
// back up. The segment shown keeps its place, but its style number may no longer exist: "MAIL"
// pointed at 2, the download has only 0 and 1, so it falls back to 0 on screen and in the file.
TEST_F(AppControllerTest, ADownloadShowsTheServiceStylesWithoutUploadingThem) {
    AppController& c = start();
    c.setSelectSeg(8);  // "MAIL": style 2, which the download does not bring
    service->reachable = true;
    // What the start itself handed to the service's thread is done before the download.
    storage->waitForService();
    const std::size_t uploadsBefore = service->uploads.size();
    PlistArray styles{*storage->getStyleAtIndex(0), *storage->getStyleAtIndex(1)};
    // A name of its own makes the downloaded style 1 distinguishable from the one already stored.
    styles[1]["Name"] = PlistValue("Downloaded");
    service->download.emplace(styles, PlistArray{}, "2026-12-12 11:00:00");
    QSignalSpy reloaded(&c, &AppController::stylesReloaded);
    // The count is checked straight after this call without running the event loop, so the
    // download has to be taken in before the post returns.
    zelkoPostNotification(kSendPlistNoti);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(c.styleTitles().at(1), "Downloaded");
    // Without this wait an upload still under way would be missed and the equal count would prove
    // nothing.
    storage->waitForService();
    EXPECT_EQ(service->uploads.size(), uploadsBefore);
    EXPECT_EQ(userFile()["Style"].array().size(), 2u);
    EXPECT_EQ(c.saveHit(), 8);
    EXPECT_EQ(c.selectedStyle(), 0);
    EXPECT_EQ(userFile().dictAt("Selection")->at("MAIL").integer(), 0);
    // The next change goes up again.
    c.optionPopupChange(1, 1);
    storage->waitForService();
    EXPECT_EQ(service->uploads.size(), uploadsBefore + 1);
}

// Dictionary selections of the style shown.

QByteArray technicalDictionary() { return QByteArray("Orvantide E2J 5.0 CompiledDictFormat").leftJustified(64, '\0'); }

// Starts the pane on a style with known dictionary lists. Names without a file are dropped at the
// start, so the files are made along with the lists and before start() runs.
class StyleSelectionsTest : public AppControllerTest {
protected:
    // The style of "TE" (position 0 in the seed) with these English-to-Japanese lists, their
    // files made.
    AppController& startWith(const QStringList& td, const QStringList& ud = {}, const QStringList& memories = {}) {
        PlistValue plist = seed();
        PlistValue& ej = plist["Style"].array()[0]["EJ"];
        // Makes the files of one kind and stores their names in the order given. With no names it
        // removes the key instead, the form in which the controller stores an empty list, so
        // nothing is left over from the seed.
        const auto put = [&ej](const char* key, const QStringList& names, const QString& folder, bool technical) {
            PlistArray list;
            for (const QString& n : names) {
                writeAll(folder + "/" + n, technical ? technicalDictionary() : QByteArray());
                list.emplace_back(n.toStdString());
            }
            if (names.isEmpty())
                ej.dict().erase(key);
            else
                ej[key] = PlistValue(list);
        };
        put("TD", td, files.techEJFolder, true);
        put("UD", ud, files.userDicFolder, false);
        put("UserTMA", memories, files.userTmaFolder, false);
        writeUserFile(plist);
        defaults.set(kSMSelectedTag, QStringLiteral("TE"));
        return start();
    }
    // The numbers start at 0: names(3, "User", "eud2") gives User0.eud2, User1.eud2 and
    // User2.eud2.
    static QStringList names(int n, const char* stem, const char* ext) {
        QStringList list;
        for (int i = 0; i < n; ++i) list << QStringLiteral("%1%2.%3").arg(stem).arg(i).arg(ext);
        return list;
    }
    // Reads the list from the file, not from the controller. A missing side or key gives an empty
    // list, so a test that must tell a missing key from an empty list has to look for the key
    // itself.
    QStringList storedList(const char* side, const char* key, int position = 0) const {
        QStringList list;
        const PlistValue file = userFile();
        const PlistValue* s = file.find("Style")->array()[std::size_t(position)].find(side);
        if (const PlistArray* a = s ? s->arrayAt(key) : nullptr)
            for (const PlistValue& n : *a) list << QString::fromStdString(n.string());
        return list;
    }
};

// Tests both sides of each limit: with 7 technical dictionaries one more may be added, with 8 not;
// for user dictionaries and memories the switch lies between 4 and 5.
TEST_F(StyleSelectionsTest, AddSwitchesAtEightTechnicalDictionariesAndAtFiveOfTheOtherKinds) {
    const struct {
        const char* page;
        int td, ud, memories;
        bool add;
    } cases[] = {
        {"TDTab", 8, 0, 0, false}, {"TDTab", 7, 0, 0, true},  {"UDTab", 0, 5, 0, false},
        {"UDTab", 0, 4, 0, true},  {"UTMATab", 0, 0, 5, false}, {"UTMATab", 0, 0, 4, true},
    };
    for (const auto& k : cases) {
        // The folders are emptied for each case, so that files made for the one before do not turn
        // up in its lists.
        for (const QString& folder : {files.techEJFolder, files.userDicFolder, files.userTmaFolder})
            QDir(folder).removeRecursively(), QDir().mkpath(folder);
        AppController& c = startWith(names(k.td, "Tech", "ZRet"), names(k.ud, "User", "eud2"), names(k.memories, "Memo", "etm2"));
        c.tabViewDidSelect(k.page);
        // Row -1 stands for no row chosen: adding depends on the length of the list alone, while
        // there is nothing to remove.
        EXPECT_EQ(c.updateButton(-1).add, k.add) << k.page << " " << k.td + k.ud + k.memories;
        EXPECT_FALSE(c.updateButton(-1).remove);
    }
    // In segments 5 and 6 only the technical page may still add; nothing moves or goes.
    AppController& c = controller ? *controller : startWith({});
    c.setSelectSeg(5);
    c.tabViewDidSelect("UDTab");
    EXPECT_FALSE(c.updateButton(0).add);
    EXPECT_FALSE(c.updateButton(0).remove);
    EXPECT_FALSE(c.canDragRows());
    EXPECT_EQ(c.acceptDrop({0}, 1), std::nullopt);
}

// The common dictionary may change its place but its remove button stays off. In the middle of
// three rows it can go both ways, whereas the first row cannot go up and the last cannot go down.
TEST_F(StyleSelectionsTest, TheCommonUserDictionaryMovesButStays) {
    AppController& c = startWith({}, {"Clinic.eud2", "Common.eud2", "Ward.eud2"});
    c.tabViewDidSelect("UDTab");
    ASSERT_EQ(c.dictController(1).selectedDictionary(), (QStringList{"Clinic.eud2", "Common.eud2", "Ward.eud2"}));
    const DicButtonStates common = c.updateButton(1);
    EXPECT_TRUE(common.up && common.down);
    EXPECT_FALSE(common.remove);
    EXPECT_TRUE(c.updateButton(0).remove);
    EXPECT_FALSE(c.updateButton(0).up);
    EXPECT_FALSE(c.updateButton(2).down);

    // The result is the row's new position, here 1 to 0, for the view to select. A move past the
    // end changes nothing and returns -1.
    EXPECT_EQ(c.raiseUpTD(false, 1), 0);
    EXPECT_EQ(storedList("EJ", "UD"), (QStringList{"Common.eud2", "Clinic.eud2", "Ward.eud2"}));
    EXPECT_EQ(c.raiseDownTD(false, 2), -1);
    c.removeTD(false, 2);
    EXPECT_EQ(storedList("EJ", "UD"), (QStringList{"Common.eud2", "Clinic.eud2"}));
    c.removeTD(false, 1);
    c.removeTD(false, 0);  // the view never offers it; the list may still become empty
    EXPECT_TRUE(storedList("EJ", "UD").isEmpty());
    const PlistValue file = userFile();
    EXPECT_EQ(file.find("Style")->array()[0].find("EJ")->find("UD"), nullptr);  // an empty list is no key
}

// The drop place counts rows as they stand before the move. Both moved rows lie above place 4, so
// the gap closes by two and they land at 4 - 2 = 2 and 3, still in their own order.
TEST_F(StyleSelectionsTest, DroppingRowsZeroAndTwoAboveRowFourMovesThemTogether) {
    const QStringList five = names(5, "Tech", "ZRet");
    AppController& c = startWith(five);
    c.tabViewDidSelect("TDTab");
    const std::optional<QList<int>> selected = c.acceptDrop({0, 2}, 4);
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, (QList<int>{2, 3}));
    const QStringList expected{five[1], five[3], five[0], five[2], five[4]};
    EXPECT_EQ(c.dictController(0).selectedDictionary(), expected);
    EXPECT_EQ(storedList("EJ", "TD"), expected);
    // Onto the end, and refusals: a row twice, a row or place outside the list.
    EXPECT_EQ(c.acceptDrop({0}, 5), (QList<int>{4}));
    EXPECT_EQ(c.acceptDrop({1, 1}, 0), std::nullopt);
    EXPECT_EQ(c.acceptDrop({7}, 0), std::nullopt);
    EXPECT_EQ(c.acceptDrop({0}, 6), std::nullopt);
}

// The window offers the files not yet in the style's list, and its OK counts ticks and list
// together before anything is stored. With 3 listed, three ticks make 6 and are refused; two make
// 5 and pass.
TEST_F(StyleSelectionsTest, TheListWindowAddsFilesThatStillExistWithinTheLimit) {
    AppController& c = startWith({}, names(3, "User", "eud2"));
    writeAll(files.userDicFolder + "/Extra.eud2", "");
    writeAll(files.userDicFolder + "/Gone.eud2", "");
    writeAll(files.userDicFolder + "/More.eud2", "");
    writeAll(files.userDicFolder + "/Most.eud2", "");
    c.tabViewDidSelect("UDTab");
    EXPECT_EQ(c.loadTD(true), 2);
    // The controller keeps one window and fills it anew with loadTD(), so this reference also
    // serves for the technical page further down.
    techDicController& window = c.listWindow();
    QStringList offered;
    for (const ListRow& r : window.rows(kUserDictionaries)) offered << r.name;
    EXPECT_EQ(offered, (QStringList{"Extra.eud2", "Gone.eud2", "More.eud2", "Most.eud2"}));
    // Rows are ticked by position, looked up in the names noted above. That holds as long as this
    // list is not loaded again.
    const auto tick = [&](const char* name, bool on) { window.setChecked(kUserDictionaries, int(offered.indexOf(name)), on); };

    // Three more would pass the limit: the window stays and nothing is stored.
    for (const char* n : {"Extra.eud2", "More.eud2", "Most.eud2"}) tick(n, true);
    QSignalSpy texts(&c, &AppController::alertTextRequested);
    EXPECT_FALSE(c.dicWindowOK());
    EXPECT_EQ(alertHeaders(), QStringList{"MaxOverUDAlertHeader"});
    EXPECT_EQ(storedList("EJ", "UD").size(), 3);

    // Two, one of which vanished meanwhile: the other is added, the missing one reported.
    tick("More.eud2", false);
    tick("Most.eud2", false);
    tick("Gone.eud2", true);
    QFile::remove(files.userDicFolder + "/Gone.eud2");
    EXPECT_TRUE(c.dicWindowOK());
    ASSERT_EQ(texts.count(), 1);
    // The names that were not found follow the alert's text after a blank line.
    EXPECT_TRUE(texts.at(0).at(1).toString().endsWith("\n\nGone.eud2"));
    EXPECT_EQ(storedList("EJ", "UD"), (QStringList{"User0.eud2", "User1.eud2", "User2.eud2", "Extra.eud2"}));

    // All three kinds of a direction at once.
    c.tabViewDidSelect("TDTab");
    writeAll(files.techEJFolder + "/Cardiology.ZRet", technicalDictionary());
    c.loadTD(true);
    window.setChecked(kTechnicalDictionaries, 0, true);
    EXPECT_TRUE(c.dicWindowOK2());
    EXPECT_EQ(storedList("EJ", "TD"), QStringList{"Cardiology.ZRet"});
    EXPECT_EQ(storedList("EJ", "UD").size(), 4);
}

// The pane and its list window each have a sheet for new names, with a kind and direction of their
// own. The pane still stands at an English-to-Japanese user dictionary while the window asks for a
// Japanese-to-English memory. Had the pane's values been used, one of the two files checked for
// below would exist instead.
TEST_F(StyleSelectionsTest, ANameFromTheListWindowsSheetLandsInItsOwnKindAndDirection) {
    AppController& c = startWith({});
    // The pane's own last sheet was for an English-to-Japanese user dictionary.
    ASSERT_EQ(c.dTypeNum(), 1);
    ASSERT_TRUE(c.isEJ());
    c.tabViewDidSelect("JETab");
    c.loadTD(false);
    techDicController& window = c.listWindow();
    window.newUD(3);  // a translation memory
    QString name = "Ward Notes";
    ASSERT_EQ(window.checkNewName(name), std::nullopt);
    // Accepting the sheet makes the file, puts its name into the style's list and stores it,
    // before the window itself is closed with OK.
    window.sheetDidEnd(1);
    EXPECT_TRUE(QFileInfo::exists(files.userTmaFolder + "/Ward Notes.jtm"));
    // List 5 holds the Japanese-to-English memories; 0 and 1, used in other tests, are the
    // English-to-Japanese technical and user dictionaries.
    EXPECT_EQ(c.dictController(5).selectedDictionary(), QStringList{"Ward Notes.jtm"});
    EXPECT_EQ(storedList("JE", "UserTMA"), QStringList{"Ward Notes.jtm"});
    EXPECT_FALSE(QFileInfo::exists(files.userDicFolder + "/Ward Notes.jud2"));
    EXPECT_FALSE(QFileInfo::exists(files.userTmaFolder + "/Ward Notes.etm2"));
    EXPECT_EQ(window.getCheckedArray(kUserMemories), QStringList{"Ward Notes.jtm"});
    // Ticked in the window and added again with OK: still once.
    c.tabViewDidSelect("UTMATab");
    EXPECT_TRUE(c.dicWindowOK());
    EXPECT_EQ(storedList("JE", "UserTMA"), QStringList{"Ward Notes.jtm"});
}

// Goes through the pane's own sheet: a bad name is returned as an alert for the sheet to show,
// while alerts about a running editor or a full list come through alertRequested after the file
// has been made.
TEST_F(StyleSelectionsTest, ThePanesSheetRefusesABackslashAndWarnsWhileTheEditorsRun) {
    AppController& c = startWith({}, names(5, "User", "eud2"));
    runningApplets << 4 << 21;
    EXPECT_EQ(c.newUD(1), (std::array<QString, 3>{"NewEJUDText", "UDFolderName", "UDFolderNameTitle"}));
    QString name = "Ward\\Notes";
    const std::optional<NameAlert> refused = c.newDicOKButtonAction(name);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->header, "invalidNameHeader");
    // The list is full: the file is made, not listed, and both alerts follow.
    name = "  Ward Notes ";
    EXPECT_EQ(c.newDicOKButtonAction(name), std::nullopt);
    // The name was trimmed in place, and the trimmed form is also the file's name.
    EXPECT_EQ(name, "Ward Notes");
    EXPECT_TRUE(QFileInfo::exists(files.userDicFolder + "/Ward Notes.eud2"));
    EXPECT_EQ(storedList("EJ", "UD").size(), 5);
    EXPECT_EQ(alertHeaders(), (QStringList{"isLaunchingUDAlertHeader", "MaxOverUDAlertHeader"}));

    // Tags 10 to 13 name kind and direction themselves.
    EXPECT_EQ(c.newUD(13)[0], "NewJETMAText");
    EXPECT_FALSE(c.isEJ());
    EXPECT_EQ(c.dTypeNum(), 2);

    // A memory removed from the style the example editor uses, while it runs.
    // ("TE" and "TME" share style 0 in the seed.)
    alerts->clear();
    writeAll(files.userTmaFolder + "/Memo.etm2", "");
    // The language tab comes first, because a page tab applies to the side that is current at that
    // moment.
    c.tabViewDidSelect("EJTab");
    c.tabViewDidSelect("UTMATab");
    c.loadTD(true);
    // Adding the memory alters style 0. The segment shown is "TE", but the warning looks at the
    // style, which the example editor's segment uses as well.
    c.listWindow().setChecked(kUserMemories, 0, true);
    ASSERT_TRUE(c.dicWindowOK());
    EXPECT_EQ(alertHeaders(), QStringList{"isLaunchingTMEAlertHeader"});
}

// Export and import.

class StyleExchangeTest : public StyleSelectionsTest {
protected:
    // Exports a style of the running pane and reads the file back. The path is the same each time,
    // which is harmless since the caller gets the tree and not the file.
    PlistValue exported(int position) {
        const QString path = scratch.path() + "/exported.qkstyle";
        EXPECT_TRUE(controller->exportStyle(position, path));
        return platform::readPlistFile(path.toStdString());
    }
    QString fileWith(const PlistValue& style, const char* name) {
        const QString path = scratch.path() + "/" + name;
        platform::writePlistFile(path.toStdString(), style);
        return path;
    }
};

// An import goes into the style shown, here 3. The name and ID stay those of the target, the
// options come from the file, and dictionary names without a file on this machine are dropped: of
// Kept.ZRet and Elsewhere.ZRet the first remains.
TEST_F(StyleExchangeTest, AnImportKeepsTheTargetsNameAndPosition) {
    AppController& c = startWith({"Kept.ZRet"});
    PlistValue style = exported(0);
    EXPECT_EQ(style, *storage->getStyleAtIndex(0));
    // The exporting machine had a dictionary this one lacks.
    style["EJ"]["TD"].array().emplace_back("Elsewhere.ZRet");
    style["JE"]["GENE_ARTCL"] = PlistValue("the");
    c.changeStyle(3);
    // Read before the import, which replaces the style in the storage.
    const std::string targetName = *storage->getStyleAtIndex(3)->stringAt("Name");
    ASSERT_TRUE(c.readImportStyle(fileWith(style, "import.qkstyle")));
    const PlistValue file = userFile();
    const PlistValue& imported = file.find("Style")->array()[3];
    EXPECT_EQ(imported.stringAt("Name"), targetName);
    EXPECT_EQ(imported.integerAt("ID"), 3);
    EXPECT_EQ(imported.find("JE")->stringAt("GENE_ARTCL"), "the");
    EXPECT_EQ(storedList("EJ", "TD", 3), QStringList{"Kept.ZRet"});
    // "the" is the item with tag 0, so the pop-up already shows the imported option without a new
    // start.
    EXPECT_EQ(c.jeOptionTag(rowIndex("GENE_ARTCL")), 0);

    // No style at the position: the export alert and no file.
    EXPECT_FALSE(c.exportStyle(99, scratch.path() + "/none.qkstyle"));
    EXPECT_FALSE(QFileInfo::exists(scratch.path() + "/none.qkstyle"));
    EXPECT_EQ(alertHeaders().last(), "ExportPlistErrorHeader");
}

// An import is checked as a whole before it is taken. Every case starts from one valid export and
// breaks one thing, so a refusal can be put down to that change, and the user's file must stay the
// same byte for byte.
TEST_F(StyleExchangeTest, AFileFailingAnyRuleIsRefusedAndNothingChanges) {
    AppController& c = startWith({});
    const PlistValue good = exported(1);
    c.changeStyle(2);
    // Taken after changeStyle(), which writes the file itself.
    const QByteArray before = mgtest::readAll(files.userPlist);
    // Works on a copy, so `good` stays valid for the cases that follow and for the two imports at
    // the end.
    const auto edited = [&good](const std::function<void(PlistValue&)>& edit) {
        PlistValue s = good;
        edit(s);
        return s;
    };
    const struct {
        const char* what;
        PlistValue style;
    } refused[] = {
        {"lower-case default", edited([](PlistValue& s) { s["JE"]["GENE_ARTCL"] = PlistValue("default"); })},
        {"TOpt4 2", edited([](PlistValue& s) { s["JE"]["TOpt4"] = PlistValue(2); })},
        {"TOpt4 text 2", edited([](PlistValue& s) { s["JE"]["TOpt4"] = PlistValue("2"); })},
        {"a Japanese option missing", edited([](PlistValue& s) { s["JE"].dict().erase("HandleInputEMailPrefixes"); })},
        {"Opt3 missing", edited([](PlistValue& s) { s["EJ"].dict().erase("Opt3"); })},
        {"no JE", edited([](PlistValue& s) { s.dict().erase("JE"); })},
        {"an array", PlistValue(PlistArray{})},
    };
    for (const auto& r : refused) {
        alerts->clear();
        EXPECT_FALSE(c.readImportStyle(fileWith(r.style, "bad.qkstyle"))) << r.what;
        EXPECT_EQ(alertHeaders(), QStringList{"ImportPlistErrorHeader"}) << r.what;
        EXPECT_EQ(mgtest::readAll(files.userPlist), before) << r.what;
    }
    writeAll(scratch.path() + "/text.qkstyle", "not a property list");
    EXPECT_FALSE(c.readImportStyle(scratch.path() + "/text.qkstyle"));
    EXPECT_FALSE(c.readImportStyle(scratch.path() + "/missing.qkstyle"));
    EXPECT_EQ(mgtest::readAll(files.userPlist), before);

    // Without "TOpt4", or with 1, it is taken.
    EXPECT_TRUE(c.readImportStyle(fileWith(edited([](PlistValue& s) { s["JE"].dict().erase("TOpt4"); }), "a.qkstyle")));
    EXPECT_TRUE(c.readImportStyle(fileWith(edited([](PlistValue& s) { s["JE"]["TOpt4"] = PlistValue(1); }), "b.qkstyle")));
}

// Uses the set-up above unchanged; its own name groups the starts that meet damaged or leftover
// files.
class ManagerFaults : public AppControllerTest {};

// A style file that could not be read was replaced by the installed styles without a word and
// without a copy: the user's styles were lost. It is kept beside under a name that replaces
// nothing, and the manager says so, naming it, once its window is up.
TEST_F(ManagerFaults, ADamagedStyleFileIsKeptAsideAndNamed) {
    const QDir folder = QFileInfo(files.userPlist).absoluteDir();
    QDir().mkpath(folder.path());
    // The text breaks off inside a string element, like a file whose writing was cut short, so it
    // cannot be parsed.
    const QByteArray damaged =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Style</key><array><dict><key>Name</key><string>Mine";
    writeAll(files.userPlist, damaged);
    // A copy kept from an earlier start stays as it is.
    const QString base = QFileInfo(files.userPlist).completeBaseName();
    // With this name taken, the copy made by the start has to move on to "(damaged 2)".
    const QString earlier = folder.filePath(base + " (damaged).plist");
    writeAll(earlier, "earlier");

    start();
    // The spy is connected after start() has returned, so the alert has to come later, from the
    // event loop. The loop runs up to ten seconds for it.
    QSignalSpy texts(controller.get(), &AppController::alertTextRequested);
    ASSERT_TRUE(texts.count() > 0 || texts.wait(10000));
    const QString kept = folder.filePath(base + " (damaged 2).plist");
    EXPECT_EQ(readAll(kept), damaged);
    EXPECT_EQ(readAll(earlier), "earlier");
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts[0][0].toString(), mgtest::resources().text(QStringLiteral("DamagedStyleFileAlertHeader")));
    EXPECT_TRUE(texts[0][1].toString().contains(kept)) << texts[0][1].toString().toStdString();
    // The installed styles took the file's place.
    EXPECT_EQ(*userFile().find("Style"), *seed().find("Style"));

    // The next start reads that file and has nothing to say.
    start();
    QSignalSpy again(controller.get(), &AppController::alertTextRequested);
    // Lets anything queued by the second start be delivered, since otherwise a late alert would go
    // unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(again.count(), 0);
    // The three are the style file and the two copies, so the second start has kept no further
    // one.
    EXPECT_EQ(folder.entryList({base + "*"}, QDir::Files).size(), 3);
}

// A manager killed while it saved the styles or its settings left "<name>.XXXXXX" beside them,
// and nothing ever removed it. The next start does, unless a live process holds it.
TEST_F(ManagerFaults, TemporariesOfKilledSavesGoAtTheNextStart) {
    QDir().mkpath(QFileInfo(files.userPlist).absolutePath());
    QDir().mkpath(QString::fromStdString(defaults.file().parent_path().string()));
    // One leftover beside the style file and one beside the settings, as the two are saved in
    // different folders.
    const QString stale[] = {files.userPlist + ".Ab12Cd", QString::fromStdString(defaults.file().string()) + ".9xQ2pL"};
    for (const QString& file : stale) writeAll(file, "<?xml version=\"1.0\"?><plist><dict><key>Sty");
    const QString held = files.userPlist + ".Zz99Yy";
    writeAll(held, "a save under way");
    // The open handle makes this test process the one that holds the file, so it has to stay open
    // while start() runs.
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    start();
    for (const QString& file : stale) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFile::exists(held));
}

// A style file nested some hundred thousand levels behind a tag whose quote the property list
// library does not honour ended the manager at every start, before it could keep the file
// aside: the user had to find and delete it by hand.
TEST_F(ManagerFaults, ADeeplyNestedStyleFileIsKeptAsideNotACrash) {
    QDir().mkpath(QFileInfo(files.userPlist).absolutePath());
    QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array x='>";
    // With the opening one this makes 200001 arrays, all closed again below, so it is the depth
    // and the odd tag that are put to the test and not a missing end.
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    for (int i = 0; i < 200000; ++i) deep += "</array>";
    deep += "</array></plist>";
    writeAll(files.userPlist, deep);

    start();
    const QString kept = QFileInfo(files.userPlist).absoluteDir().filePath(
        QFileInfo(files.userPlist).completeBaseName() + " (damaged).plist");
    // The copy is the file itself, byte for byte, and with no earlier copy around it gets the name
    // without a number.
    EXPECT_EQ(readAll(kept), deep);
    EXPECT_EQ(*userFile().find("Style"), *seed().find("Style"));
}

}  // namespace
