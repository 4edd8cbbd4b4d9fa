// The dictionary editor put together: the controller and its window with the module stand-in
// running as its own process and the stand-in service on 127.0.0.1, the word handed over by
// another process, the filters, the questions and modes of the editing flows, and the staged
// program.
// The engine's headers come before any of Qt's, whose keyword macros they would meet.
#include "outside/udmodule/UDModule.h"

#include "apps/vizuzuruz/VizuzuruzApplication.h"
#include "apps/vizuzuruz/VizuzuruzEvents.h"
#include "apps/vizuzuruz/core/TJStatus.h"
#include "apps/vizuzuruz/core/UDEAppController.h"
#include "apps/vizuzuruz/views/ControlForm.h"
#include "apps/vizuzuruz/views/UDEMainWindow.h"
#include "apps/vizuzuruz/views/UDEToolbar.h"
#include "apps/vizuzuruz/views/UDPrefController.h"

#include "TJTestSupport.h"
#include "translate/tests/TestSupport.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <unistd.h>

namespace vizuzuruz {
namespace {

namespace er = ejrecord;
using testing::strings;
using translate::testing::kAccount;
using translate::testing::StandInService;

// Polls the predicate until it holds or the limit in milliseconds runs out, and returns whether it
// held. Callers raise the default limit to 10000 or 15000 where another process has to start or
// finish.
template <typename Pred>
bool waitFor(Pred pred, int ms = 5000) {
    return testsupport::spinUntil(pred, ms);
}

// Copies the headwords in list order at the moment of the call. The tests that don't care about
// the order sort the copy before comparing.
QStringList headwords(UDEAppController& c) {
    QStringList out;
    for (int i = 0; i < c.itemArray().count(); ++i) out << c.itemArray().originalLoc(i);
    return out;
}

// Types into a pane's control model as the window does.
void type(UDEItemEBase& pane, TJTextField& field, const QString& text) {
    // The notification carries the field's address and no text, so the new text has to be in the
    // field before the pane is told of the change.
    field.text = text;
    pane.controlTextDidChange(&field);
}
// The same for the Japanese-to-English panes. The static type of the pane argument picks the
// overload, so a reference from ejPane() goes to the one above and tjNoun comes here.
void type(UDEItemTJBase& pane, TJTextField& field, const QString& text) {
    field.text = text;
    pane.controlTextDidChange(&field);
}

// Checks both the choice and the order of dictionaries. Files are picked by a case-sensitive
// extension, type 0 (.eud2) comes before type 1 (.jud2), and names are sorted within a type, so
// A.jud2 still follows z.eud2.
TEST(UDEDictionaries, OnlyExactExtensionsAreListedEnglishToJapaneseFirst) {
    QTemporaryDir dir;
    // Four of these must not be listed: c.EUD2 differs in case alone, d.txt is of another kind,
    // eud2 has no dot, and e.eud2.bak goes on after the extension.
    for (const char* name : {"b.jud2", "z.eud2", "c.EUD2", "d.txt", "a.eud2", "A.jud2", "eud2", "e.eud2.bak"}) {
        QFile f(dir.filePath(name));
        // Opening for writing is enough to create the file. It stays empty, so the listing has to
        // go by the name and not by the contents.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto found = discoverDictionaries(dir.path());
    QStringList names;
    QList<int> types;
    for (const auto& d : found) {
        names << d.name();
        types << d.type;
        EXPECT_EQ(d.path, dir.filePath(d.name()));
    }
    EXPECT_EQ(names, (QStringList{"a.eud2", "z.eud2", "A.jud2", "b.jud2"}));
    EXPECT_EQ(types, (QList<int>{0, 0, 1, 1}));
    // No folder name and a folder that does not exist both give an empty list, so callers need no
    // check of their own before asking.
    EXPECT_TRUE(discoverDictionaries(QString()).isEmpty());
    EXPECT_TRUE(discoverDictionaries(dir.filePath("none")).isEmpty());
}

// Pins down what each mode compares. In these rows mode 0 takes the query at the start of an
// English headword, but also later in a word when je is true; mode 1 takes it at the end; mode 2
// wants the whole word in the same case; mode 4 lets the row through whatever the query is; modes
// 3 and 7 let nothing through.
TEST(UDEDictionaries, TextFilterModes) {
    struct Case {
        const char* headword;
        int mode;
        const char* query;
        // The direction of the dictionary, true for Japanese to English. It matters for mode 0:
        // "cab" with the query "ab" fails with false and passes with true.
        bool je;
        bool passes;
    } const cases[] = {
        {"cab", 0, "ab", false, false}, {"cab", 0, "ab", true, true},   {"abc", 0, "ab", false, true},
        {"string", 1, "ing", false, true}, {"ingot", 1, "ing", false, false}, {"inging", 1, "ing", true, true},
        {"dog", 2, "Dog", false, false}, {"Dog", 2, "Dog", true, true},  {"dog", 4, "zzz", false, true},
        {"dog", 0, "", false, false},    {"dog", 0, "", true, false},    {"dog", 1, "", false, false},
        {"dog", 2, "", false, false},    {"", 2, "", false, true},       {"dog", 3, "dog", false, false},
        {"dog", 7, "dog", true, false},
    };
    // In the table, "inging" with "ing" guards the end-of-word mode: the query is found first at
    // position 0, yet the row passes because it also ends the word. An empty query passes nothing
    // in modes 0 and 1, and in mode 2 it equals the empty headword and no other.
    for (const Case& c : cases)
        EXPECT_EQ(passesTextFilter(c.headword, c.mode, c.query, c.je), c.passes)
            << c.headword << " mode " << c.mode << " '" << c.query << "' je " << c.je;
}

// One row is built from a stored record and one from plain strings, to show that both answer the
// same accessors and differ in dataLoc(), which has record bytes to give for the first alone.
TEST(UDEItemArray, RowsOfBothDirections) {
    UDEItemArray items(strings());
    // Zero-filled, so the two fields set below are followed by zero bytes and the whole record can
    // be compared byte for byte later.
    QByteArray adj(er::adj::kSize, '\0');
    er::setFieldBytes(adj.data(), er::adj::e_genkei, "at rest");
    // The record holds Shift-JIS bytes, while translateLoc() must hand back Unicode text. The
    // check on row 0 therefore covers the conversion as well.
    er::setFieldBytes(adj.data(), er::adj::j_yakugo, ejToSjis(QString::fromUtf8("安静時の")).toStdString());
    // Part of speech 6 is passed with an adjective record. The name shown must come from the code,
    // so the row reads "PreposP" although its bytes have the adjective layout.
    items.addData(adj.constData(), adj.size(), 6, 4, true);
    items.addMidashi(QString::fromUtf8("けつあつ"), "blood pressure", 13, 2, false);
    ASSERT_EQ(items.count(), 2);
    EXPECT_EQ(items.originalLoc(0), "at rest");
    EXPECT_EQ(items.translateLoc(0), QString::fromUtf8("安静時の"));
    EXPECT_EQ(items.posNameLoc(0), strings()("PreposP"));
    EXPECT_EQ(items.locLoc(0), 4);
    // A fatal check, because the next line reads kSize bytes through this pointer.
    ASSERT_NE(items.dataLoc(0), nullptr);
    EXPECT_EQ(QByteArray(items.dataLoc(0), er::adj::kSize), adj);
    EXPECT_EQ(items.translateLoc(1), "blood pressure");
    EXPECT_EQ(items.posNameLoc(1), strings()("Suffix"));
    EXPECT_EQ(items.dataLoc(1), nullptr);
    EXPECT_FALSE(items.dirELoc(1));
    // Rows outside the list give -1 instead of reading past the array. With two rows, index 2 is
    // the first one too high.
    EXPECT_EQ(items.posLoc(-1), -1);
    EXPECT_EQ(items.locLoc(-1), -1);
    EXPECT_EQ(items.locLoc(2), -1);
}

// The editor with its window, the module as its own process and the service on 127.0.0.1.
// The user-dictionary folder holds a.eud2 and b.jud2 (copies of the stationery), c.EUD2 and
// d.txt; the style's "Server" relation names b.jud2's copy on the service.
class ShellTest : public ::testing::Test {
protected:
    // The order matters: the application before any widget, the service settings before the
    // clients, the module before the controller asks it anything, and the window between
    // awakeFromNib() and applicationDidFinishLaunching(). A failed assertion here skips the test
    // body, but TearDown() still runs.
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("user");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(EJ_STATIONERY, folder + "/a.eud2"));
        // A full copy of valid stationery, so that its name is the one thing that can keep it out
        // of the list.
        ASSERT_TRUE(QFile::copy(EJ_STATIONERY, folder + "/c.EUD2"));
        ASSERT_TRUE(QFile::copy(VIZUZURUZ_STATIONERY, folder + "/b.jud2"));
        // QFile::copy() carries the source's permissions over. If the stationery is read-only, its
        // copies would be too, and no entry could be saved.
        for (const char* name : {"a.eud2", "c.EUD2", "b.jud2"})
            QFile::setPermissions(folder + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile text(folder + "/d.txt");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.close();

        translate::setServiceSettings(service.settings());
        // A second client for the same account, separate from the controller's. The tests use it
        // to see what has really reached the service.
        server = std::make_unique<translate::QKTDictionary>(kAccount);
        ASSERT_FALSE(isServiceError(server->importUsrDic(
            "<?xml version=\"1.0\"?><DictEntryExportData version=\"2.0JE\"/>", "M_0001.jud2")));
        // The relation maps the local file name to the name on the service: b.jud2 here is
        // M_0001.jud2 there. a.eud2 has no such pair.
        styleFile = dir.filePath("OrvantideStyle2014.plist");
        platform::writePlistFile(styleFile.toStdString(),
                                 platform::PlistDict{{"Server", platform::PlistArray{platform::PlistDict{
                                                                    {"b.jud2", platform::PlistValue("M_0001.jud2")}}}}});

        module.setProgram(QString::fromUtf8(VIZUZURUZ_UDMODULE) + "/Contents/MacOS/UserDictionaryEJ");
        // The module's output goes straight to the test's own, so no pipe has to be read while it
        // runs.
        module.setProcessChannelMode(QProcess::ForwardedChannels);
        module.start();
        ASSERT_TRUE(module.waitForStarted(5000));

        controller = std::make_unique<UDEAppController>(strings(), std::make_unique<translate::QKTDictionary>(kAccount),
                                                        styleFile);
        // The test started the module itself, so the controller has to be told which process to
        // talk to before the first request below.
        controller->module().setModuleProcess(static_cast<pid_t>(module.processId()));
        // The module answers once its port is open.
        ASSERT_TRUE(waitFor([&] { return controller->module().openUserDict(dir.filePath("probe.udic")); }));
        // Connected before the controller loads anything, so that alerts raised during start-up
        // are recorded too.
        connect();
        controller->awakeFromNib(folder, false);
        window = std::make_unique<UDEMainWindow>(*controller, strings(), VIZUZURUZ_IMAGES, UDEMainWindow::Links{});
        controller->applicationDidFinishLaunching();
    }
    // Takes things down in reverse order of use. The window holds a reference to the controller
    // and goes first; the controller goes while the module is still running; the module gets five
    // seconds to end by itself before it is killed.
    void TearDown() override {
        window.reset();
        controller.reset();
        module.terminate();
        if (!module.waitForFinished(5000)) module.kill();
    }
    void connect() {
        // There is no receiver object, so the connection lasts as long as the controller. That is
        // within the fixture's life, since TearDown() destroys the controller while the captured
        // fixture still exists.
        QObject::connect(controller.get(), &UDEAppController::alertRequested,
                         [this](const SyncAlert& a) { alerts.push_back(a); });
    }
    // Selects by file name, so that tests don't depend on a position in the list. If no dictionary
    // has the name, the selection stays as it was and the check below reports it; that check
    // leaves this helper, not the calling test.
    void choose(const char* name) {
        for (int i = 0; i < controller->dictionaries().size(); ++i)
            if (controller->dictionaries()[i].name() == name) controller->chooseDictionary(i);
        ASSERT_EQ(controller->selectedRecord()->name(), name);
    }
    // A new English-to-Japanese entry typed and saved.
    void addEj(int code, const QString& headword, const QString& translation) {
        // New comes first because it opens the entry and shows pane 0. The part of speech then
        // moves it to the pane for the code, and the text must be typed into that pane.
        controller->entryEjNew();
        controller->changePartOfSpeechE(code);
        UDEItemEBase& pane = *controller->ejPane(code);
        type(pane, pane.originalField, headword);
        type(pane, pane.translationField, translation);
        controller->entrySave();
        // Leaving edit mode is the sign that the entry was stored. A refused save keeps modeEdit
        // set.
        ASSERT_FALSE(controller->modeEdit) << headword.toStdString();
    }
    // No part of speech is chosen here, because a new Japanese entry starts on the noun pane, tag
    // 101. Callers choose b.jud2 first.
    void addJeNoun(const QString& headword, const QString& translation) {
        controller->entryJeNew();
        auto& noun = controller->tj().tjNoun;
        type(noun, noun.tjMidashiField, headword);
        type(noun, noun.tjYakugoField, translation);
        controller->entrySave();
        ASSERT_FALSE(controller->modeEdit) << headword.toStdString();
    }
    // Clicks a row of the entry list as the user does.
    void clickRow(int row) {
        // An item view takes its mouse events through its viewport, and visualRect() gives
        // viewport coordinates, so both come from the same widget. The window should be shown
        // before this, so that the rows have been laid out.
        UDEItemList* list = window->itemList();
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Answers the sheet on the window by one of its buttons.
    void answerSheet(const QString& button) {
        // Boxes answered earlier may still be children of the window, so visible ones alone count.
        QMessageBox* sheet = nullptr;
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) sheet = box;
        ASSERT_NE(sheet, nullptr);
        // Buttons are matched by the text shown. Callers therefore pass the localized string, such
        // as strings()("Cancel"), and not its key.
        for (QAbstractButton* b : sheet->buttons())
            if (b->text() == button) {
                // Returns straight after the click, because answering can close the sheet, and
                // neither it nor its button list should be touched afterwards.
                b->click();
                return;
            }
        FAIL() << "no button " << button.toStdString();
    }
    // Reads what the table shows, not what the controller holds. A row that isn't there gives an
    // empty string instead of a null item.
    QString listed(int row) { return window->itemList()->item(row, 0) ? window->itemList()->item(row, 0)->text() : QString(); }

    // Members are destroyed in reverse order, so the service declared first outlives the clients
    // that talk to it, and the folder outlives the module process.
    StandInService service;
    QTemporaryDir dir;
    QString folder, styleFile;
    QProcess module;
    std::unique_ptr<translate::QKTDictionary> server;
    std::unique_ptr<UDEAppController> controller;
    std::unique_ptr<UDEMainWindow> window;
    // Alerts in the order they were raised, with none removed. Tests therefore count up: after two
    // questions the next one is alerts[2].
    std::vector<SyncAlert> alerts;
};

// Follows one word the whole way: another process sends it, the controller opens a new entry for
// it, the saved file is read by the translation program, and the Japanese word comes out in its
// result.
TEST_F(ShellTest, AWordFromAnotherProcessBecomesANounThatTextengineTranslates) {
    // a.eud2 and b.jud2 only, and the first one chosen at start.
    QStringList popup;
    for (int i = 0; i < window->dictionaryPopup()->count(); ++i) popup << window->dictionaryPopup()->itemText(i);
    EXPECT_EQ(popup, (QStringList{"a.eud2", "b.jud2"}));
    EXPECT_EQ(controller->selectedRecord()->name(), "a.eud2");
    // Moves away from a.eud2 first, so that the request has to switch the dictionary back;
    // otherwise the later check on the selection would prove nothing.
    choose("b.jud2");
    ASSERT_EQ(window->toolbar().newModeJE(), true);
    window->show();

    // The port is opened in the test's own process, under the code the editor uses. The sender
    // below can thus address it by this process's id.
    messaging::EventPort port(messaging::fourCC("mUD8"), messaging::typeApplication, QStringLiteral("Vizuzuruz"));
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    installVizuzuruzEvents(port, *controller);
    QProcess send;
    // The name is sent as A.EUD2 while the file is a.eud2. The request must find it regardless of
    // case, unlike the folder listing, which is strict about the case of an extension.
    send.start(testpeers::sendProgram(), {"--no-reply", QString::number(::getpid()), "misc", "zRud",
                                          "udQU=aspirinol", "udNA=A.EUD2"});
    // Waits by polling instead of waitForFinished(), because the port that receives the event
    // lives in this very process and must be served meanwhile.
    ASSERT_TRUE(waitFor([&] { return send.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    // With no reply asked for, the sender's exit doesn't show that the request was handled.
    // Entering edit mode does.
    ASSERT_TRUE(waitFor([&] { return controller->modeEdit; }));
    EXPECT_EQ(controller->selectedRecord()->name(), "a.eud2");
    EXPECT_EQ(window->dictionaryPopup()->currentText(), "a.eud2");
    EXPECT_EQ(controller->currentTag, 0);
    EXPECT_EQ(window->shownTab(), 0);
    auto* headword = window->pane(0)->findChild<QLineEdit*>();
    ASSERT_NE(headword, nullptr);
    EXPECT_EQ(headword->text(), "aspirinol");
    // Unlike a choice in the pop-up, the hand-over leaves the New control as it was.
    EXPECT_TRUE(window->toolbar().newModeJE());
    EXPECT_FALSE(testsupport::saveWindowPicture(*window, "vizuzuruz-added-word").empty());
    // The handlers act on the controller. They are removed before the entry is finished, and
    // before the port goes out of scope.
    removeVizuzuruzEvents(port);

    UDEItemEBase& noun = *controller->ejPane(0);
    type(noun, noun.translationField, QString::fromUtf8("アスピリノール"));
    controller->entrySave();
    EXPECT_FALSE(controller->modeEdit);
    ASSERT_EQ(headwords(*controller), QStringList{"aspirinol"});
    EXPECT_EQ(controller->itemArray().translateLoc(0), QString::fromUtf8("アスピリノール"));
    EXPECT_EQ(controller->dictRows()[0].count, 1);
    EXPECT_EQ(window->dictList()->item(0, 1)->text(), "1");
    // A stored new entry is listed but not selected.
    EXPECT_EQ(controller->selectedRow(), -1);

    // An installation whose style names a.eud2, as the suite manager writes it.
    using platform::PlistArray;
    using platform::PlistDict;
    using platform::PlistValue;
    // The translation program finds the dictionary in two steps: the path list under this root
    // gives the folder, and the style file gives the name a.eud2 within it. Both are needed.
    const QString root = dir.filePath("root");
    const QString pathPlist = root + "/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pathPlist).path()));
    platform::writePlistFile(pathPlist.toStdString(),
                             PlistValue(PlistDict{{"DictionaryPath", PlistValue(PlistDict{{"UserDictionaryFolder",
                                                                                          PlistValue(folder.toStdString())}})},
                                                  {"DocumentsFolder", PlistValue("~/Documents")}}));
    PlistValue ej(PlistDict{{"Opt1", PlistValue(1)}, {"UD", PlistValue(PlistArray{PlistValue("a.eud2")})}});
    const QString style = dir.filePath("style.plist");
    platform::writePlistFile(style.toStdString(), PlistValue(PlistDict{{"Style", PlistValue(PlistArray{PlistValue(
                                                                                   PlistDict{{"ID", PlistValue(0)}, {"EJ", ej}})})}}));
    QProcess engine;
    // Starts from the current environment and changes one variable, so that the program keeps
    // whatever else it needs to run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANTIDE_ROOT", root);
    engine.setProcessEnvironment(env);
    const QString result = dir.filePath("result.txt");
    engine.start(QString::fromUtf8(VIZUZURUZ_TEXTENGINE),
                 {"-m", "-i", style, "-E", "The patient took aspirinol.", "-Y", result});
    ASSERT_TRUE(engine.waitForFinished(60000));
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Standard output and the result file are joined before the search, so the checks cover text
    // from either place. The bytes are Mac Japanese and must become UTF-8 before they can be
    // compared with the literals.
    const QString out = QString::fromStdString(
        platform::macjapanese::toUtf8((engine.readAllStandardOutput() + file.readAll()).toStdString()));
    EXPECT_TRUE(out.contains(QString::fromUtf8("アスピリノール"))) << out.toStdString();
    // Rules out that the program ran on after failing to load the dictionary.
    EXPECT_FALSE(out.contains("User dictionary load error")) << out.toStdString();
}

// Runs the filters through the controller with stored entries, where the earlier table test calls
// the comparison directly. The same words are entered in both directions, so that mode 0 with "ab"
// can be seen to list nothing in one and "cab" in the other.
TEST_F(ShellTest, FiltersOfBothDirections) {
    addEj(er::kNoun, "cab", QString::fromUtf8("タクシー"));
    addEj(er::kNoun, "string", QString::fromUtf8("ひも"));
    addEj(er::kNoun, "ingot", QString::fromUtf8("鋳塊"));
    addEj(er::kNoun, "dog", QString::fromUtf8("犬"));
    addEj(er::kAdjective, "restful", QString::fromUtf8("静かな"));
    addEj(er::kPrePhrase, "at rest", QString::fromUtf8("安静時の"));
    ASSERT_EQ(controller->itemArray().count(), 6);

    struct Case {
        int mode;
        const char* query;
        QStringList listed;
    };
    // Empty queries must list nothing, even in mode 2, because no stored headword is empty.
    const Case ejCases[] = {{0, "ab", {}}, {1, "ing", {"string"}}, {2, "Dog", {}}, {2, "dog", {"dog"}},
                            {0, "", {}}, {1, "", {}}, {2, "", {}}, {3, "cab", {}}};
    for (const Case& c : ejCases) {
        // Mode and query are kept between calls, so each case sets both and none depends on the
        // one before.
        controller->directionAction(c.mode);
        controller->controlTextDidChange(c.query);
        QStringList got = headwords(*controller);
        got.sort();
        EXPECT_EQ(got, c.listed) << "E->J mode " << c.mode << " '" << c.query << "'";
    }
    EXPECT_TRUE(window->querySearch()->isEnabled());
    // Mode 4 lists everything whatever the query says, so the search field is turned off. It also
    // clears the way for the part-of-speech checks, which would otherwise be narrowed by the last
    // text filter.
    controller->directionAction(4);
    EXPECT_FALSE(window->querySearch()->isEnabled());
    // The adjective filter lists code 2, not code 6, although both use the adjective record.
    controller->posAction(er::kAdjective);
    EXPECT_EQ(headwords(*controller), QStringList{"restful"});
    // 100 is the choice that lists every part of speech in the English-to-Japanese menu; all six
    // entries come back.
    controller->posAction(100);
    EXPECT_EQ(controller->itemArray().count(), 6);
    // The table and the controller's array must be in the same order, because a clicked row number
    // is used as an index into the array.
    EXPECT_EQ(listed(0), headwords(*controller)[0]);

    choose("b.jud2");
    addJeNoun("cab", "taxi");
    addJeNoun("string", "string");
    addJeNoun("ingot", "ingot");
    addJeNoun("dog", "dog");
    const Case jeCases[] = {{0, "ab", {"cab"}}, {1, "ing", {"string"}}, {2, "Dog", {}}, {0, "", {}}, {3, "cab", {}}};
    for (const Case& c : jeCases) {
        controller->directionAction(c.mode);
        controller->controlTextDidChange(c.query);
        QStringList got = headwords(*controller);
        got.sort();
        EXPECT_EQ(got, c.listed) << "J->E mode " << c.mode << " '" << c.query << "'";
    }
    controller->directionAction(4);
    // Japanese parts of speech are tagged from 100 up: 101 is the noun, which matches all four
    // entries, and 113 is the suffix, which matches none.
    controller->posAction(101);
    EXPECT_EQ(controller->itemArray().count(), 4);
    controller->posAction(113);
    EXPECT_EQ(controller->itemArray().count(), 0);
    // Each menu keeps its own choice.
    choose("a.eud2");
    // The Japanese menu was left at 113 above. Were the choice shared, this dictionary would now
    // be filtered by it instead of by its own 100.
    EXPECT_EQ(controller->posFilter(), 100);
    EXPECT_EQ(window->posPopup()->currentData().toInt(), 100);
}

// Takes the same click through three states: viewing, entering a new entry and changing a stored
// one. While something is being edited, the click must raise the question and leave the selection
// and the pane alone until it is answered. Deleting then goes through its own question.
TEST_F(ShellTest, ClickingARowWhileEnteringAsksToSaveAndKeepsTheSelection) {
    addEj(er::kNoun, "catheter", QString::fromUtf8("カテーテル"));
    addEj(er::kVerb, "administer", QString::fromUtf8("投与する"));
    window->show();
    // Clicks are aimed at positions on the screen, so the window has to be exposed before the
    // first one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Viewing: a click shows the row's entry in its pane.
    const int verbRow = listed(0) == "administer" ? 0 : 1;
    clickRow(verbRow);
    EXPECT_EQ(controller->selectedRow(), verbRow);
    EXPECT_EQ(window->shownTab(), er::kVerb);
    EXPECT_EQ(controller->ejPane(er::kVerb)->originalField.text, "administer");

    // Entering: the click asks, and neither the selection nor the pane changes.
    controller->entryEjNew();
    // Starting a new entry clears the selection, so no stored row looks as if it were being
    // edited.
    EXPECT_TRUE(window->itemList()->selectionModel()->selectedRows().isEmpty());
    type(*controller->ejPane(0), controller->ejPane(0)->originalField, "stent");
    clickRow(1 - verbRow);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, strings()("Save Selected Entry."));
    EXPECT_EQ(alerts[0].buttons, (QStringList{strings()("Save"), strings()("NotSave"), strings()("Cancel")}));
    // Set while a question is open, and cleared again by the answer, as checked after Cancel.
    EXPECT_TRUE(controller->panelFlag);
    EXPECT_TRUE(window->itemList()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(controller->selectedRow(), -1);
    EXPECT_EQ(window->shownTab(), 0);
    // Cancel ends the entry without storing it; the typed text stays in view mode.
    answerSheet(strings()("Cancel"));
    EXPECT_FALSE(controller->modeEdit);
    EXPECT_FALSE(controller->panelFlag);
    EXPECT_EQ(controller->itemArray().count(), 2);
    EXPECT_EQ(controller->ejPane(0)->originalField.text, "stent");
    EXPECT_FALSE(controller->ejPane(0)->originalField.editable);

    // Changing: the selection stays on the row being changed; "Save" stores the change.
    clickRow(verbRow);
    controller->entryEdit();
    EXPECT_TRUE(controller->modeUpdate);
    EXPECT_FALSE(window->toolbar().item("toolbarItemEdit")->isEnabled());
    EXPECT_TRUE(window->toolbar().item("toolbarItemSave")->isEnabled());
    type(*controller->ejPane(er::kVerb), controller->ejPane(er::kVerb)->translationField, QString::fromUtf8("投薬する"));
    clickRow(1 - verbRow);
    ASSERT_EQ(alerts.size(), 2u);
    // value(0) on an empty selection gives an invalid index with row -1, so a lost selection fails
    // the check instead of reading past the list.
    EXPECT_EQ(window->itemList()->selectionModel()->selectedRows().value(0).row(), verbRow);
    EXPECT_FALSE(testsupport::saveWindowPicture(*window, "vizuzuruz-save-question").empty());
    answerSheet(strings()("Save"));
    EXPECT_FALSE(controller->modeEdit);
    ASSERT_EQ(controller->itemArray().count(), 2);
    // Gathers both translations, because the position of the changed row isn't fixed.
    QStringList translations;
    for (int i = 0; i < 2; ++i) translations << controller->itemArray().translateLoc(i);
    EXPECT_TRUE(translations.contains(QString::fromUtf8("投薬する"))) << translations.join(",").toStdString();

    // Delete asks first; "Cancel" keeps the entry, "Delete" removes it.
    clickRow(0);
    controller->entryDelete();
    controller->entryDelete();  // a second press while the question is up asks nothing more
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].buttons, (QStringList{strings()("Delete"), strings()("Cancel")}));
    answerSheet(strings()("Cancel"));
    EXPECT_EQ(controller->itemArray().count(), 2);
    // The earlier Cancel has ended the first question, so this press asks again. Had the flag
    // stayed set, it would be ignored like the second press above.
    controller->entryDelete();
    ASSERT_EQ(alerts.size(), 4u);
    answerSheet(strings()("Delete"));
    EXPECT_EQ(controller->itemArray().count(), 1);
    EXPECT_EQ(controller->selectedRow(), -1);
}

// A change is sent to the service with the old entry beside the new one, so that the old one is
// replaced. The test looks at the service's copy, since the local list would look right even if
// the old entry had stayed there.
TEST_F(ShellTest, ChangingAJapaneseEntrySendsTheEntryAsItWasToTheService) {
    choose("b.jud2");
    addJeNoun(QString::fromUtf8("けつあつ"), "blood pressure");
    ASSERT_EQ(controller->itemArray().count(), 1);
    // Proves that saving a new entry has already uploaded it. Without this, its absence at the end
    // would mean nothing.
    ASSERT_NE(server->exportUsrDic("M_0001.jud2")->find("blood pressure"), std::string::npos);

    // Asks permission and then sets the row, the two steps a selection in the table goes through,
    // here without a click.
    ASSERT_TRUE(controller->tableViewShouldSelectRow(0));
    controller->setSelectedRow(0);
    EXPECT_EQ(controller->currentTag, 101);
    auto& noun = controller->tj().tjNoun;
    EXPECT_EQ(noun.tjYakugoField.text, "blood pressure");
    controller->entryEdit();
    type(noun, noun.tjYakugoField, "BP");
    // The list is drawn again while the change is typed; what goes to the service as the old
    // entry is still the one shown when Edit started.
    controller->reloadData();
    EXPECT_EQ(noun.tjYakugoField.text, "BP");
    controller->entrySave();
    EXPECT_FALSE(controller->modeEdit);
    // The message reads the first alert, which is safe because it is built only if the check
    // fails, and then there is one.
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    const std::string stored = *server->exportUsrDic("M_0001.jud2");
    // Searched with its brackets, so that BP has to be the whole text of an element and not a part
    // of a longer one.
    EXPECT_NE(stored.find(">BP<"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("blood pressure"), std::string::npos) << stored;
    EXPECT_EQ(controller->itemArray().translateLoc(0), "BP");

    // The same headword again is refused and stays in edit mode.
    controller->entryJeNew();
    type(noun, noun.tjMidashiField, QString::fromUtf8("けつあつ"));
    // The translation differs from the stored one, so it is the headword that makes the entry a
    // duplicate.
    type(noun, noun.tjYakugoField, "tension");
    controller->entrySave();
    EXPECT_TRUE(controller->modeEdit);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, tjStatusMessage(strings(), 1));
    EXPECT_TRUE(noun.tjMidashiField.editable);
}

// A failed local save must not cost the user what was typed: the entry stays open with its text,
// and the alert names the local store.
TEST_F(ShellTest, AStoreThatRefusesTheEntryKeepsItInEditMode) {
    // The damage is done after the controller has listed the dictionary, so b.jud2 can still be
    // chosen and the failure comes when the entry is saved.
    QFile damaged(folder + "/b.jud2");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    choose("b.jud2");
    controller->entryJeNew();
    auto& noun = controller->tj().tjNoun;
    type(noun, noun.tjMidashiField, QString::fromUtf8("みゃく"));
    type(noun, noun.tjYakugoField, "pulse");
    controller->entrySave();
    EXPECT_TRUE(controller->modeEdit);
    // back() needs at least one alert. The check is on the last one, so earlier alerts don't
    // matter.
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, strings()("UD Save Error Local"));
    EXPECT_EQ(noun.tjYakugoField.text, "pulse");
}

// Walks through the states that turn commands on and off: nothing selected, a new entry open, a
// stored entry, and an empty dictionary. The menus are asked through the controller, and the
// window's own items are compared with it in places.
TEST_F(ShellTest, MenusToolbarAndPanesFollowTheDictionaryAndTheModes) {
    // English-to-Japanese: no import, no export.
    EXPECT_FALSE(controller->validateMenuItem(kMenuImport));
    EXPECT_FALSE(controller->validateMenuItem(kMenuExport));
    EXPECT_FALSE(controller->validateMenuItem(kMenuEdit));
    EXPECT_FALSE(controller->validateMenuItem(kMenuSave));
    EXPECT_FALSE(controller->validateMenuItem(kMenuDelete));
    EXPECT_TRUE(controller->validateMenuItem(kMenuNew));
    EXPECT_FALSE(window->toolbar().newModeJE());
    EXPECT_FALSE(window->menuItem(kMenuExport)->isEnabled());

    // A Japanese-to-English New from an English-to-Japanese dictionary switches to b.jud2; the
    // suffix pane's pop-up shows the suffix.
    controller->entryJeNew();
    EXPECT_EQ(controller->selectedRecord()->name(), "b.jud2");
    EXPECT_TRUE(window->toolbar().newModeJE());
    EXPECT_EQ(window->shownTab(), 101);
    // The suffix pane isn't the one shown yet. Its pop-up must already stand at 13, or it would
    // contradict the pane once that opens.
    EXPECT_EQ(controller->tj().tjSuffix.tjHinshi.selectedTag(), 13);
    EXPECT_TRUE(controller->validateMenuItem(kMenuSave));
    EXPECT_TRUE(controller->validateMenuItem(kMenuImport));
    EXPECT_FALSE(controller->validateMenuItem(kMenuExport));  // empty
    controller->tj().tjSuffix.tjHinshi.selectTag(13);
    // Choosing the tag and running the action are separate steps here, as a user's choice would do
    // both. The action turns 13 into pane 100 + 13 = 113.
    controller->tj().tjNoun.tjHinshi.selectTag(13);
    controller->tj().tjNoun.actionTJHinshi();
    EXPECT_EQ(controller->currentTag, 113);
    EXPECT_EQ(window->shownTab(), 113);
    // Goes back to the noun pane within the same new entry, so that what is saved below is a noun.
    controller->changePartOfSpeechJ(101);
    auto& noun = controller->tj().tjNoun;
    type(noun, noun.tjMidashiField, QString::fromUtf8("みゃく"));
    type(noun, noun.tjYakugoField, "pulse");
    controller->entrySave();
    EXPECT_TRUE(controller->validateMenuItem(kMenuExport));
    EXPECT_TRUE(window->menuItem(kMenuExport)->isEnabled());

    // The export writes the file and says so; the import adds its entries and offers the upload.
    const QString exported = dir.filePath("UDExport.xml");
    EXPECT_TRUE(controller->procExportFile(exported));
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts.back().title, strings()("ExportTitle"));
    EXPECT_EQ(alerts.back().message, strings()("ExportBody"));
    ASSERT_NE(controller->itemArray().count(), 0);
    controller->tableViewShouldSelectRow(0);
    controller->setSelectedRow(0);
    controller->entryDelete();
    // Answers the question through its callback, since the window isn't shown in this test. The
    // value 1 confirms the deletion, as the empty list after it shows.
    alerts.back().done(1);
    EXPECT_EQ(controller->itemArray().count(), 0);
    // The dictionary was emptied first, so the headword found afterwards can have come from the
    // file alone.
    controller->procImportFile(exported);
    EXPECT_EQ(headwords(*controller), QStringList{QString::fromUtf8("みゃく")});
    EXPECT_EQ(alerts.back().title, strings()("Start Import to Server Header"));

