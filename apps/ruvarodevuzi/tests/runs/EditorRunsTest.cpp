// Translation runs in a document window: the whole document and the selection, through the
// text server module over textengine and through the stand-in service; locked rows, Stop,
// failures, the memory marking of results and the status line.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/views/PanelViews.h"
#include "platform/Paths.h"
#include "platform/testing/support/WindowPictures.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace editortest;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// Each test opens a window through open(), starts a run with allTranslation or selTranslation, or
// hands a result straight to updateAfterTranslate, and then reads the rows back. Runs go on after
// the starting call returns, so runs().waitFor must come before any check of results.
class EditorRunsTest : public EngineWindowTest {
protected:
    // The judge flag marks a row as already split into sentences. With split true the rows stay
    // one to one through a run; with false a row such as "Fever. Chills." becomes two and the rows
    // after it move down.
    DocumentWindow& open(const QStringList& sources, bool split = false) {
        DocumentWindow& w = openWindow(sources);
        SentenceArray& rows = w.document().sentenceArray();
        for (unsigned i = 0; i < rows.count(); ++i) rows.setJudgeAtIndex(i, split);
        return w;
    }
    static QString text(MyDocument& doc, unsigned row, ZEPane pane) {
        return doc.sentenceArray().storageAtIndex(row, pane)->toPlainText();
    }
    // What textengine itself writes for one sentence under the style.
    QString engineTranslation(const QString& sentence, int style) {
        // The same two files serve every call, so the text file is truncated each time. Pass a
        // single sentence: only the first entry of the result is returned.
        const QString source = home() + "/expected.txt";
        const QString result = home() + "/expected.plist";
        QFile file(source);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // textengine gets the sentence as Shift JIS bytes, and the file is closed before the
        // process starts so that it reads the whole text.
        file.write(ZEEngineBridge::shiftJis(sentence));
        file.close();
        QProcess engine;
        engine.start(controller().ejEnginePath(), {"-m", "-i", controller().stylePath(), "-s", QString::number(style), "-e",
                                                   source, "-r", result});
        engine.waitForFinished(120000);
        const auto plist = platform::tryReadPlistFile(result.toStdString());
        // A missing plist, no "Sentence" array or an empty one all give a null QString instead of
        // a crash on front().
        const PlistArray* sentences = plist ? plist->arrayAt("Sentence") : nullptr;
        return sentences && !sentences->empty() ? QString::fromStdString(sentences->front().stringAt("Rst").value_or(""))
                                                : QString();
    }
};

TEST_F(EditorRunsTest, TheStatusTextsHaveTheirPlaceholders) {
    EXPECT_FALSE(localized("Status Translate").isEmpty());
    EXPECT_FALSE(localized("Status Idle").isEmpty());
    // The run test below replaces "%d/%d" in this text with real numbers, so both placeholders
    // have to be there.
    EXPECT_EQ(localized("Status Translation %d/%d").count(QStringLiteral("%d")), 2);
}

