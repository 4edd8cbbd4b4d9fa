// The quick-translation panel: runs of the real engines and of the fake one, the progress it
// counts, the correspondence of selections and the alternative words; and the window of the
// add-to-user-dictionary sheet. Windows are saved as pictures.
#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/tests/PanelsTestSupport.h"

#include "framework/panels/AddUDController.h"
#include "framework/panels/PanelBeep.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelProcess.h"
#include "framework/panels/QuickTranslation.h"
#include "framework/panels/views/AddUDWindow.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/panels/views/QTTextView.h"
#include "framework/panels/views/Q_Controller.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoPath.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <csignal>

using namespace panelstest;

namespace {

// Tests the quick-translation panel by posting request notifications to it and looking at its
// panes, its model and the result notification it posts back. The fixture builds a controller with
// a dictionary and a quick tab, and the controller's address of the document ties requests to
// results. Some tests run the installed engines. Others first write a script and a result file,
// point both engine paths at a fake program, and then post, so that timing and sentence data are
// known beforehand. The last test leaves the panel aside and looks at the candidate window of the
// user dictionary sheet alone.
platform::PlistValue word(int sPtr, int sLen, int rPtr, int rLen, std::vector<std::string> alternatives) {
    platform::PlistValue w;
    w["sPtr"] = sPtr;
    w["sLen"] = sLen;
    w["rPtr"] = rPtr;
    w["rLen"] = rLen;
    for (const char* key : {"sPOS", "sGPOS", "rPOS", "bLen"}) w[key] = 0;
    w["dID"] = 1;
    platform::PlistArray list;
    // The order of the alternatives is kept: in the words built below, entry 0 is the word as it
    // stands in the translation and entry 1 the one a test switches to. An empty list gives an
    // empty AltInf array, not a missing key.
    for (auto& a : alternatives) list.emplace_back(platform::PlistDict{{"Wd", a}, {"mID", 1}});
    w["AltInf"] = std::move(list);
    return w;
}

// Fixture for the panel tests. The controller owns the panel, so quick_, model() and paths() are
// valid only between SetUp and the reset of controller_ in TearDown.
class QuickPanel : public PanelsTest {
protected:
    void SetUp() override {
        // Qt widgets need a QApplication to exist first, so this comes before the controller and
        // its views are built.
        testsupport::testApplication<QApplication>();
        PanelsTest::SetUp();
        // The dictionary path and the applet are globals shared with other tests of the process:
        // their old values are kept here and put back in TearDown.
        savedPaths_ = gDictAndHelperPath;
        gDictAndHelperPath = kZelkoMedicalPathPlist;
        // The translation editor's host: its send buttons, its style (the plain one).
        savedApplet_ = ownedApplet;
        // Set before the controller is built, so that the panel is made for this host.
        ownedApplet = ZELKO_APPLET_TE;
        installPanelViews();
        controller_ = std::make_unique<ZelkoEiwaController>();
        controller_->initController(QRect(0, 0, 420, 480), &document_, {ZFDictTab, ZFQuickTab});
        quick_ = dynamic_cast<Q_Controller*>(controller_->panel(PanelTab::Quick));
        // A failed cast ends SetUp here. The test body is then skipped but TearDown still runs,
        // which is why it must cope with a scriptEnv_ that was not created.
        ASSERT_TRUE(quick_);
        // Watching starts before a test can post a request, so the list counts results from the
        // first one on.
        results_ = &watch(ZFQuickTranslationResultNotification);
        // Names the script file for the fake engine. The file itself appears when a test calls
        // fakeEngine(); tests of the real engines do not write it.
        scriptEnv_ = std::make_unique<testsupport::ScopedEnv>("FAKEENGINE_SCRIPT",
                                                               (scratch_.path() + "/script.plist").toStdString());
    }
    void TearDown() override {
        // The controller goes first, while the globals and the environment it was built under
        // still hold.
        controller_.reset();
        gDictAndHelperPath = savedPaths_;
        ownedApplet = savedApplet_;
        setPanelBeep({});
        scriptEnv_.reset();
        PanelsTest::TearDown();
    }

