// The confirmation column and its back-translations, the selection-translation drawer, the
// alternative-translation drawer, the alternative-word drawer with its learning requests (to a
// fake text server module and to the stand-in service) and the template-word drawer of a
// document window, over textengine and the stand-in service; each drawer is saved as a
// picture.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/WordDrawers.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/views/PanelViews.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFontMetricsF>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>

using namespace editortest;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// Document windows are driven here as a user would drive them, by commands, clicks and key
// presses, and the result is read from three places: the row storages, the drawers' own state and
// the request and result files of the engine bridge. A row's word records link stretches of its
// source and translation; a click looks them up to fill a drawer, and a choice there rewrites the
// text and moves the records after it. Many checks therefore begin by putting a row's text, flags
// and records in step with each other. Tests with a second window make sure that a drawer acts on
// its own document.
class EditorDrawersTest : public EngineWindowTest {
protected:
    DocumentWindow& open(const QStringList& sources) {
        DocumentWindow& w = openWindow(sources);
        // Opening leaves the document marked as unedited, so a later isDocumentEdited() tells
        // about the step under test and not about filling the rows.
        w.document().updateChangeCount(false);
        return w;
    }
    // What the bridge's back-translation file holds first.
    static QString confirmed(MyDocument& doc) {
        // Call this after a back-translation has written its result: the "Sentence" array is taken
        // to be there and to hold an entry. A missing "Rst" gives an empty string.
        const PlistValue file = platform::readPlistFile(doc.bridge().confirmPath().toStdString());
        return QString::fromStdString(file.arrayAt("Sentence")->front().stringAt("Rst").value_or(""));
    }
};

TEST_F(EditorDrawersTest, TheConfirmationCommandTogglesTheColumnAndTheAutomaticMode) {
    DocumentWindow& w = open({"Fever."});
    MyDocument& doc = w.document();
    // The starting state is read and not assumed, so the checks hold whether the column begins
    // shown or hidden. Column and automatic mode must start alike, as the command switches both.
    const bool initially = doc.threeSeparate();
    EXPECT_EQ(doc.modeConfTrans(), initially);
    doc.perform(QStringLiteral("confirmTranslation:"));
    EXPECT_EQ(doc.threeSeparate(), !initially);
    EXPECT_EQ(doc.modeConfTrans(), !initially);
    // The toolbar item names what the next use will do: with the column now shown it offers to
    // take the confirmation away.
    EXPECT_EQ(w.conToolbarItem()->text(),
              controller().localizedString(!initially ? "UnConfirmTranslationTool" : "ConfirmTranslationTool"));
    EXPECT_EQ(w.viewAt(0, ZEPane::Confirmation)->isVisible(), !initially);
    // Whichever way the first toggle went, the part below needs the column open.
    if (!doc.threeSeparate()) doc.perform(QStringLiteral("confirmTranslation:"));
    ASSERT_TRUE(doc.threeSeparate());
    EXPECT_EQ(w.conToolbarItem()->text(), controller().localizedString("UnConfirmTranslationTool"));

    // The switch off: the column stays, the automatic mode stops.
    w.zeConfTransMode()->button(1)->click();
    EXPECT_TRUE(doc.threeSeparate());
    EXPECT_FALSE(doc.modeConfTrans());

    // During a run the command does nothing.
    doc.setThreadFlag(true);
    doc.perform(QStringLiteral("confirmTranslation:"));
    EXPECT_TRUE(doc.threeSeparate());
    // The flag is taken back so that the window does not close as if a run were still going on.
    doc.setThreadFlag(false);
}