TEST_F(EditorRunsTest, AWholeRunSplitsTheRowAndTranslatesEachSentenceAsTextengineDoes) {
    DocumentWindow& w = open({QString::fromLatin1("The patient complained of fever. His blood pressure remained stable."),
                              QStringLiteral("Rest in bed."), QString()});
    MyDocument& doc = w.document();
    // No back-translations: there is no translation service here.
    w.setConfTransMode(false);
    // A locked row is never sent to the engines: an untranslated one gets its source.
    doc.sentenceArray().setLockAtIndex(1, true);
    // Setting up the rows may count as a change; clearing the state here means the edited check
    // after the run speaks for the run alone.
    doc.updateChangeCount(false);
    QStringList statuses;
    // Connected before the start, since the first text expected in the list is the one sent when
    // the run begins.
    QObject::connect(&doc, &MyDocument::statusTextChanged, &doc, [&statuses](const QString& s) { statuses << s; });

    doc.allTranslation(210);
    EXPECT_TRUE(doc.threadFlag());
    doc.allTranslation(210);  // a second start while one runs does nothing
    ASSERT_TRUE(doc.runs().waitFor(240000));

    SentenceArray& rows = doc.sentenceArray();
    // Three rows plus one from splitting the first. The locked row therefore moves from 1 to 2 and
    // the empty row from 2 to 3.
    ASSERT_EQ(rows.count(), 4u);
    EXPECT_EQ(text(doc, 0, ZEPane::Source), "The patient complained of fever.");
    EXPECT_EQ(text(doc, 1, ZEPane::Source), "His blood pressure remained stable.");
    // The index of the style box is the number textengine takes after -s, so the expected text is
    // made under the same style as the run.
    const int style = w.zeStyle()->currentIndex();
    EXPECT_EQ(text(doc, 0, ZEPane::Result), engineTranslation("The patient complained of fever.", style));
    EXPECT_EQ(text(doc, 1, ZEPane::Result), engineTranslation("His blood pressure remained stable.", style));
    // The sample installation's default style is the polite one.
    EXPECT_TRUE(text(doc, 1, ZEPane::Result).endsWith(QStringLiteral("彼の血圧は安定していました。")));
    for (unsigned row : {0u, 1u}) {
        EXPECT_TRUE(rows.judgeAtIndex(row));
        EXPECT_TRUE(rows.statusAtIndex(row));
        // True is the direction from English to Japanese; the Japanese row further down ends with
        // false.
        EXPECT_TRUE(rows.directionAtIndex(row));
        EXPECT_FALSE(rows.postInfoAtIndex(row).empty());
    }
    EXPECT_EQ(text(doc, 2, ZEPane::Result), "Rest in bed.");
    // A locked row counts as translated once its source has been copied to the result.
    EXPECT_TRUE(rows.statusAtIndex(2));
    // The empty row is marked split and left untranslated.
    EXPECT_TRUE(rows.judgeAtIndex(3));
    EXPECT_FALSE(rows.statusAtIndex(3));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_FALSE(doc.threadFlag());
    EXPECT_TRUE(w.toolbarAction("zeAllTransId")->isEnabled());

    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.front(), localized("Status Translate"));
    // The total is the row count after the split, 4 and not the 3 rows the document opened with,
    // and it includes the locked and the empty row.
    EXPECT_TRUE(statuses.contains(localized("Status Translation %d/%d").replace("%d/%d", "2/4")));
    EXPECT_EQ(statuses.back(), localized("Status Idle"));
    EXPECT_EQ(w.zeStatusText()->text(), localized("Status Idle"));

    w.windowDidResize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(w, "editor_translated_rows").empty());
}

TEST_F(EditorRunsTest, StopFinishesTheCurrentRowOnly) {
    // The rows are opened as already split, so no inserted row can mark the document changed
    // before the first result does.
    DocumentWindow& w = open({"Fever.", "Rest.", "Fluids."}, true);
    MyDocument& doc = w.document();
    w.setConfTransMode(false);
    // The handler below waits for the change to edited, so the document has to start out unedited.
    doc.updateChangeCount(false);
    // The first result marks the document changed: Stop comes while that row is applied.
    QObject::connect(&doc, &MyDocument::editedChanged, &doc, [&doc](bool edited) {
        if (edited) doc.stopTranslation();
    });
    doc.allTranslation(211);
    ASSERT_TRUE(doc.runs().waitFor(240000));
    EXPECT_TRUE(doc.sentenceArray().statusAtIndex(0));
    EXPECT_FALSE(text(doc, 0, ZEPane::Result).isEmpty());
    // Row 0 keeps its result and status although Stop came while it was being applied; rows 1 and
    // 2 are not begun.
    EXPECT_FALSE(doc.sentenceArray().statusAtIndex(1));
    EXPECT_TRUE(text(doc, 1, ZEPane::Result).isEmpty());
    EXPECT_TRUE(text(doc, 2, ZEPane::Result).isEmpty());
    EXPECT_EQ(w.zeStatusText()->text(), localized("Status Idle"));
    // Stop while idle only clears the flag.
    doc.stopTranslation();
    EXPECT_FALSE(doc.threadFlag());
}

TEST_F(EditorRunsTest, ASelectionRunMovesItsLaterRowsDownPastInsertedSentences) {
    DocumentWindow& w = open({"Fever. Chills.", "Rest.", "Fluids."});
    MyDocument& doc = w.document();
    // Only row 0 is left to split, so exactly one row is inserted, and it lands between the two
    // selected rows.
    doc.sentenceArray().setJudgeAtIndex(2, true);
    doc.rows().setLineSelection(true, {0, 2});
    doc.selTranslation(213);
    ASSERT_TRUE(doc.runs().waitFor(240000));
    ASSERT_EQ(doc.sentenceArray().count(), 4u);
    EXPECT_EQ(text(doc, 1, ZEPane::Source), "Chills.");
    EXPECT_FALSE(text(doc, 0, ZEPane::Result).isEmpty());
    EXPECT_TRUE(text(doc, 1, ZEPane::Result).isEmpty());   // inserted, not selected
    EXPECT_TRUE(text(doc, 2, ZEPane::Result).isEmpty());   // "Rest.", not selected
    EXPECT_FALSE(text(doc, 3, ZEPane::Result).isEmpty());  // "Fluids.", selected as row 2
    // The selection follows the rows and not the numbers: old row 2 is now row 3, and the inserted
    // row 1 does not join it.
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({0, 3}));

    // No selection: the current row, and the selection stays empty.
    doc.rows().setLineSelection(false, {});
    // Row 1 is "Chills.", which the first run left untranslated, so a result there can only come
    // from this second run.
    doc.setCurrentLine(1);
    doc.selTranslation(214);
    ASSERT_TRUE(doc.runs().waitFor(240000));
    EXPECT_FALSE(text(doc, 1, ZEPane::Result).isEmpty());
    EXPECT_TRUE(doc.lineSelectArray().isEmpty());
}