    QuickTranslation& model() { return *quick_->model(); }
    // The engine files of the controller's panel set, which the panel uses.
    PanelEnginePaths& paths() { return controller_->enginePaths(); }
    // Sends a request as the host would. The parent is the same &document_ that the controller was
    // initialised with, and the first test expects it back in the result.
    void post(const char* request, const QString& text) {
        zelkoPostNotification(request, QVariantMap{{ZFParentKey, zfParent(&document_)}, {ZFTextKey, text}});
    }
    // The fake engine in the place of both engines, with this script.
    void fakeEngine(std::vector<platform::PlistValue> chunks, int chunkDelayMs = 0, const QString& result = {}) {
        testpeers::FakeEngineScript script;
        script.chunks = std::move(chunks);
        script.chunkDelayMs = chunkDelayMs;
        script.result = result;
        // The two record files keep their names over several calls of fakeEngine() and gather the
        // runs of one test, so run numbers go on counting when the script is replaced.
        script.arguments = scratch_.path() + "/arguments.plist";
        script.processes = scratch_.path() + "/processes.plist";
        testpeers::writeFakeEngineScript(scratch_.path() + "/script.plist", script);
        // Both directions get the fake program, so it is reached whichever request a test posts.
        paths().ejEnginePath = paths().jeEnginePath = testpeers::fakeEngineProgram();
    }
    QString writeResult(const platform::PlistArray& sentences) {
        // One file name serves all calls: a second call overwrites the sentences that an earlier
        // script points to.
        const QString file = scratch_.path() + "/result.plist";
        platform::PlistValue result;
        result["Sentence"] = sentences;
        platform::writePlistFile(file.toStdString(), result);
        return file;
    }
    // `count` is the total since SetUp, not the number of new results: a second request has to
    // wait for 2. More results than asked for also satisfy it, so tests that must exclude a
    // surplus compare the size as well.
    bool waitForResult(std::size_t count = 1) {
        return testsupport::spinUntil([&] { return std::size_t(results_->size()) >= count; }, 60000);
    }
    // The fake engine's processes, in the order of their runs.
    std::vector<pid_t> engineProcesses() const {
        std::vector<pid_t> pids;
        // Before the first run there is no record file, and the list is then empty instead of an
        // error.
        if (const auto record = platform::tryReadPlistFile((scratch_.path() + "/processes.plist").toStdString());
            record && record->isArray())
            for (const platform::PlistValue& pid : record->array()) pids.push_back(pid_t(pid.integer()));
        return pids;
    }
    // Waits until the engine of run `n` (from 0) has ended, and what its end posted has been
    // handled: a run ends by its engine, so nothing of it can come later.
    bool engineEnded(std::size_t n) {
        // The record is read once. A run that has not been recorded yet gives false at once, so
        // call this when the engine is known to have started.
        const std::vector<pid_t> pids = engineProcesses();
        if (pids.size() <= n) return false;
        // Signal 0 delivers nothing and merely asks whether the process exists. A process that has
        // exited but is not yet reaped still counts as existing, so this also waits for the
        // reaping.
        const bool ended = testsupport::spinUntil([&] { return ::kill(pids[n], 0) != 0; }, 60000);
        QCoreApplication::processEvents();
        return ended;
    }

    // Stands for the host's document: its address is the identity, and its value is not used.
    int document_ = 0;
    QString savedPaths_;
    int savedApplet_ = 0;
    std::unique_ptr<ZelkoEiwaController> controller_;
    Q_Controller* quick_ = nullptr;
    QVariantList* results_ = nullptr;
    // Removed with the fixture object, thus after TearDown has destroyed the controller that may
    // still use files in it.
    QTemporaryDir scratch_;
    std::unique_ptr<testsupport::ScopedEnv> scriptEnv_;
};

}  // namespace

TEST_F(QuickPanel, EnglishGoesThroughTextengineAndTheHostHearsOfIt) {
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("His blood pressure remained stable."));
    EXPECT_EQ(quick_->srcView()->toPlainText(), QStringLiteral("His blood pressure remained stable."));
    // Checked before any waiting: the notification is handled within post(), so the run must
    // already be marked and its progress shown when post() returns.
    EXPECT_TRUE(quick_->isTranslation());
    EXPECT_FALSE(quick_->progressText()->isHidden());
    ASSERT_TRUE(waitForResult());

    // The sample installation's first style is the polite one.
    EXPECT_EQ(quick_->dstView()->toPlainText(), QString::fromUtf8("彼の血圧は安定していました。"));
    EXPECT_EQ(results_->front().toMap().value(ZFParentKey), zfParent(&document_));
    EXPECT_FALSE(quick_->isTranslation());
    EXPECT_TRUE(quick_->progressText()->isHidden());
    EXPECT_FALSE(quick_->srcView()->isReadOnly());
    // The files exchanged with the engine belong to one run and must be gone once its result has
    // been announced.
    EXPECT_FALSE(QFileInfo::exists(model().sourcePath()));
    EXPECT_FALSE(QFileInfo::exists(model().resultPath()));
    ASSERT_TRUE(model().sentenceArray());
    EXPECT_EQ(model().sentenceArray()->size(), 1u);
}