TEST_F(EditorDrawersTest, ABackTranslationFillsTheStorageAndAFailureKeepsIt) {
    DocumentWindow& w = open({"Fever."});
    MyDocument& doc = w.document();
    // This is the text storage of the row's confirmation column, which a back-translation writes
    // into directly.
    QTextDocument* con = doc.sentenceArray().conStorageAtIndex(0);
    con->setPlainText(QStringLiteral("old"));
    doc.updateChangeCount(false);
    // The Japanese text goes to the stand-in service, which is not running: nothing changes,
    // and the status line says why.
    EXPECT_FALSE(doc.doConfirmTranslation(QStringLiteral("患者は発熱を訴えた。"), false, con));
    EXPECT_EQ(con->toPlainText(), QStringLiteral("old"));
    // The message is filled with two values, the number of failed sentences, here 1, and the
    // reason. The comparison uses the localized strings, so it does not depend on the wording.
    EXPECT_EQ(doc.status().text(), controller().localizedString("Status ConfirmFailed").arg(1).arg(controller().localizedString("Failure NoService")));

    // The flag true marks the text as English, which textengine handles without the service, so
    // this call can give a result where the one above could not.
    doc.doConfirmTranslation(QStringLiteral("The patient complained of fever. He rested."), true, con);
    EXPECT_NE(con->toPlainText(), QStringLiteral("old"));
    EXPECT_FALSE(con->toPlainText().isEmpty());
    // The text has two sentences, but the storage is compared with the first entry of the result
    // file.
    EXPECT_EQ(con->toPlainText(), confirmed(doc));  // only the first sentence's result
    // Back-translations are an aid beside the row, so filling the storage must not mark the
    // document as edited. The change flag was cleared above, after "old" was put in.
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_F(EditorDrawersTest, ASelectionIsTranslatedInTheDrawerByThePanesLanguage) {
    // Translating a selection as it is made depends on this preference, so it has to be on before
    // the keys are sent.
    controller().prefController().setSwitch(ZEPrefController::SelectionRangeTranslate, true);
    DocumentWindow& w = open({"The patient complained of fever."});
    MyDocument& doc = w.document();
    ZEAltTransController& alt = doc.altTransController();
    // The alternative-translation drawer is opened first so that the test can see it give way when
    // the selection drawer opens.
    alt.open();
    ZETextView* source = w.viewAt(0, ZEPane::Source);
    source->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTextCursor c = source->textCursor();
    // In "The patient complained of fever." the word "patient" starts at 4 and has 7 letters, so
    // seven steps of Shift-Right select 4 to 11.
    c.setPosition(4);
    source->setTextCursor(c);
    // Shift-Right twice: one selection translation at a time.
    for (int i = 0; i < 7; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        QApplication::sendEvent(source, &right);
    }
    // The key presses only set the translation going. The flag stays up until the event loop has
    // run, which keeps further selection changes from starting another one meanwhile.
    EXPECT_TRUE(source->threadSelectTrans());
    QCoreApplication::processEvents();
    EXPECT_FALSE(source->threadSelectTrans());

    ZEConfTransController& drawer = doc.confTransController();
    EXPECT_EQ(drawer.state(), ZEDrawerModel::Open);
    EXPECT_EQ(alt.state(), ZEDrawerModel::Closed);
    EXPECT_EQ(drawer.srcText()->toPlainText(), QStringLiteral("patient"));
    EXPECT_FALSE(drawer.dstText()->toPlainText().isEmpty());
    // The drawer shows what the engine wrote to the back-translation file, the same file the
    // confirmation column uses.
    EXPECT_EQ(drawer.dstText()->toPlainText(), confirmed(doc));
    EXPECT_FALSE(drawer.inProgress());

    // The translation pane of an English row holds Japanese: it goes to the (absent) service,
    // and the drawer shows an empty translation.
    doc.translationSelectionRange(QStringLiteral("発熱"), 1);
    // The translation of "patient" must be gone: were it left standing, it would look like the
    // translation of 発熱.
    EXPECT_TRUE(drawer.dstText()->toPlainText().isEmpty());
    testsupport::saveWindowPicture(w, "editor-selection-drawer");
}

TEST_F(EditorDrawersTest, AlternativesAreAskedForTheSelectionAndAppliedToTheirRow) {
    DocumentWindow& w = open({"The patient complained of fever and chills.", "Rest."});
    MyDocument& doc = w.document();
    doc.setCurrentLine(0);
    doc.perform(QStringLiteral("alternateTranslation:"));
    // The request is read back from the bridge's file, which shows what the engine was asked
    // whatever it answered.
    const PlistValue request = platform::readPlistFile(doc.bridge().alternatePath().toStdString());
    // With no text selected both ends are 0, which stands for the row as a whole.
    EXPECT_EQ(request.integerAt("Start"), 0);
    EXPECT_EQ(request.integerAt("End"), 0);
    ZEAltTransController& drawer = doc.altTransController();
    EXPECT_EQ(drawer.state(), ZEDrawerModel::Open);

    ZETextView* source = w.viewAt(0, ZEPane::Source);
    QTextCursor c = source->textCursor();
    c.setPosition(10);
    c.setPosition(15, QTextCursor::KeepAnchor);
    source->setTextCursor(c);
    doc.perform(QStringLiteral("alternateTranslation:"));
    const PlistValue selected = platform::readPlistFile(doc.bridge().alternatePath().toStdString());
    // Positions 10 to 15 cut through "patient" and "complained" (the letter t, a space and "com").
    // They must arrive as they are, not widened to whole words.
    EXPECT_EQ(selected.integerAt("Start"), 10);
    EXPECT_EQ(selected.integerAt("End"), 15);

    // A choice after moving to another row goes to the row of the alternatives, marks the
    // document edited; the same choice from another document's drawer changes nothing here.
    PlistArray alternatives{PlistDict{{"Rst", "患者は発熱と悪寒を訴えた。"}, {"PosInf", PlistArray{PlistDict{{"sPtr", 4}}}}},
                            PlistDict{{"Rst", "別訳"}, {"PosInf", PlistArray{}}}};
    // The second argument ties the alternatives to row 0. A later choice goes by that number and
    // not by the current line, which is moved to row 1 next.
    drawer.setAltTrans(alternatives, 0);
    doc.setCurrentLine(1);
    doc.updateChangeCount(false);
    DocumentWindow& other = open({"Other."});
    // The other drawer gets the same alternatives and the same row number, so the document it
    // belongs to is all that tells the two choices apart.
    other.document().altTransController().setAltTrans(alternatives, 0);
    other.document().altTransController().selectedAltTrans(1);
    EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(0)->toPlainText(), QString());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(other.document().sentenceArray().dstStorageAtIndex(0)->toPlainText(), QStringLiteral("別訳"));

    // A row of -1 means that nothing is chosen. It must neither fail nor disturb the valid choice
    // that follows.
    drawer.selectedAltTrans(-1);
    drawer.selectedAltTrans(0);
    EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(0)->toPlainText(), QStringLiteral("患者は発熱と悪寒を訴えた。"));
    // The word records of the chosen alternative replace those of the row, since the old positions
    // would point into a text that is no longer there.
    EXPECT_EQ(doc.sentenceArray().postInfoAtIndex(0), alternatives[0].arrayAt("PosInf") ? *alternatives[0].arrayAt("PosInf") : PlistArray{});
    EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(1)->toPlainText(), QString());
    EXPECT_TRUE(doc.isDocumentEdited());
    testsupport::saveWindowPicture(w, "editor-alternative-translation-drawer");
}