TEST_F(EditorRunsTest, JapaneseRowsGoToTheService) {
    StandInService service(home() + "/service");
    ASSERT_GT(service.port(), 0);
    // The settings are put in place before the run starts, and the service object has to outlive
    // the run because it answers the request.
    translate::setServiceSettings(service.settings());
    DocumentWindow& w = open({QStringLiteral("患者は発熱を訴えた。")});
    MyDocument& doc = w.document();
    doc.allTranslation(210);
    ASSERT_TRUE(doc.runs().waitFor(60000));
    EXPECT_EQ(text(doc, 0, ZEPane::Result), "The patient complained of fever.");
    EXPECT_FALSE(doc.sentenceArray().directionAtIndex(0));
    EXPECT_TRUE(doc.sentenceArray().statusAtIndex(0));
    // The run keeps the dictionary information that came with the answer.
    const PlistValue answer = platform::readPlistFile(doc.bridge().resultPath().toStdString());
    // Asserted first because the next line dereferences what find returns.
    ASSERT_TRUE(answer.find("DictInfoJE"));
    EXPECT_EQ(doc.dictInfoJE(), *answer.find("DictInfoJE"));
}

// Collects the log lines of every thread while it lives.
class LogLines {
public:
    LogLines() {
        // Set before the handler is installed, because a message may arrive at once and the
        // handler reaches the object only through this pointer.
        current_ = this;
        // Qt takes a plain function pointer, so the lambda cannot capture this. Messages are kept
        // here and not passed on to the previous handler.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(current_->mutex_);
            current_->lines_ << text;
        });
    }
    ~LogLines() { qInstallMessageHandler(previous_); }
    QStringList lines() {
        // Returns a copy made under the lock, as other threads may still be logging.
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    // One pointer for the whole class, so only one LogLines may live at a time.
    static inline LogLines* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_;
    QStringList lines_;
};

TEST_F(EditorRunsTest, AModuleThatCannotStartEndsTheRunWithRowsUnchanged) {
    controller();
    LogLines log;
    const QString path = ZETextServer::shared().path();
    ZETextServer::shared().setPath(home() + "/Modules/TextServer.app");
    DocumentWindow& w = open({QString::fromLatin1("The patient complained of fever. His blood pressure remained stable.")});
    MyDocument& doc = w.document();
    doc.updateChangeCount(false);
    doc.allTranslation(210);
    ASSERT_TRUE(doc.runs().waitFor(60000));
    // The text server object is shared by the whole process. Its path is put back before the row
    // checks, since a failing ASSERT_EQ leaves the test at once.
    ZETextServer::shared().setPath(path);
    ASSERT_EQ(doc.sentenceArray().count(), 1u);
    EXPECT_EQ(text(doc, 0, ZEPane::Source), "The patient complained of fever. His blood pressure remained stable.");
    // The row still counts as unsplit, just as it was before the run.
    EXPECT_FALSE(doc.sentenceArray().judgeAtIndex(0));
    EXPECT_FALSE(doc.sentenceArray().statusAtIndex(0));
    EXPECT_FALSE(doc.isDocumentEdited());
    // The status line says why nothing was translated.
    EXPECT_EQ(w.zeStatusText()->text(), localized("Status SplitFailed").arg(localized("Failure TextServer")));
    EXPECT_TRUE(log.lines().contains("judgeEngine error"));
}