TEST_F(QuickPanel, JapaneseGoesThroughTextengineJE) {
    post(ZFJtoEQuickTranslationNotification, QString::fromUtf8("頭が痛い。足が痛い。"));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(quick_->srcView()->toPlainText(), QString::fromUtf8("頭が痛い。足が痛い。"));
    EXPECT_EQ(quick_->dstView()->toPlainText(), QString::fromUtf8("The head hurts. The foot hurts."));
    // Its words correspond: "foot" in the translation is 足 in the source, with "leg" besides.
    const auto match = model().selectionChanged(false, 21);
    // Position 21 is the first "o" of "foot", which covers 20 to 23 in the translation; `false`
    // says that the selection lies in the translation, not in the source.
    ASSERT_TRUE(match);
    EXPECT_EQ(match->sentence, 1);
    // The range counts from the start of the whole source text: the first sentence takes positions
    // 0 to 4, so 足 is at 5 with length 1.
    EXPECT_EQ(match->otherWord, (QuickRange{5, 1}));
    ASSERT_FALSE(match->alternatives.isEmpty());
    EXPECT_EQ(match->alternatives.front(), "foot");
    EXPECT_TRUE(match->alternatives.contains("leg"));
}

TEST_F(QuickPanel, ProgressIsCountedByWholeLines) {
    // The first line comes in two pieces, "1" and "2", and must be read as 12, not as 1. Two C
    // lines follow, then a third in the last chunk, which makes 3. The bracketed lines change
    // neither number, although one of them holds C's.
    fakeEngine({"1", "2\nC\nC\n", "C\n1[C C C]\n2[]\n"}, 150, writeResult({}));
    QStringList shown;
    // Connected before the request, so that the loading text set at the start is caught too. A "-"
    // records that the progress was hidden.
    QObject::connect(&model(), &QuickTranslation::progressChanged, quick_,
                     [&] { shown << (model().progressVisible() ? model().progressText() : QStringLiteral("-")); });
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("heart"));
    ASSERT_TRUE(waitForResult());
    // The list holds every signal of the run, so it also demands that none came for the 2 lines
    // counted after the second chunk.
    EXPECT_EQ(shown, QStringList({hesperonLocalizedString("LoadingTranslation"), "3/12", "-"}));
    EXPECT_EQ(model().totalLine(), 12u);
    EXPECT_EQ(model().countLine(), 3u);

    // The medical edition passes "-m"; the general one writes the dictionary list and passes it.
    gZelkoType = ZELKO_TYPE_GENERAL;
    // The edition is switched only around this call, so the arguments must be settled before
    // post() returns and not when the engine ends.
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("lung"));
    gZelkoType = ZELKO_TYPE_MEDICAL;
    ASSERT_TRUE(waitForResult(2));
    // The record holds one argument list per run, oldest first.
    const auto runs = platform::readPlistFile((scratch_.path() + "/arguments.plist").toStdString()).array();
    ASSERT_EQ(runs.size(), 2u);
    const auto args = [](const platform::PlistValue& run) {
        QStringList list;
        for (const auto& a : run.array()) list << QString::fromStdString(a.string());
        return list;
    };
    const QStringList tail{"-i", paths().stylePath, "-s", "0", "-e", model().sourcePath(), "-r",
                           model().resultPath()};
    EXPECT_EQ(args(runs[0]), QStringList{"-m"} + tail);
    EXPECT_EQ(args(runs[1]), (QStringList{"-d", paths().dictPath} + tail));
    EXPECT_TRUE(QFileInfo::exists(paths().dictPath));
}