// The row height is shared by the whole table and follows the longest text. The short second entry
// has no say in it.
TEST_F(EditorDrawersTest, AlternativeRowsAreSeventeenPointsPerLineOfTheWidest) {
    ZEAltTransController drawer;
    const QString text = QStringLiteral("an alternative translation of some length");
    const double width = QFontMetricsF(QFont()).horizontalAdvance(text);
    // The width is derived from the measured text and not fixed, so the line count is the same
    // with any default font. Half the text's width gives two lines, 2 x 17 = 34.
    drawer.setTableWidth(width / 2);
    drawer.setAltTrans(PlistArray{PlistDict{{"Rst", text.toStdString()}}, PlistDict{{"Rst", "short"}}}, 3);
    EXPECT_DOUBLE_EQ(drawer.rowHeight(), 34);
    EXPECT_EQ(drawer.objectValue(1), QStringLiteral("short"));
    drawer.setTableWidth(width * 2);
    // After the width changes, resizeColumn() works the height out again for the entries already
    // there. At twice the text's width one line is enough, so the height falls to 17.
    drawer.resizeColumn();
    EXPECT_DOUBLE_EQ(drawer.rowHeight(), 17);
    drawer.clearAltTrans();
    EXPECT_EQ(drawer.numberOfRows(), 0);
}

// --- alternative words

PlistValue alternative(const char* word, std::int64_t id) { return PlistValue(PlistDict{{"Wd", word}, {"mID", id}}); }

// A word record: its stretch in source and translation and its alternatives.
PlistValue wordRecord(std::int64_t s, std::int64_t sl, std::int64_t r, std::int64_t rl, PlistArray alternatives = {}) {
    // The record's own dictionary id is that of its first alternative, or 0 when it has none.
    // "dID" has to stay before "AltInf": the braces are evaluated from left to right, and the list
    // is moved away by the last entry.
    return PlistValue(PlistDict{{"sPtr", s}, {"sLen", sl}, {"rPtr", r}, {"rLen", rl}, {"sPOS", 1}, {"rPOS", 2},
                                {"dID", alternatives.empty() ? 0 : alternatives.front().integerAt("mID").value_or(0)},
                                {"AltInf", std::move(alternatives)}});
}