TEST_F(EditorRunsTest, OnlyTranslationMemoriesMarkARowAsMemory) {
    DocumentWindow& w = open({"Fever."});
    MyDocument& doc = w.document();
    SentenceArray& rows = doc.sentenceArray();
    const QColor tma = controller().prefController().tmaColor();
    const struct {
        int dID;
        bool memory;
    } cases[] = {{1500, true}, {1000, true}, {4999, true}, {12000, false}, {99999, false}, {5, false}};
    // The dID decides: 1000, 1500 and 4999 count as memory, while 5, 12000 and 99999 do not.
    for (const auto& c : cases) {
        // Clears what the case before left behind, so that a number found below comes from this
        // result.
        rows.setTMATransAtIndex(0, PlistValue(0));
        const PlistValue result = PlistDict{{"Rst", "発熱。"}, {"Dir", true},
                                            {"PosInf", PlistArray{PlistDict{{"dID", c.dID}, {"sPOS", 87}}}}};
        // The last argument is true only for the final case, dID 5, and the jjChecker flag is read
        // after the loop on the strength of that call.
        doc.updateAfterTranslate(result, 0, c.dID == 5);
        const auto number = rows.tmaTransAtIndex(0);
        EXPECT_EQ(number.has_value(), c.memory) << c.dID;
        if (number) {
            // The number kept for a memory row is the sPOS of its PosInf entry.
            EXPECT_EQ(number->integer(), 87);
        }
        // The colour is read from the first fragment of the first block, which is enough for a
        // one-word result.
        const QColor shown = rows.dstStorageAtIndex(0)->begin().begin().fragment().charFormat().foreground().color();
        EXPECT_EQ(shown == tma, c.memory) << c.dID;
    }
    EXPECT_TRUE(rows.jjCheckerAtIndex(0));
    EXPECT_TRUE(w.viewAt(0, ZEPane::Source)->infoButton());
    EXPECT_EQ(text(doc, 0, ZEPane::Result), "発熱。");
    // A stored case wins over everything.
    doc.updateAfterTranslate(PlistDict{{"Rst", "熱。"}, {"Case", true}}, 0, false);
    EXPECT_TRUE(rows.caseTransAtIndex(0));
}

TEST_F(EditorRunsTest, TwoDocumentsRunningAtOnceEachKeepTheirStyle) {
    controller();
    // The module is started here, so that its log of requests can be read.
    const QString program = ZETextServer::shared().path() + "/Contents/MacOS/TextServer";
    QProcess module;
    module.setProcessChannelMode(QProcess::MergedChannels);
    module.start(QString::fromStdString(platform::resolveInstallPath(program.toStdString()).string()), {});
    ASSERT_TRUE(module.waitForStarted());
    // The module has to be registered before the runs begin, so that their requests reach this
    // process, whose output is being captured.
    ASSERT_TRUE(messaging::waitForRegistration(textserver::kCreator, messaging::typeApplication));

    DocumentWindow& a = open({"Fever.", "Chills.", "Rest."}, true);
    DocumentWindow& b = open({"Cough.", "Nausea.", "Fluids."}, true);
    ASSERT_GE(a.zeStyle()->count(), 2);
    a.zeStyle()->setCurrentIndex(0);
    b.zeStyle()->setCurrentIndex(1);
    // Both runs are started before either is waited for, so their requests can mix in the one
    // module.
    a.document().allTranslation(210);
    b.document().allTranslation(210);
    ASSERT_TRUE(a.document().runs().waitFor(240000));
    ASSERT_TRUE(b.document().runs().waitFor(240000));
    for (unsigned row = 0; row < 3; ++row) {
        EXPECT_TRUE(a.document().sentenceArray().statusAtIndex(row));
        EXPECT_TRUE(b.document().sentenceArray().statusAtIndex(row));
    }

    ::kill(pid_t(module.processId()), SIGTERM);
    // The output is read once the process has ended, so the log holds all it wrote.
    module.waitForFinished(10000);
    const QString log = QString::fromUtf8(module.readAll());
    // The second group stops at the first space, which still catches the whole sentence because
    // each row is a single word.
    const QRegularExpression line(QStringLiteral("svEJ style (-?\\d+): (\\S+)"));
    int seen = 0;
    for (auto it = line.globalMatch(log); it.hasNext(); ++seen) {
        const QRegularExpressionMatch m = it.next();
        // A line that names none of the first document's rows is taken as the second document's
        // and must carry style 1.
        const bool ofA = QStringList({"Fever.", "Chills.", "Rest."}).contains(m.captured(2));
        EXPECT_EQ(m.captured(1).toInt(), ofA ? 0 : 1) << m.captured(0).toStdString();
    }
    // Two documents of three rows make six requests. Without this count, a log with no matching
    // line would pass the loop unchecked.
    EXPECT_EQ(seen, 6) << log.toStdString();
}

}  // namespace