    // The English-to-Japanese pane follows its pop-up: the verb pane shows the verb.
    choose("a.eud2");
    EXPECT_FALSE(window->toolbar().newModeJE());
    // The toolbar's New follows the direction it is set to. Choosing a.eud2 has just set it to
    // English to Japanese, hence pane 0.
    window->toolbar().item("toolbarItemNew")->click();
    EXPECT_TRUE(controller->modeEdit);
    EXPECT_EQ(window->shownTab(), 0);
    controller->ejPane(0)->partOfSpeech.selectTag(er::kVerb);
    controller->ejPane(0)->selectPartOfSpeech();
    EXPECT_EQ(controller->currentTag, er::kVerb);
    EXPECT_EQ(window->shownTab(), er::kVerb);
    // Each pane has its own pop-up, so the pane switched to must be brought to the same choice as
    // the one left behind.
    EXPECT_EQ(controller->ejPane(er::kVerb)->partOfSpeech.selectedTag(), er::kVerb);
    EXPECT_FALSE(window->toolbar().item("toolbarItemEdit")->isEnabled());
    EXPECT_FALSE(window->toolbar().item("toolbarItemDelele")->isEnabled());
}

// Carries a font from one preferences object to another through the stored name alone, as happens
// between two runs of the program.
TEST(UDPrefController, AChosenFontIsTheEntryFontOfTheNextStart) {
    testsupport::testApplication<QApplication>();
    // A font that is not installed falls back to an installed Japanese one.
    const QFont fallback = entryFont("HiraKakuPro-W3");
    EXPECT_TRUE(QFontDatabase::hasFamily(fallback.family())) << fallback.family().toStdString();
    EXPECT_EQ(fallback.pointSizeF(), 13.0);
    QString stored;
    auto localize = [](const QString& key) { return strings()(key); };
    {
        // Starts with no stored name and writes each choice into the local string. The inner scope
        // ends this object before the next is made, so nothing but that string can pass the choice
        // on.
        UDPrefController pref(QString(), [&stored](const QString& name) { stored = name; }, localize);
        QString other;
        // Takes the first installed family other than the fallback. With the fallback itself, the
        // last check would pass even if nothing had been stored.
        for (const QString& family : QFontDatabase::families())
            if (family != fallback.family() && other.isEmpty()) other = family;
        ASSERT_FALSE(other.isEmpty());
        QFont chosen(other);
        chosen.setPointSizeF(13.0);
        pref.changeFont(chosen);
        EXPECT_EQ(stored, chosen.family());
        // Only the start is compared, so the field may show more after the family name.
        EXPECT_TRUE(pref.fontField()->text().startsWith(chosen.family()));
    }
    UDPrefController next(stored, {}, localize);
    EXPECT_EQ(next.fontInfo().family().toStdString(), stored.toStdString());
}

// The string holds x, y, width and height, not the right and bottom edges. Text with too few
// numbers, with words, or with a zero width gives no frame.
TEST(UDEFrame, SavedFrameStrings) {
    EXPECT_EQ(frameString(QRect(40, 50, 720, 520)), "40 50 720 520");
    EXPECT_EQ(frameFromString("40 50 720 520"), QRect(40, 50, 720, 520));
    for (const char* bad : {"", "40 50 720", "a b c d", "0 0 0 10"}) EXPECT_FALSE(frameFromString(bad)) << bad;
}

// The staged program: its help and desktop entry; started offscreen it launches the module,
// takes a word from another process, and reopens with the frame it had when it last quit.
TEST(VizuzuruzApp, StartsWithTheModuleTakesAWordAndKeepsItsFrame) {
    // Run apart from the start below, with no prepared home folder: help must print and exit with
    // 0 by itself.
    const auto help = testsupport::runProgram(QStringLiteral(VIZUZURUZ_APP "/Contents/MacOS/Vizuzuruz"), {"--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exitCode, 0);
    EXPECT_TRUE(help->out.contains("user dictionaries"));
    EXPECT_TRUE(testsupport::readAll(VIZUZURUZ_APP "/Contents/Resources/Vizuzuruz.desktop")
                    .contains("Exec=\"" VIZUZURUZ_APP "/Contents/MacOS/Vizuzuruz\""));

    QTemporaryDir home;
    const QString run = home.filePath("run");
    ASSERT_TRUE(QDir().mkpath(run));
    // The runtime folder must belong to its owner alone; the XDG rules ask for mode 0700.
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString prefs = home.filePath("Library/Preferences");
    ASSERT_TRUE(QDir().mkpath(prefs));
    const QString defaults = prefs + "/jp.orvantide.Vizuzuruz.plist";
    // Stands for the frame saved by an earlier run. The same string is expected back at the end.
    platform::writePlistFile(defaults.toStdString(), platform::PlistDict{{"UDFrameSize", platform::PlistValue("40 50 720 520")}});
    const QString userFolder = home.filePath("Library/Application Support/Orvantide/Hesperon/UserDictionary");
    ASSERT_TRUE(QDir().mkpath(userFolder));
    ASSERT_TRUE(QFile::copy(EJ_STATIONERY, userFolder + "/a.eud2"));
    ASSERT_TRUE(QFile::copy(VIZUZURUZ_STATIONERY, userFolder + "/b.jud2"));
    // An installation of the path list and the module stand-in only.
    const QString root = home.filePath("root");
    const QString hesperon = "/Library/Application Support/Orvantide/Hesperon";
    ASSERT_TRUE(QDir().mkpath(root + hesperon + "/Modules"));
    ASSERT_TRUE(QFile::copy(ORVANTIDE_TEST_ROOT + hesperon + "/HesperonPath.plist", root + hesperon + "/HesperonPath.plist"));
    ASSERT_TRUE(QFile::link(VIZUZURUZ_UDMODULE, root + hesperon + "/Modules/UserDictionaryEJ.app"));

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, runtime folder and installation root all point into the temporary folder, so the
    // program neither reads nor changes the user's real settings and dictionaries.
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", run);
    env.insert("ORVANTIDE_ROOT", root);
    // Needs no display, so the test can run where there is no desktop.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORVANTIDE_LAUNCH_POLL", "100:50");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(VIZUZURUZ_APP "/Contents/MacOS/Vizuzuruz"), {});
    ASSERT_TRUE(app.waitForStarted(5000));

    // The module it launched, and the editor itself, in the private process registry. The
    // module outlives the editor, as it does in the suite: the test ends it.
    std::optional<messaging::RegisteredProcess> module, editor;
    // Ends the module on whichever path the test is left, including a failed assertion. It refers
    // to the variable instead of copying it, because the process is found later; if it never is,
    // there is nothing to signal.
    struct EndModule {
        std::optional<messaging::RegisteredProcess>& module;
        ~EndModule() {
            if (module) ::kill(module->pid, SIGTERM);
        }
    } endModule{module};
    {
        // The lookup runs in the test's process and would search the user's own registry. For this
        // scope it is pointed at the folder the editor was given.
        testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", run.toStdString());
        // Both lookups are repeated on each round, since the editor and the module register at
        // different times.
        ASSERT_TRUE(waitFor([&] {
            module = messaging::ProcessRegistry::find(messaging::fourCC("ZXue"));
            editor = messaging::ProcessRegistry::find(messaging::fourCC("mUD8"));
            return module && editor;
        }, 15000));
    }
    EXPECT_EQ(editor->pid, static_cast<pid_t>(app.processId()));
    QProcess send;
    // The sender needs the same environment, because it finds the editor by its code in that
    // private registry and not by a process id as in the earlier test.
    send.setProcessEnvironment(env);
    send.start(testpeers::sendProgram(), {"--no-reply", "mUD8", "misc", "zRud", "udQU=aspirinol", "udNA=A.EUD2"});
    ASSERT_TRUE(send.waitForFinished(10000));
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    // An event the editor answers, sent after it: once the answer is back, the request before it
    // has been handled.
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(testpeers::sendProgram(), {"mUD8", "misc", "prob"});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_TRUE(probe.readAllStandardError().contains("status -1708"));  // not handled, but answered
    // Handling the request must not have ended the editor; otherwise the signal below would go to
    // a process that is already gone.
    ASSERT_EQ(app.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    // The termination signal has to lead to an ordinary quit. Had it simply killed the process,
    // the exit status would not be NormalExit and no settings could have been written on the way
    // out.
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const auto written = platform::tryReadPlistFile(defaults.toStdString());
    ASSERT_TRUE(written);
    // Read after the process has ended, when the file is final. An unchanged string means that the
    // frame went through a start and a quit without drifting.
    EXPECT_EQ(written->stringAt("UDFrameSize"), "40 50 720 520");
}

}  // namespace
}  // namespace vizuzuruz