TEST_F(EditorDrawersTest, TheAlternativeWordTableCountsColoursAndNamesByDictionary) {
    ZEPrefController& prefs = controller().prefController();
    ZEAltWordController drawer(controller());
    // The information maps a dictionary id to its path. The path decides both how the dictionary
    // is counted (base, technical or user) and the name shown in the second column.
    const PlistValue dictInfoEJ(PlistDict{{"150", "/Dictionaries/pmd.ZRet"}, {"200", "/Dictionaries/cardio.dic"},
                                          {"5", "/Dictionaries/.pmda"}, {"10001", "/Users/u/mine.dic"}});
    const PlistValue dictInfoJE(PlistDict{{"1", "builtin://je/base"}, {"3", "/u/x_user1.lpuje"}, {"4", "/d/pharma.lpuje"}});
    // A null argument leaves that direction's information alone, so the two calls together set
    // both. The check after them makes sure that the second did not drop what the first had given.
    drawer.setDictInfo(&dictInfoEJ, nullptr);
    drawer.setDictInfo(nullptr, &dictInfoJE);  // each one given replaces its own
    ASSERT_TRUE(drawer.dictInfoEJ());

    // One filling of the table: the alternatives as pairs of word and dictionary id, the three
    // counts, and what each row must show.
    struct Case {
        const char* name;
        bool english;
        std::vector<std::pair<const char*, std::int64_t>> entries;
        int base, tech, user;
        std::vector<QColor> colors;  // by row
        std::vector<QString> dictionaries;
    };
    // The expected colours are read from the preferences, so the cases stay right when the default
    // colours change.
    const QColor normal = prefs.normalColor(), one = prefs.oneTechColor(), many = prefs.multiTechColor(), user = prefs.userColor();
    // The word of the first entry is the word in use, and the counts cover just its rows. In "one
    // technical", 熱 comes from 200 (technical) and 5 (base), so both counts are 1 and both rows
    // take the one-technical colour; 発熱 from 150 is neither counted nor coloured. With a Japanese
    // source the rows no longer share a colour: fever is user for 3, one-technical for 4 and
    // normal for 1 and 77.
    const Case cases[] = {
        // Two technical dictionaries give the word in use; another word stays in the normal colour.
        {"several technical", true, {{"熱", 150}, {"熱", 200}, {"発熱", 10001}}, 0, 2, 0, {many, many, normal},
         {localized("NameEPelmark6"), "cardio", "mine"}},
        {"one technical", true, {{"熱", 200}, {"熱", 5}, {"発熱", 150}}, 1, 1, 0, {one, one, normal},
         {"cardio", localized("NameEPelmarkAbbrev"), localized("NameEPelmark6")}},
        {"user", true, {{"熱", 10001}, {"発熱", 200}}, 0, 0, 1, {user, normal}, {"mine", "cardio"}},
        // Japanese source: each row by its own dictionary; an id the information lacks is of no kind.
        {"japanese", false, {{"fever", 3}, {"fever", 4}, {"fever", 1}, {"fever", 77}, {"pyrexia", 3}}, 1, 1, 1,
         {user, one, normal, normal, normal}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing removes the entries and counts of the case before but keeps the dictionary
        // information, which is set once for all cases.
        drawer.clearAltWord();
        for (size_t i = 0; i < c.entries.size(); ++i)
            drawer.addAltInfo(alternative(c.entries[i].first, c.entries[i].second), c.english, int(i));
        ASSERT_EQ(drawer.numberOfRows(), int(c.entries.size()));
        EXPECT_EQ(drawer.baseNum(), c.base);
        EXPECT_EQ(drawer.techNum(), c.tech);
        EXPECT_EQ(drawer.userNum(), c.user);
        for (size_t r = 0; r < c.colors.size(); ++r) {
            const ZEAltWordController::Cell word = drawer.objectValue(int(r), ZEAltWordController::WordColumn);
            EXPECT_EQ(word.text, QString::fromUtf8(c.entries[r].first));
            EXPECT_EQ(word.color, c.colors[r]) << r;
            // The dictionary column takes the colour of its row, so both cells are compared with
            // the same value.
            EXPECT_EQ(drawer.objectValue(int(r), ZEAltWordController::DictionaryColumn).color, c.colors[r]);
        }
        // The Japanese case gives no names, so this loop passes over it and only its counts and
        // colours are checked.
        for (size_t r = 0; r < c.dictionaries.size(); ++r)
            EXPECT_EQ(drawer.objectValue(int(r), ZEAltWordController::DictionaryColumn).text, c.dictionaries[r]);
    }

    // With the source type at 0 nothing is counted or coloured.
    prefs.setSourceSwitch(false);
    drawer.clearAltWord();
    drawer.addAltInfo(alternative("熱", 150), true, 0);
    drawer.addAltInfo(alternative("熱", 200), true, 1);
    EXPECT_EQ(drawer.numberOfRows(), 2);
    // The same two entries gave a count of 2 and the several-technical colour in the first case,
    // so the difference here comes from the source type.
    EXPECT_EQ(drawer.techNum(), 0);
    EXPECT_EQ(drawer.objectValue(0, ZEAltWordController::WordColumn).color, normal);
    // Without dictionary information the dictionary column is empty.
    ZEAltWordController bare(controller());
    bare.addAltInfo(alternative("熱", 150), true, 0);
    EXPECT_EQ(bare.objectValue(0, ZEAltWordController::DictionaryColumn).text, QString());
}

// The drawer changes between the match rate, nothing but titles, the message and the table. One
// drawer goes through them in turn, so each state also has to undo what the one before had hidden
// or written.
TEST_F(EditorDrawersTest, TheAlternativeWordDrawerShowsFourStates) {
    ZEAltWordController drawer(controller());
    const QString title = localized("ALT Title"), message = localized("ALT Message");
    ASSERT_FALSE(title.isEmpty());
    drawer.setOriginalWord(QStringLiteral("fever"));
    // The match rate takes the place of the original word: the word set just before is emptied and
    // its title hidden, and the rate goes into the message.
    drawer.setTMA(87);
    EXPECT_EQ(drawer.display().title, localized("TMA Title"));
    EXPECT_TRUE(drawer.display().originalTitleHidden);
    EXPECT_EQ(drawer.display().originalWord, QString());
    EXPECT_TRUE(drawer.display().message.contains(QStringLiteral("87%")));
    EXPECT_FALSE(drawer.display().messageHidden);
    EXPECT_TRUE(drawer.display().tableHidden);

    drawer.setHiddenAll(true);
    EXPECT_EQ(drawer.display().title, title);
    EXPECT_FALSE(drawer.display().originalTitleHidden);
    // The usual text is put back even though the message is hidden, so showing it again cannot
    // bring up the old match rate.
    EXPECT_EQ(drawer.display().message, message);
    EXPECT_TRUE(drawer.display().messageHidden);
    drawer.setHiddenAll(false);
    EXPECT_FALSE(drawer.display().messageHidden);
    EXPECT_TRUE(drawer.display().tableHidden);

    drawer.reloadData();  // no entries: the message, no table
    EXPECT_FALSE(drawer.display().messageHidden);
    EXPECT_TRUE(drawer.display().tableHidden);
    // Adding an entry does not switch the display; reloadData() does, by looking at whether there
    // are entries. The word is set again because setTMA() emptied it.
    drawer.addAltInfo(alternative("熱", 150), true, 0);
    drawer.setOriginalWord(QStringLiteral("fever"));
    drawer.reloadData();
    EXPECT_TRUE(drawer.display().messageHidden);
    EXPECT_FALSE(drawer.display().tableHidden);
    EXPECT_EQ(drawer.display().originalWord, QStringLiteral("fever"));

    drawer.clearAltWord();  // the table's visibility stays as it was
    EXPECT_EQ(drawer.numberOfRows(), 0);
    EXPECT_EQ(drawer.display().originalWord, QString());
    EXPECT_EQ(drawer.display().message, message);
    // Clearing empties the drawer's contents, but a table that is shown stays shown until the next
    // reloadData().
    EXPECT_FALSE(drawer.display().tableHidden);
}

// Clicks the pane of the row at `at` as a user would: focus, insertion point, the view's
// notification.
void click(DocumentWindow& w, unsigned row, ZEPane pane, int at) {
    ZETextView* v = w.viewAt(row, pane);
    v->setFocus(Qt::MouseFocusReason);
    // The focus change is handled before the insertion point moves, so that the pane is the
    // current one when the click is announced.
    QCoreApplication::processEvents();
    QTextCursor c = v->textCursor();
    c.setPosition(at);
    v->setTextCursor(c);
    // Moving the cursor in code is no mouse press, so the notification is posted by hand. It
    // carries the view that was clicked and is posted for this document's object, which keeps
    // other open windows out of it.
    zelkoPostNotification(ZEViewMouseDownNotification, w.document().notificationObject(),
                          {{"zeCurrentView", QVariant::fromValue<QObject*>(v)}});
}

// Adds what is needed to see the learning requests that leave the program: a fake text server that
// writes down each event, and helpers that read its record back.
class EditorWordDrawersTest : public EditorDrawersTest {
protected:
    // A fake text server module recording what it receives.
    QString fakeModule() {
        controller();
        const QString folder = home() + "/module";
        QDir().mkpath(folder);
        const QString record = folder + "/events.plist";
        // The shared text server is pointed at the fake, which answers the "misc/svTS" event with
        // an empty dictionary. It lives for 120000 ms, twice as long as one wait in
        // waitForRequests(), so it does not end in the middle of one.
        ZETextServer::shared().setPath(testpeers::makeFakePeerApplication(
            folder, {.name = "TextServer", .creator = "ZXsv", .replies = PlistDict{{"misc/svTS", PlistDict{}}},
                     .record = record, .lifetimeMs = 120000}));
        return record;
    }
    // The learning requests the module received, in order.
    static std::vector<PlistValue> learningRequests(const QString& record) {
        std::vector<PlistValue> requests;
        // The record may not be there yet while the module starts. That counts as no requests, so
        // the function can be called again and again while waiting.
        const std::optional<PlistValue> events = platform::tryReadPlistFile(record.toStdString());
        if (!events || !events->isArray()) return requests;
        for (const PlistValue& e : events->array()) {
            // The module records other events too; "svLE" marks the learning requests.
            if (e.stringAt("ID") != "svLE") continue;
            // The request travels as a property list in XML, held as text in the event's "----"
            // parameter.
            const std::optional<std::string> xml = e.dictAt("Parameters") ? PlistValue(*e.dictAt("Parameters")).stringAt("----")
                                                                          : std::nullopt;
            // A request without its text is kept as an empty value, so it still counts and the
            // later ones keep their places.
            requests.push_back(xml ? platform::parsePlist(*xml) : PlistValue());
        }
        return requests;
    }
    // Waits until the module recorded `n` learning requests (it records each as it comes).
    static bool waitForRequests(const QString& record, size_t n) {
        return testsupport::spinUntil([&] { return learningRequests(record).size() >= n; }, 60000);
    }
};

TEST_F(EditorWordDrawersTest, AChoiceReplacesTheWordMovesLaterWordsAndLearnsAlike) {
    const QString record = fakeModule();
    DocumentWindow& w = open({"It is fever now.", "Rest."});
    MyDocument& doc = w.document();
    SentenceArray& rows = doc.sentenceArray();
    // The records fit "It is fever now." and "xy ABC de": "It" with "xy" at 0, "fever" (6, 5) with
    // "ABC" (3, 3), and "now" (12, 3) with "de" (7, 2). Only the middle one has alternatives to
    // choose from.
    const PlistArray words{wordRecord(0, 2, 0, 2), wordRecord(6, 5, 3, 3, {alternative("ABC", 150), alternative("ABCDEFG", 200)}),
                           wordRecord(12, 3, 7, 2)};
    // A replacement changes the text, the records and the edited flag together, so all of them are
    // put back before the next choice. The row must count as translated, with English as its
    // source, for a click to find its words.
    auto reset = [&] {
        rows.dstStorageAtIndex(0)->setPlainText(QStringLiteral("xy ABC de"));
        rows.setStatusAtIndex(0, true);
        rows.setDirectionAtIndex(0, true);
        rows.postInfoAtIndex(0) = words;
        doc.updateChangeCount(false);
    };
    reset();
    // The command opens the drawer in the tools drawer's place.
    w.setToolsDrawerOpen(true);
    doc.perform(QStringLiteral("alternateWord:"));
    EXPECT_EQ(doc.altWordController().state(), ZEDrawerModel::Open);
    EXPECT_FALSE(w.toolsDrawerOpen());
    doc.perform(QStringLiteral("hideAlternateWord:"));
    EXPECT_EQ(doc.altWordController().state(), ZEDrawerModel::Closed);

    // The context submenu of the clicked word.
    click(w, 0, ZEPane::Result, 4);
    // The click at 4 falls inside "ABC" (3 to 6), and the submenu is filled with the alternatives
    // of that record.
    QMenu* menu = w.viewAt(0, ZEPane::Result)->altMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("xy ABCDEFG de"));
    const PlistArray& moved = rows.postInfoAtIndex(0);
    EXPECT_EQ(moved[0].integerAt("rPtr"), 0);
    // The chosen word is 7 long where the old one was 3. Its own start stays at 3, its length
    // becomes 7, and the word after it moves by the difference of 4, from 7 to 11.
    EXPECT_EQ(moved[1].integerAt("rPtr"), 3);
    EXPECT_EQ(moved[1].integerAt("rLen"), 7);
    EXPECT_EQ(moved[2].integerAt("rPtr"), 11);
    EXPECT_EQ(moved[2].integerAt("sPtr"), 12);  // the source positions stay
    EXPECT_EQ(rows.srcStorageAtIndex(0)->toPlainText(), QStringLiteral("It is fever now."));
    EXPECT_TRUE(doc.isDocumentEdited());
    ASSERT_TRUE(waitForRequests(record, 1));

    // The same word double-clicked in the drawer: the same request.
    reset();
    click(w, 0, ZEPane::Result, 4);
    ZEAltWordController& drawer = doc.altWordController();
    auto* view = w.findChild<ZEAltWordDrawer*>();
    ASSERT_TRUE(view);
    // The click alone has filled the drawer's table, with the same two alternatives as the
    // submenu.
    ASSERT_EQ(view->table()->rowCount(), 2);
    EXPECT_EQ(view->table()->item(1, 0)->text(), QStringLiteral("ABCDEFG"));
    drawer.replaceAltWord(1);
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("xy ABCDEFG de"));
    ASSERT_TRUE(waitForRequests(record, 2));
    const std::vector<PlistValue> requests = learningRequests(record);
    // Menu and drawer must lead to the same request, or a word would be learned differently
    // depending on where it was picked.
    EXPECT_EQ(requests[0], requests[1]);
    // The request describes the row before the replacement: the record still has its old length
    // and "Rst" still reads "xy ABC de". "AltIdx" is the place of the choice in the record's list,
    // counted from 0.
    EXPECT_EQ(requests[0], PlistValue(PlistDict{{"PosInf", words[1]}, {"AltIdx", 1}, {"Src", "It is fever now."},
                                                {"Rst", "xy ABC de"}}));

    // A choice in another document's drawer changes nothing here.
    reset();
    click(w, 0, ZEPane::Result, 4);
    DocumentWindow& other = open({"Other."});
    // The other drawer has an entry but no clicked word behind it, so choosing it has nothing to
    // replace in either document.
    other.document().altWordController().addAltInfo(alternative("ZZ", 150), true, 0);
    other.document().altWordController().replaceAltWord(0);
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("xy ABC de"));
    EXPECT_FALSE(doc.isDocumentEdited());

    // Clearing: the word's record, "CLEAR" and the row's texts.
    drawer.clearLearning();
    // Clearing is the third request. It carries "AltClear" where a choice carries "AltIdx".
    ASSERT_TRUE(waitForRequests(record, 3));
    EXPECT_EQ(learningRequests(record)[2], PlistValue(PlistDict{{"PosInf", words[1]}, {"AltClear", "CLEAR"},
                                                                {"Src", "It is fever now."}, {"Rst", "xy ABC de"}}));
    // The picture shows the dictionaries the last run named.
    const PlistValue dictionaries(PlistDict{{"150", "/Dictionaries/pmd.ZRet"}, {"200", "/Dictionaries/cardiology.dic"}});
    drawer.setDictInfo(&dictionaries, nullptr);
    view->table()->selectRow(1);
    testsupport::saveWindowPicture(w, "editor-alternative-word-drawer");
}