TEST_F(QuickPanel, ARequestDuringARunEndsItWithoutItsNotificationAndStopWaitsHalfASecond) {
    // The long delay after the first line leaves the run unfinished while the test acts on it.
    fakeEngine({"1\n", "C\n"}, 3000, writeResult({}));
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("first"));
    // A total of 1 shows that the engine has started and its first line was read; only then is the
    // next request one made during a run.
    ASSERT_TRUE(testsupport::spinUntil([&] { return model().totalLine() == 1; }, 60000));

    platform::PlistValue sentence;
    sentence["Hd"] = "";
    sentence["Src"] = "second";
    sentence["Rst"] = "二番目";
    fakeEngine({"1\nC\n"}, 0, writeResult({sentence}));
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("second"));
    ASSERT_TRUE(waitForResult());
    // The first engine must be gone before the results are counted. Otherwise a late notification
    // from it could arrive after the check and be missed.
    ASSERT_TRUE(engineEnded(0));
    EXPECT_EQ(results_->size(), 1);
    EXPECT_EQ(quick_->dstView()->toPlainText(), QString::fromUtf8("二番目"));

    // The translate button stops a run: half a second later, without a result.
    fakeEngine({"1\n", "C\n"}, 3000, writeResult({sentence}));
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("third"));
    // The model is the same for all runs, but the finished second run also had a total of 1; the
    // long delay of the third keeps it running through the menu checks below.
    ASSERT_TRUE(testsupport::spinUntil([&] { return model().totalLine() == 1; }, 60000));
    // While it runs the source pane offers no cut or paste, and the result pane's are disabled.
    quick_->dstView()->setText("x");
    quick_->dstView()->selectAll();
    std::unique_ptr<QMenu> menu(quick_->dstView()->menuForEvent());
    for (QAction* item : menu->actions())
        EXPECT_EQ(item->isEnabled(), item->text() != hesperonLocalizedString("MenuCut") &&
                                         item->text() != hesperonLocalizedString("MenuPaste"))
            << item->text().toStdString();
    quick_->srcView()->selectAll();
    menu.reset(quick_->srcView()->menuForEvent());
    QStringList titles;
    for (QAction* item : menu->actions()) titles << item->text();
    // The whole list is compared, so an item that is present but disabled would fail as well.
    EXPECT_EQ(titles, QStringList(hesperonLocalizedString("MenuCopy")));

    quick_->transButton()->click();
    // The click merely starts the stop: the run still counts as going on directly afterwards, and
    // the loop below waits for its end.
    EXPECT_TRUE(quick_->isTranslation());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !quick_->isTranslation(); }, 60000));
    EXPECT_TRUE(quick_->progressText()->isHidden());
    EXPECT_FALSE(quick_->srcView()->isReadOnly());
    // Run 2 is the third one, since numbering starts at 0. The single result counted next is still
    // that of the second request.
    ASSERT_TRUE(engineEnded(2));
    EXPECT_EQ(results_->size(), 1);
}

TEST_F(QuickPanel, AnUnreadableResultBeepsAndStillNotifies) {
    // No result file is given, so the engine reports its progress and ends without sentences the
    // panel could read.
    fakeEngine({"1\nC\n"});
    // The beeps are compared as a difference, so earlier ones do not matter.
    const int beeps = panelBeepCount();
    post(ZFAutoQuickTranslationNotification, QStringLiteral("heart"));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(panelBeepCount(), beeps + 1);
    EXPECT_FALSE(model().sentenceArray());
    EXPECT_TRUE(quick_->dstView()->toPlainText().isEmpty());

    // An engine that cannot be started ends the same way.
    paths().ejEnginePath = scratch_.path() + "/missing-engine";
    // Only the English engine path was replaced, so the request has to be of that direction to
    // meet the missing program.
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("heart"));
    ASSERT_TRUE(waitForResult(2));
    EXPECT_EQ(panelBeepCount(), beeps + 2);
    EXPECT_FALSE(quick_->isTranslation());

    // A source file that cannot be written: logged, and no run at all.
    const QString blocked = scratch_.path() + "/blocked";
    // An ordinary file stands where the source path needs a directory. Opening a file below it
    // fails whatever rights the user has, which a write-protected directory would not ensure.
    QFile(blocked).open(QIODevice::WriteOnly);
    const QString sourcePath = paths().sourcePath;
    paths().sourcePath = blocked + "/SourceFile.txt";
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and the list
    // must be static. It is cleared because a static keeps its lines when the test is repeated in
    // one process.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { lines << line; });
    EXPECT_FALSE(quick_->translation(QStringLiteral("heart"), true));
    // Restored directly after the call, so the list holds the messages of that call alone and
    // later ones go their usual way.
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines, QStringList{"Source weite error"});
    EXPECT_FALSE(quick_->isTranslation());
    // A run after it is the second run of an engine, and brings the third result.
    paths().sourcePath = sourcePath;
    // This also puts the fake program back in place of the missing one.
    fakeEngine({"1\nC\n"});
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("heart"));
    ASSERT_TRUE(waitForResult(3));
    // The missing engine left no process record and the blocked request started nothing, which
    // leaves the first run and this one.
    EXPECT_EQ(engineProcesses().size(), 2u);
    EXPECT_EQ(results_->size(), 3);
}