// The table can have fewer rows than the record has alternatives, so a row number must be turned
// back into the place in the record before it is sent.
TEST_F(EditorWordDrawersTest, AJapaneseChoiceAfterASkippedEntryLearnsTheChosenWord) {
    StandInService service(home() + "/service");
    ASSERT_GT(service.port(), 0);
    // The settings have to be in place before the choice, because learning for a Japanese source
    // goes to the service and not to the text server module.
    translate::setServiceSettings(service.settings());
    DocumentWindow& w = open({"熱がある。"});
    MyDocument& doc = w.document();
    SentenceArray& rows = doc.sentenceArray();
    rows.dstStorageAtIndex(0)->setPlainText(QStringLiteral("Has fever."));
    rows.setStatusAtIndex(0, true);
    rows.setDirectionAtIndex(0, false);
    // "fever" is at 4 with length 5 in "Has fever.". Of the three alternatives the first, with id
    // 99999, gets no row, so "pyrexia" is row 0 and "heat" is row 1.
    rows.postInfoAtIndex(0) = {wordRecord(0, 1, 4, 5, {alternative("fever", 99999), alternative("pyrexia", 5), alternative("heat", 6)})};

    click(w, 0, ZEPane::Source, 0);
    ZEAltWordController& drawer = doc.altWordController();
    ASSERT_EQ(drawer.numberOfRows(), 2);
    EXPECT_EQ(drawer.objectValue(1, ZEAltWordController::WordColumn).text, QStringLiteral("heat"));
    drawer.replaceAltWord(1);
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("Has heat."));
    const PlistValue request = platform::readPlistFile(doc.bridge().learningPath().toStdString());
    // Row 1 of the table is entry 2 of the record.
    EXPECT_EQ(request.integerAt("AltIdx"), 2);

    // The service stored the choice: the word chosen, not the one at the table's row.
    auto learned = [&] {
        // The text files of the service's learning folder are read together, so the checks need
        // not know which file a choice was put in.
        QString all;
        for (QDirIterator it(home() + "/service/learning", {"*.txt"}, QDir::Files); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
        }
        return all;
    };
    // The tabs on both sides make sure that "heat" is a whole field and not a part of another
    // word.
    EXPECT_TRUE(learned().contains(QStringLiteral("\theat\t"))) << learned().toStdString();
    // "pyrexia" is entry 1 of the record and would have been stored if the table's row number had
    // been sent unchanged.
    EXPECT_FALSE(learned().contains(QStringLiteral("pyrexia")));

    // Clearing a Japanese row's learning clears the style's: the stored choices are gone.
    drawer.clearLearning();
    EXPECT_TRUE(learned().isEmpty()) << learned().toStdString();
    EXPECT_TRUE(platform::readPlistFile(doc.bridge().learningPath().toStdString()).find("AltClear"));
}