TEST_F(QuickPanel, SelectionsMatchWordsAndAnAlternativeMovesTheLaterWords) {
    platform::PlistValue first;
    first["Hd"] = "";
    first["Src"] = "The cat ran.";
    first["Rst"] = "cat ran.";
    // Positions count from the start of their own sentence: "ran" is at 8 in the source and at 4
    // in the translation. The last word, "The", has a translated length of 0, so it has no
    // counterpart.
    first["PosInf"] = platform::PlistArray{word(4, 3, 0, 3, {"cat", "kitten!"}), word(8, 3, 4, 3, {"ran", "fled"}),
                                          word(0, 3, 0, 0, {})};
    platform::PlistValue second;
    // Hd is the text put before a sentence: the newline here separates the two sentences in the
    // joined translation.
    second["Hd"] = "\n";
    second["Src"] = "A dog.";
    second["Rst"] = "dog.";
    second["PosInf"] = platform::PlistArray{word(2, 3, 0, 3, {"dog", "hound"})};
    fakeEngine({"2\nC\nC\n"}, 0, writeResult({first, second}));
    post(ZFEtoJQuickTranslationNotification, QStringLiteral("The cat ran.\nA dog."));
    ASSERT_TRUE(waitForResult());
    QTTextView& source = *quick_->srcView();
    QTTextView& result = *quick_->dstView();
    ASSERT_EQ(result.toPlainText(), QStringLiteral("cat ran.\ndog."));

    // The pane's temporary colours, one letter per character: b blue, r red, . none.
    const auto colours = [](QTTextView& pane) {
        // Later highlights overwrite earlier ones, as a red word lies over its blue sentence, and
        // ranges past the end of the text are cut off.
        QString painted(pane.toPlainText().size(), u'.');
        for (const auto& c : pane.highlights())
            for (int at = c.start; at < c.start + c.length && at < painted.size(); ++at)
                painted[at] = c.colour == Qt::red ? u'r' : u'b';
        return painted;
    };
    // The caret in "ran": both sentences blue, both words red, the alternatives in both menus.
    QTextCursor caret(result.document());
    // Position 5 is the "a" of "ran", which covers 4 to 6. A caret without a selection is enough
    // for a match.
    caret.setPosition(5);
    result.setTextCursor(caret);
    EXPECT_EQ(colours(result), QStringLiteral("bbbbrrrb....."));
    EXPECT_EQ(colours(source), QStringLiteral("bbbbbbbbrrrb......."));
    ASSERT_EQ(source.altMenu()->actions().size(), 2);
    EXPECT_EQ(source.altMenu()->actions()[1]->text(), QStringLiteral("fled"));
    std::unique_ptr<QMenu> menu(result.menuForEvent());
    EXPECT_EQ(menu->actions().front()->text(), hesperonLocalizedString("AltWord"));
    // A source word without a translation: its sentence only.
    caret = QTextCursor(source.document());
    caret.setPosition(1);
    source.setTextCursor(caret);
    EXPECT_EQ(colours(source), QStringLiteral("bbbbbbbbbbbb......."));
    EXPECT_EQ(colours(result), QStringLiteral("bbbbbbbb....."));
    menu.reset(source.menuForEvent());
    // The menu may have no items, and front() needs at least one, so emptiness is tested first.
    EXPECT_TRUE(menu->actions().isEmpty() || menu->actions().front()->text() != hesperonLocalizedString("AltWord"));

    // "cat" (3) becomes "kitten!" (7): "ran" moves by 4, the second sentence stays.
    caret = QTextCursor(result.document());
    caret.setPosition(1);
    result.setTextCursor(caret);
    result.altMenu()->actions()[1]->trigger();
    EXPECT_EQ(result.toPlainText(), QStringLiteral("kitten! ran.\ndog."));
    EXPECT_EQ(source.toPlainText(), QStringLiteral("The cat ran.\nA dog."));
    ASSERT_TRUE(model().sentenceArray());
    // "ran" stood at 4 and the new word is 4 characters longer, which gives 8.
    EXPECT_EQ((*model().sentenceArray())[0].words[1].rPtr, 8);
    // Still 0 although the sentence now begins at 13 instead of 9, because word positions are
    // relative to the sentence.
    EXPECT_EQ((*model().sentenceArray())[1].words[0].rPtr, 0);
    caret.setPosition(9);
    result.setTextCursor(caret);
    EXPECT_EQ(colours(result), QStringLiteral("bbbbbbbbrrrb....."));
    // "dog" now covers 13 to 15. Position 14 hits it only if the start of the second sentence is
    // worked out from the changed first one.
    caret.setPosition(14);
    result.setTextCursor(caret);
    EXPECT_EQ(colours(result), QStringLiteral(".............rrrb"));
    EXPECT_EQ(colours(source), QStringLiteral(".............bbrrrb"));
    quick_->myView()->resize(420, 300);
    EXPECT_FALSE(testsupport::saveWindowPicture(*quick_->myView(), "quick-panel-highlighted-word").empty());

    // Typing drops the correspondence: no colours, nothing matched afterwards.
    result.textCursor().insertText("x");
    EXPECT_FALSE(model().sentenceArray());
    EXPECT_FALSE(colours(result).contains(u'b'));
    caret = QTextCursor(result.document());
    caret.setPosition(2);
    result.setTextCursor(caret);
    // 19 is the length of the source text: 12 characters, the newline and 6 more.
    EXPECT_EQ(colours(source), QString(19, u'.'));

    // The send buttons hand the host the translation.
    QVariantList& appended = watch(ZFAppendDestinationTextNotification);
    ASSERT_TRUE(quick_->sendButton());
    quick_->sendButton()->findChild<QToolButton*>("appendButton")->click();
    ASSERT_EQ(appended.size(), 1);
    // The pane's present text is handed over, with the chosen alternative and the typed "x", not
    // the result as the engine gave it.
    EXPECT_EQ(appended[0].toMap().value(ZFTextKey).toString(), result.toPlainText());
}