// --- template words

TEST_F(EditorDrawersTest, APlaceholderGivesItsWord) {
    const struct {
        const char* placeholder;
        const char* word;
    } cases[] = {
        {"[word3]", "word"}, {"[word]", "word"}, {"[dose10]", "dose10"}, {"[錠剤（内服）1]", "錠剤"},
        {"[錠剤（内服]", "錠剤（内服"},  // no closing parenthesis: nothing is cut
    };
    // A single digit at the end is cut, as in "[word3]", while the two of "[dose10]" stay. A part
    // in parentheses is cut with what follows it, so "[錠剤（内服）1]" gives 錠剤. The parentheses come
    // from the localized strings.
    for (const auto& c : cases)
        EXPECT_EQ(ZETemplateWordController::wordOfPlaceholder(QString::fromUtf8(c.placeholder), localized("Left Kakko"),
                                                              localized("Right Kakko")),
                  QString::fromUtf8(c.word))
            << c.placeholder;
    // Each bracketed text of the source that the translation holds too (in any case); an
    // opening bracket without a closing one ends the scan.
    const PlistArray records =
        ZETemplateWordController::placeholderRecords(QStringLiteral("[a1] x [b2] [z9] [c3"), QStringLiteral("[B2] then [a1]"));
    // "[a1]" is at 0 in the source and 10 in the translation, "[b2]" at 7 and 0. "[z9]" is missing
    // from the translation and "[c3" is never closed, so two records are left, in the order of the
    // source.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], PlistValue(PlistDict{{"sPtr", 0}, {"sLen", 4}, {"rPtr", 10}, {"rLen", 4}, {"bLen", 0}, {"dID", 0},
                                               {"rPOS", 0}, {"sGPOS", 0}, {"sPOS", 0}, {"AltInf", PlistArray{}}}));
    EXPECT_EQ(records[1].integerAt("sPtr"), 7);
    EXPECT_EQ(records[1].integerAt("rPtr"), 0);
}

TEST_F(EditorDrawersTest, ATemplateWordIsLookedUpAndReplacesThePlaceholder) {
    StandInService service(home() + "/service");
    ASSERT_GT(service.port(), 0);
    translate::setServiceSettings(service.settings());
    DocumentWindow& w = open({"[錠剤1]を[回数2]服用する。[錠剤1]は食後。", "Rest."});
    MyDocument& doc = w.document();
    SentenceArray& rows = doc.sentenceArray();
    // The flag makes a click on a placeholder open the template-word drawer.
    doc.documentFile().setTemplateDocumentFlag(true);
    const QString source = rows.srcStorageAtIndex(0)->toPlainText();
    const QString translation = QStringLiteral("Take [錠剤1] [回数2]. [錠剤1] after meals.");
    rows.dstStorageAtIndex(0)->setPlainText(translation);
    rows.setStatusAtIndex(0, true);
    // The records are built from the same two texts the row holds, so their positions fit. The
    // click at 2 below falls inside "[錠剤1]", which covers 0 to 5.
    rows.postInfoAtIndex(0) = ZETemplateWordController::placeholderRecords(source, translation);

    click(w, 0, ZEPane::Source, 2);
    ZETemplateWordController& drawer = doc.templateWordController();
    EXPECT_EQ(drawer.state(), ZEDrawerModel::Open);
    EXPECT_EQ(drawer.originalTemplateWord(), QStringLiteral("[錠剤1]"));
    // The drawer keeps both forms: the placeholder as it stands, to find it in the texts, and the
    // word without brackets and digit, to look it up.
    EXPECT_EQ(drawer.templateWord(), QStringLiteral("錠剤"));
    // The word found in no dictionary is not offered.
    ASSERT_EQ(drawer.numberOfRows(), 2);
    EXPECT_EQ(drawer.objectValue(0, 0), QStringLiteral("tablet"));
    EXPECT_EQ(drawer.objectValue(0, 1), localized("Base Dictionary"));
    EXPECT_EQ(drawer.objectValue(1, 0), QStringLiteral("tab"));
    EXPECT_EQ(drawer.objectValue(1, 1), localized("Tech Dictionary"));
    EXPECT_TRUE(drawer.replaceEnabled());
    auto* view = w.findChild<ZETemplateWordDrawer*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->field()->text(), QStringLiteral("錠剤"));
    view->table()->selectRow(0);
    testsupport::saveWindowPicture(w, "editor-template-word-drawer");

    // A choice in another document's drawer changes nothing here.
    DocumentWindow& other = open({"x"});
    // The other drawer is given the same placeholder, so it would find a match in this row if it
    // looked beyond its own document.
    other.document().templateWordController().setOriginalTemplateWord(QStringLiteral("[錠剤1]"));
    other.document().templateWordController().replacetemplateWord(0);
    EXPECT_EQ(rows.srcStorageAtIndex(0)->toPlainText(), source);
    w.activateWindow();

    // This changes the word without a new lookup, so the candidates found for 錠剤 stay and row 0 is
    // still "tablet".
    drawer.setTemplateWord(QStringLiteral("錠"));  // the user changed the word
    drawer.replacetemplateWord(0);
    // The source takes the word as the user changed it and the translation takes the candidate.
    // Both places where "[錠剤1]" stood are replaced, not just the one that was clicked.
    EXPECT_EQ(rows.srcStorageAtIndex(0)->toPlainText(), QStringLiteral("錠を[回数2]服用する。錠は食後。"));
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("Take tablet [回数2]. tablet after meals."));
    // The row now counts as finished by the user: it is locked, translated and judged, with
    // Japanese as its source.
    EXPECT_TRUE(rows.lockAtIndex(0));
    EXPECT_TRUE(rows.statusAtIndex(0));
    EXPECT_TRUE(rows.judgeAtIndex(0));
    EXPECT_FALSE(rows.directionAtIndex(0));
    EXPECT_TRUE(doc.isDocumentEdited());
    // The placeholder left stays clickable.
    ASSERT_EQ(rows.postInfoAtIndex(0).size(), 1u);
    // The record of "[回数2]" has moved with the texts. In the source it goes from 6 to 2, as 錠 is 4
    // characters shorter than the placeholder before it; in the translation it goes from 11 to 12,
    // as "tablet" is 1 longer.
    EXPECT_EQ(rows.postInfoAtIndex(0)[0].integerAt("sPtr"), 2);
    EXPECT_EQ(rows.postInfoAtIndex(0)[0].integerAt("rPtr"), 12);

    // A word the dictionaries do not give: no candidate, nothing to replace with.
    drawer.setTemplateWord(QStringLiteral("未知の語"));
    // Setting the word does not look it up; enterWord() does, and it replaces the old candidates
    // even when nothing is found.
    drawer.enterWord();
    EXPECT_EQ(drawer.numberOfRows(), 0);
    EXPECT_FALSE(drawer.replaceEnabled());
    // A click beside the placeholders (in a translated row) empties the drawer.
    rows.setStatusAtIndex(1, true);
    // Row 1 holds "Rest." and no placeholder, so the click finds no record and the word typed
    // above must not be left in the drawer.
    click(w, 1, ZEPane::Source, 0);
    EXPECT_EQ(drawer.templateWord(), QString());
}

}  // namespace