// Text pasted into the panel holds characters Shift-JIS lacks: it translates as its folded
// form does (no "?" reaches the engine), and the source pane keeps what was pasted.
class QuickPanelFaults : public QuickPanel {};

TEST_F(QuickPanelFaults, TextShiftJisLacksTranslatesAsItsFoldedForm) {
    const QString plain = QStringLiteral("Her blood pressure was 120/80 mmHg - normal.");
    post(ZFEtoJQuickTranslationNotification, plain);
    ASSERT_TRUE(waitForResult());
    // The engine's own answer to the plain text is the yardstick, so the test does not depend on
    // its wording.
    const QString want = quick_->dstView()->toPlainText();
    ASSERT_FALSE(want.isEmpty());

    // The same sentence with a narrow no-break space before the unit and an en dash for the
    // hyphen.
    const QString typed = QString::fromUtf8("Her blood pressure was 120/80\u202FmmHg \u2013 normal.");
    post(ZFEtoJQuickTranslationNotification, typed);
    ASSERT_TRUE(waitForResult(2));
    EXPECT_EQ(quick_->srcView()->toPlainText(), typed);
    EXPECT_EQ(quick_->dstView()->toPlainText(), want);
    EXPECT_FALSE(quick_->dstView()->toPlainText().contains(u'?'));
}

TEST(AddUDSheet, TheCandidateWindowListsTheFileNamesWithTheFirstChosen) {
    testsupport::testApplication<QApplication>();
    AddUDWindow window({"Cardio.udic", "General.udic", "Nihongo.udic"});
    QTableWidget& table = *window.udSelectTableView();
    ASSERT_EQ(table.rowCount(), 3);
    // The rows keep the order in which the names were given.
    EXPECT_EQ(table.item(1, 0)->text(), QStringLiteral("General.udic"));
    EXPECT_EQ(table.currentRow(), 0);
    table.selectRow(2);
    EXPECT_EQ(table.currentRow(), 2);
    EXPECT_FALSE(testsupport::saveWindowPicture(window, "add-user-dictionary-candidates").empty());
}
