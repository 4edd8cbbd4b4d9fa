// Imports into a document: the line rebuilder of PDF pages, the PDF extraction's statuses, the
// template words, the readers of text (four encodings), RTF and Word files, and imports into
// a document window through the text server module; the progress panel while a long document
// is read and the question before a changed document closes.
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/DocumentImport.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentFileViews.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"

#include "framework/services/tests/TestSupport.h"
#include "platform/Paths.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>

#include <sys/stat.h>

using namespace editortest;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// Returns a reference, so that a test can empty the shared list between its cases as well as read
// it.
QStringList& logLines() { return CapturedLog::lines(); }

// EDITOR_FIXTURES has to be a string literal, because it is joined with the slash at compile time.
QString fixture(const char* name) { return QStringLiteral(EDITOR_FIXTURES "/") + QString::fromLatin1(name); }

// Log capture for the tests that look at the editor's failure lines.
class ImportTest : public EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        // The capture starts after the base set-up, so lines logged while the fixture is built do
        // not get into comparisons with the whole log.
        log_.emplace();
    }
    void TearDown() override {
        // Ends the capture before the base class tears down, in the reverse order of SetUp.
        log_.reset();
        EngineWindowTest::TearDown();
    }
    static bool logged(const QString& line) { return logLines().contains(line); }
    static QString source(MyDocument& doc, unsigned row) { return doc.sentenceArray().srcStorageAtIndex(row)->toPlainText(); }
    static QString result(MyDocument& doc, unsigned row) { return doc.sentenceArray().dstStorageAtIndex(row)->toPlainText(); }
    // Copies the flag of each row into a list, so that a whole document can be compared with its
    // expected pattern at once.
    static std::vector<bool> judges(MyDocument& doc) {
        std::vector<bool> list;
        for (unsigned i = 0; i < doc.sentenceArray().count(); ++i) list.push_back(doc.sentenceArray().judgeAtIndex(i));
        return list;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = home() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        // The file object is closed by its destructor on return, which writes out the buffered
        // bytes before the caller opens the path.
        return path;
    }
    // An optional, because the capture has to begin and end at set points inside SetUp and
    // TearDown and not with the fixture object.
    std::optional<CapturedLog> log_;
};

// --- the pure parts

TEST(EditorImportLines, ThePageLineRebuilderDecidesEachLineFeed) {
    // A line feed is judged by the characters around it. In "The cat\nsat." it becomes a space,
    // while after the full stop of "It ended." it splits the lines. In "字\n字\nx" the first feed is
    // dropped between the kanji and the second becomes a space before the lowercase letter, giving
    // "字字 x". In "A.\n\nB" the second feed becomes a line of its own.
    struct Case {
        const char* name;
        QString page;
        QStringList lines;
    } cases[] = {
        {"lowercase after: a space", QStringLiteral("The cat\nsat."), {QStringLiteral("The cat sat.")}},
        {"full stop: two lines", QStringLiteral("It ended.\nNext"), {QStringLiteral("It ended."), QStringLiteral("Next")}},
        {"kanji: joined", QStringLiteral("漢字\n語"), {QStringLiteral("漢字語")}},
        {"uppercase after: two lines", QStringLiteral("word\nWord"), {QStringLiteral("word"), QStringLiteral("Word")}},
        {"empty paragraph", QStringLiteral("A.\n\nB"), {QStringLiteral("A."), QStringLiteral("\n"), QStringLiteral("B")}},
        {"line feed after line feed", QStringLiteral("one\n\ntwo"), {QStringLiteral("one"), QStringLiteral("\n"), QStringLiteral("two")}},
        {"last line feed dropped", QStringLiteral("tail\n"), {QStringLiteral("tail")}},
        {"joined, then the next character decides", QStringLiteral("字\n字\nx"), {QStringLiteral("字字 x")}},
        {"first character always copied", QStringLiteral("\nab"), {QStringLiteral("\nab")}},
        {"digit after: joined", QStringLiteral("page\n12"), {QStringLiteral("page12")}},
    };
    for (const Case& c : cases) {
        const std::optional<QStringList> lines = ZEDocumentImport::getStringForNewline(c.page);
        ASSERT_TRUE(lines) << c.name;
        EXPECT_EQ(*lines, c.lines) << c.name;
    }
    // A null page gives no list at all, which a caller can tell from a list of lines.
    EXPECT_FALSE(ZEDocumentImport::getStringForNewline(QString()));

    // Exactly these characters end a sentence: each ends the line before a lowercase word.
    const QString ends = QStringLiteral("!\").?]}\u201D\u3002\u3009\u300B\u300D\u300F\u3011\uFF01\uFF09\uFF1F\uFF3D\uFF5D");
    // The two checks together make the sets equal: each accepted character must occur in `ends`,
    // and the number accepted must be its length.
    int count = 0;
    // The bound leaves out 0xFFFF on purpose. A char16_t cannot go beyond that value, so a loop
    // that included it would wrap to 0 and not end.
    for (char16_t c = 1; c < 0xFFFF; ++c) {
        if (!ZEDocumentImport::isSentenceEnd(c)) continue;
        ++count;
        EXPECT_TRUE(ends.contains(QChar(c))) << int(c);
        const QString page = QStringLiteral("x") + QChar(c) + QStringLiteral("\nnext");
        // Before the lowercase "next" a line feed would otherwise turn into a space, so a result
        // of two lines can be due only to the character in front of it.
        EXPECT_EQ(ZEDocumentImport::getStringForNewline(page)->size(), 2) << int(c);
    }
    EXPECT_EQ(count, ends.size());
    // The counter-example: a comma ends no sentence, so the same page comes out as one line.
    EXPECT_EQ(*ZEDocumentImport::getStringForNewline(QStringLiteral("x,\nnext")), QStringList{QStringLiteral("x, next")});
}

TEST(EditorImportTemplates, BracketedTokensFoundInTheEnglishLineBecomeWordEntries) {
    // Positions count characters from 0 with the brackets included: in "We bought [製品]." the token
    // starts at 10 and is 4 long. In "[A]と[Bと[C]" the second token runs from 4 to the next closing
    // bracket and is 6 long, so it matches the English line at 8 and not the shorter "[C]" at 4.
    struct Case {
        const char* name;
        QString japanese, english;
        std::vector<std::array<std::int64_t, 3>> words;  // sPtr, sLen, rPtr
    } cases[] = {
        {"a token of two kanji", QStringLiteral("[製品]を購入"), QStringLiteral("We bought [製品]."), {{0, 4, 10}}},
        {"eight characters before", QStringLiteral("[病名]の治療"), QStringLiteral("Cure of [病名]"), {{0, 4, 8}}},
        {"no brackets", QStringLiteral("ありがとう"), QStringLiteral("Thanks"), {}},
        {"token absent in English", QStringLiteral("[名前]様"), QStringLiteral("Dear Sir"), {}},
        {"case does not matter", QStringLiteral("[Name]様"), QStringLiteral("Dear [NAME],"), {{0, 6, 5}}},
        {"two tokens, the repeat takes the first place", QStringLiteral("[A]と[B]と[A]"), QStringLiteral("[B] or [A]"),
         {{0, 3, 7}, {4, 3, 0}, {8, 3, 7}}},
        {"a bracket runs to the next closing one", QStringLiteral("[A]と[Bと[C]"), QStringLiteral("[A] [C] [Bと[C]"),
         {{0, 3, 0}, {4, 6, 8}}},
        {"an unclosed bracket ends the scan", QStringLiteral("[A]と[B"), QStringLiteral("[A] [B"), {{0, 3, 0}}},
        {"only an unclosed bracket", QStringLiteral("[未完"), QStringLiteral("[未完"), {}},
    };
    for (const Case& c : cases) {
        const PlistArray words = ZEDocumentImport::templateWords(c.japanese, c.english);
        // Ends the test on a wrong size, as the loop below indexes the expected list by the same
        // counter.
        ASSERT_EQ(words.size(), c.words.size()) << c.name;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].integerAt("sPtr"), c.words[i][0]) << c.name;
            EXPECT_EQ(words[i].integerAt("sLen"), c.words[i][1]) << c.name;
            EXPECT_EQ(words[i].integerAt("rPtr"), c.words[i][2]) << c.name;
            // The token is found as the same text apart from case, so it is as long in the English
            // line as in the Japanese one, and one expected number serves for both.
            EXPECT_EQ(words[i].integerAt("rLen"), c.words[i][1]) << c.name;
            for (const char* key : {"bLen", "dID", "rPOS", "sGPOS", "sPOS"}) EXPECT_EQ(words[i].integerAt(key), 0) << key;
            // The list of alternatives has to be present though empty, so the pointer is checked
            // before the content.
            ASSERT_NE(words[i].arrayAt("AltInf"), nullptr);
            EXPECT_TRUE(words[i].arrayAt("AltInf")->empty());
        }
    }
}

// --- readers of files

TEST_F(ImportTest, TextIsReadInItsEncodingAndRtfAndWordAsTheirText) {
    // One text stored in four encodings. The reader is given nothing but the path, so it has to
    // work out the encoding from the file itself.
    const QString japanese = QStringLiteral("患者は安定していた。熱は三日目に下がった。");
    for (const char* name : {"sjis.txt", "eucjp.txt", "utf8.txt", "utf16.txt"})
        EXPECT_EQ(ZEDocumentImport::readDocumentText(fixture(name)).trimmed(), japanese) << name;
    EXPECT_EQ(ZEDocumentImport::readDocumentText(fixture("notes.rtf")).trimmed(),
              QStringLiteral("The wound healed well.\nSutures were removed on day ten."));
    // simplified() folds each run of white space into one blank, so this check leaves the line
    // breaks of the Word text open, while the RTF check above fixes them.
    EXPECT_EQ(ZEDocumentImport::readDocumentText(fixture("notes.doc")).simplified(),
              QStringLiteral("The patient was stable. Fever resolved on the third day. Discharged home."));
    // A file with a Word signature that is no Word document, and a missing file: unreadable.
    const QString fake = write("fake.doc", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not really", 19));
    // The made-up file has 19 bytes, eight of signature and eleven of text, so the signature alone
    // must not be enough. Unreadable means a null string here, not merely an empty one.
    EXPECT_TRUE(ZEDocumentImport::readDocumentText(fake).isNull());
    EXPECT_TRUE(ZEDocumentImport::readDocumentText(home() + "/none.txt").isNull());
}

TEST_F(ImportTest, PdfExtractionGivesItsStatuses) {
    const QString target = home() + "/out.txt";
    // The status is asserted first, since the output file is of interest only after a successful
    // extraction.
    ASSERT_EQ(ZEDocumentImport::analyzePDFSource(fixture("plain.pdf"), target), ZEDocumentImport::PdfDone);
    QFile text(target);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray written = text.readAll();
    // Lines of each page, joined where a line did not end a sentence; pages in order.
    EXPECT_TRUE(written.startsWith("The cat sat on the mat.\nNext came a dog.\n")) << written.toStdString();
    // The start of the output is fixed exactly, but the second page only has to occur somewhere in
    // it.
    EXPECT_TRUE(written.contains("A second page ends here.\n")) << written.toStdString();
    // A successful extraction logs nothing; the lines are kept for failures.
    EXPECT_TRUE(logLines().isEmpty());

    // Each failure has a status and one log line. A file that is no PDF and a missing file share
    // status 10. Status 11 is for output that cannot be written, and its line names the target
    // where the others name the source.
    struct Case {
        const char* name;
        QString source, target;
        int status;
        QString line;
    } cases[] = {
        {"locked", fixture("locked.pdf"), target, 16, QStringLiteral("password lock : ") + fixture("locked.pdf")},
        {"encrypted", fixture("encrypted.pdf"), target, 17, QStringLiteral("encryption : ") + fixture("encrypted.pdf")},
        {"no PDF", fixture("notes.rtf"), target, 10, QStringLiteral("read error : ") + fixture("notes.rtf")},
        {"missing", home() + "/none.pdf", target, 10, QStringLiteral("read error : ") + home() + "/none.pdf"},
        {"unwritable", fixture("plain.pdf"), home() + "/no/such/folder.txt", 11,
         QStringLiteral("write error : ") + home() + "/no/such/folder.txt"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, because the check below compares the whole log: the one expected
        // line and no other.
        logLines().clear();
        EXPECT_EQ(ZEDocumentImport::analyzePDFSource(c.source, c.target), c.status) << c.name;
        EXPECT_EQ(logLines(), QStringList{c.line}) << c.name;
    }
}

TEST_F(ImportTest, ATemplateGivesItsRowsOrNothing) {
    PlistValue plist;
    // The two texts are paired line by line. This one has three lines and the English one two, so
    // the third row has no partner and gets an empty result.
    plist["JE"]["Contents"] = std::string("[病名]の治療\nこんにちは\n三行目");
    plist["EJ"]["Contents"] = std::string("Cure of [病名]\nHello");
    const QString path = home() + "/t.tmsx";
    platform::writePlistFile(path.toStdString(), plist);
    const auto rows = ZEDocumentImport::readTemplate(path);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[2].source, QStringLiteral("三行目"));
    EXPECT_EQ((*rows)[2].result, QString());
    // Word entries come from a token that occurs in both lines of the same row: row 0 has [病名] on
    // both sides, row 1 has no brackets.
    EXPECT_EQ((*rows)[0].words.size(), 1u);
    EXPECT_TRUE((*rows)[1].words.empty());
    EXPECT_FALSE(ZEDocumentImport::readTemplate(home() + "/none.tmsx"));
    // A file that exists but is no property list is treated like a missing one: the optional is
    // empty, which differs from a template without rows.
    EXPECT_FALSE(ZEDocumentImport::readTemplate(write("bad.tmsx", "not a property list")));
}

// --- imports into a window

TEST_F(ImportTest, TextImportsFillRowsFromTheWorkerAndMarkAllButTheLastSplit) {
    // The expected flags are true for a row that has a further sentence of the import after it and
    // false for the last one. Three sentences give true, true, false, and a single sentence gives
    // just false.
    struct Case {
        const char* name;
        QByteArray text;
        QStringList sources;
        std::vector<bool> judges;
    } cases[] = {
        {"one sentence", "The patient is stable.", {"The patient is stable."}, {false}},
        {"three sentences", "Fever resolved. Pain improved. Rest at home.",
         {"Fever resolved.", "Pain improved.", "Rest at home."}, {true, true, false}},
    };
    for (const Case& c : cases) {
        DocumentWindow& w = openWindow({QString()});
        MyDocument& doc = w.document();
        // Cleared before the import, so that the edited state checked at the end is due to the
        // import itself.
        doc.updateChangeCount(false);
        int shown = 0, hidden = 0;
        // Replaces the window's progress hook by two counters. Showing and hiding have to pair up,
        // one of each for an import, or the panel would stay on the screen.
        doc.documentFile().hooks().showProgress = [&](bool on) { ++(on ? shown : hidden); };
        doc.documentImport().doOpenText(write("in.txt", c.text));
        // The text is read by a worker, so the rows may be looked at only after this wait. It is
        // asserted because an unfinished import would make the checks below meaningless.
        ASSERT_TRUE(doc.documentImport().wait(120000)) << c.name;
        EXPECT_EQ(shown, 1) << c.name;
        EXPECT_EQ(hidden, 1) << c.name;
        // One sentence gives one row in all, so the empty row the window opened with is used up
        // and not left below the text.
        ASSERT_EQ(doc.sentenceArray().count(), unsigned(c.sources.size())) << c.name;
        for (unsigned i = 0; i < doc.sentenceArray().count(); ++i) EXPECT_EQ(source(doc, i), c.sources[int(i)]) << c.name;
        EXPECT_EQ(judges(doc), c.judges) << c.name;
        // The refresh must not be left stopped once the import is over, and the bridge must no
        // longer hold a server array.
        EXPECT_FALSE(doc.stopRefresh());
        EXPECT_TRUE(doc.isDocumentEdited()) << c.name;
        EXPECT_FALSE(doc.bridge().serverArray());
    }

    // Rows that were already below the import stay below it.
    DocumentWindow& w = openWindow({QString(), QStringLiteral("Kept below.")});
    MyDocument& doc = w.document();
    doc.documentImport().doOpenText(fixture("notes.rtf"));
    ASSERT_TRUE(doc.documentImport().wait(120000));
    // The empty first row gives way to the two sentences of the RTF file, so the kept row moves
    // from index 1 to index 2.
    ASSERT_EQ(doc.sentenceArray().count(), 3u);
    EXPECT_EQ(source(doc, 0), QStringLiteral("The wound healed well."));
    EXPECT_EQ(source(doc, 2), QStringLiteral("Kept below."));

    // An unreadable file adds nothing and still ends the progress.
    DocumentWindow& bad = openWindow({QString()});
    int hidden = 0;
    // Counts the hiding alone, as the point here is that a failed read still takes the progress
    // down.
    bad.document().documentFile().hooks().showProgress = [&](bool on) { hidden += on ? 0 : 1; };
    bad.document().documentImport().doOpenText(home() + "/none.txt");
    ASSERT_TRUE(bad.document().documentImport().wait(60000));
    EXPECT_TRUE(logged(QStringLiteral("read error 7:") + home() + "/none.txt"));
    // The one row is the empty row the window was opened with.
    EXPECT_EQ(bad.document().sentenceArray().count(), 1u);
    EXPECT_EQ(hidden, 1);
}

TEST_F(ImportTest, PdfImportsRunOnTheMainThread) {
    DocumentWindow& w = openWindow({QString()});
    MyDocument& doc = w.document();
    doc.documentImport().doOpenPdf(fixture("plain.pdf"));
    // There is no wait() in this test: the rows are complete when the call returns, unlike those
    // of a text import.
    EXPECT_FALSE(doc.documentImport().running());
    // A lower bound: the first page gives the two rows checked below, and the later page adds at
    // least one more.
    ASSERT_GE(doc.sentenceArray().count(), 3u);
    EXPECT_EQ(source(doc, 0), QStringLiteral("The cat sat on the mat."));
    EXPECT_EQ(source(doc, 1), QStringLiteral("Next came a dog."));
    // The same rule as for text imports: the last row stays unmarked and the rows before it are
    // marked.
    EXPECT_FALSE(doc.sentenceArray().judgeAtIndex(doc.sentenceArray().count() - 1));
    EXPECT_TRUE(doc.sentenceArray().judgeAtIndex(0));

    // A locked PDF: status 16, and the document keeps its one empty row.
    DocumentWindow& locked = openWindow({QString()});
    // Drops whatever the first import logged, so that the two lines looked for below can come only
    // from the locked file.
    logLines().clear();
    locked.document().documentImport().doOpenPdf(fixture("locked.pdf"));
    EXPECT_TRUE(logged(QStringLiteral("password lock : ") + fixture("locked.pdf")));
    // One locked file leaves two lines: the extraction names the PDF, and the import reports that
    // the bridge's result path could not be read. Neither line contains the status number.
    EXPECT_TRUE(logged(QStringLiteral("read error 9:") + locked.document().bridge().resultPath()));
    EXPECT_EQ(locked.document().sentenceArray().count(), 1u);
    EXPECT_EQ(source(locked.document(), 0), QString());
}

TEST_F(ImportTest, TemplatesFillTranslatedLockedJapaneseRows) {
    // The demonstration template of the sample installation, as the File menu opens it.
    const QString demo = QString::fromStdString(
        platform::resolveInstallPath(ZEAppController::demonstrationTemplatePath().toStdString()).string());
    // Reading the template directly gives the expected rows. The test then follows the template's
    // content and checks only what the import makes of it.
    const auto records = ZEDocumentImport::readTemplate(demo);
    ASSERT_TRUE(records) << demo.toStdString();

    DocumentWindow& w = openWindow({QString()});
    MyDocument& doc = w.document();
    doc.documentImport().doOpenTemplate(demo);
    ASSERT_TRUE(doc.documentImport().wait(60000));
    SentenceArray& rows = doc.sentenceArray();
    ASSERT_EQ(rows.count(), unsigned(records->size()));
    EXPECT_TRUE(doc.documentFile().templateDocumentFlag());
    for (unsigned i = 0; i < rows.count(); ++i) {
        EXPECT_EQ(source(doc, i), (*records)[i].source);
        EXPECT_EQ(result(doc, i), (*records)[i].result);
        // The judge flag is set for the last row too, unlike in a text import, where the last row
        // stays unmarked.
        EXPECT_TRUE(rows.judgeAtIndex(i));
        EXPECT_TRUE(rows.statusAtIndex(i));
        EXPECT_FALSE(rows.directionAtIndex(i));
        EXPECT_TRUE(rows.lockAtIndex(i));
        // Only the number of word entries is compared here; their fields are covered by the test
        // of templateWords.
        EXPECT_EQ(rows.postInfoAtIndex(i).size(), (*records)[i].words.size());
    }
    // Guards the comparison of sizes above: had no words been read at all, 0 would have equalled 0
    // in every row.
    EXPECT_FALSE(rows.postInfoAtIndex(0).empty());
    // The rows arrived after the window was opened, so it is laid out again and its events are
    // handled before the picture is taken.
    w.windowDidResize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(w, "editor_template_rows").empty());

    // A template that cannot be read adds nothing.
    DocumentWindow& none = openWindow({QString()});
    none.document().documentImport().doOpenTemplate(home() + "/none.tmsx");
    ASSERT_TRUE(none.document().documentImport().wait(60000));
    EXPECT_EQ(none.document().sentenceArray().count(), 1u);
    EXPECT_FALSE(none.document().documentFile().templateDocumentFlag());
}

// --- the progress panel and closing

TEST_F(ImportTest, TheProgressPanelShowsForMoreThanAHundredSentences) {
    // The two sides of the limit: 100 sentences are read without the panel, 101 bring it up.
    for (const int n : {100, 101}) {
        PlistArray sentences;
        for (int i = 0; i < n; ++i) {
            PlistValue s;
            s["Src"] = "Row " + std::to_string(i) + ".";
            sentences.push_back(std::move(s));
        }
        PlistValue plist;
        plist["Sentence"] = std::move(sentences);
        const QString path = home() + QStringLiteral("/n%1.zrd").arg(n);
        platform::writePlistFile(path.toStdString(), plist);

        DocumentWindow& w = openWindow({QString()});
        ZEBarberPanel* panel = barberPanelOf(w);
        ASSERT_NE(panel, nullptr);
        int shows = 0;
        bool running = false;
        // The panel is shown and hidden again within the one call that reads the document, so its
        // visibility says nothing afterwards. The filter counts the Show events as they happen and
        // returns false, which lets them go on to the panel.
        struct Watch : QObject {
            std::function<void()> onShow;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show) onShow();
                return false;
            }
        } watch;
        watch.onShow = [&] {
            ++shows;
            // A Qt progress bar whose minimum and maximum are both 0 shows a busy movement instead
            // of a share done. The state is noted at the moment of showing, and stays false if the
            // panel never appears.
            running = panel->barberBar()->maximum() == 0;
        };
        panel->installEventFilter(&watch);
        // The path has to be set first, since the open call takes no argument and reads the file
        // the document is set to.
        w.document().documentFile().setPath(path);
        ASSERT_TRUE(w.document().documentFile().doOpenZelko8());
        panel->removeEventFilter(&watch);
        EXPECT_EQ(w.document().sentenceArray().count(), unsigned(n));
        EXPECT_EQ(shows, n > 100 ? 1 : 0) << n;
        EXPECT_EQ(running, n > 100) << n;
        EXPECT_FALSE(panel->isVisible());
        if (n == 101) {
            // For the picture the panel is put up through the hook, outside the counted read, and
            // taken down again before the next window.
            w.document().documentFile().hooks().showProgress(true);
            QCoreApplication::processEvents();
            EXPECT_FALSE(testsupport::saveWindowPicture(*panel, "editor_progress_panel").empty());
            w.document().documentFile().hooks().showProgress(false);
        }
    }
}

TEST_F(ImportTest, AChangedDocumentAsksBeforeItsWindowCloses) {
    // Held by reference, so the checks at the end see the count as it is then and not as it was
    // here.
    int& allClose = count("zeAllClose");
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool closed, saved;
    } cases[] = {
        {"save", QMessageBox::Save, true, true},
        {"do not save", QMessageBox::Discard, true, false},
        {"cancel", QMessageBox::Cancel, false, false},
    };
    for (const Case& c : cases) {
        DocumentWindow& w = openWindow({QStringLiteral("Changed.")});
        // A closed window may be deleted or merely hidden. The pointer turns null on deletion, so
        // the check below can accept either as closed.
        QPointer<DocumentWindow> alive(&w);
        MyDocument& doc = w.document();
        const QString path = home() + QStringLiteral("/%1.zrd").arg(QString::fromLatin1(c.name).replace(' ', '_'));
        // With a path set, Save can write at once without asking for a name. Each case has its own
        // path, so the file's existence speaks for that case alone.
        doc.documentFile().setPath(path);
        doc.updateChangeCount(true);
        // Stands for a quit that is waiting for this window; Cancel has to clear it again.
        doc.setTerminateFlag(true);
        w.close();
        QMessageBox* question = closeQuestionOf(w);
        ASSERT_NE(question, nullptr) << c.name;
        // close() only brings up the question; the window stays until it is answered.
        EXPECT_TRUE(w.isVisible()) << c.name;
        if (c.answer == QMessageBox::Save) {
            EXPECT_FALSE(testsupport::saveWindowPicture(*question, "editor_close_question").empty());
        }
        question->button(c.answer)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(!alive || !alive->isVisible(), c.closed) << c.name;
        EXPECT_EQ(QFile::exists(path), c.saved) << c.name;
        // The document belongs to the window, so `doc` may be used only while the window is known
        // to be alive.
        if (alive && !c.closed) {
            EXPECT_FALSE(doc.terminateFlag()) << c.name;  // the quit that waited for it stops
            EXPECT_TRUE(doc.isDocumentEdited()) << c.name;
        }
    }
    // Three windows were dealt with one by one, and none of the answers may set off the closing of
    // all documents.
    EXPECT_EQ(allClose, 0);

    // An unchanged document closes without a question.
    DocumentWindow& clean = openWindow({QStringLiteral("Clean.")});
    clean.document().updateChangeCount(false);
    clean.close();
    EXPECT_EQ(closeQuestionOf(clean), nullptr);
    EXPECT_FALSE(clean.isVisible());

    // Saving while closing every document goes on closing the others.
    DocumentWindow& all = openWindow({QStringLiteral("All.")});
    all.document().documentFile().setPath(home() + "/all.zrd");
    all.document().updateChangeCount(true);
    // The same question, but asked as part of closing every document, which the last argument
    // tells. After Save the count goes to 1, where closing a single window left it at 0.
    askToClose(all, all.document(), true);
    ASSERT_NE(closeQuestionOf(all), nullptr);
    closeQuestionOf(all)->button(QMessageBox::Save)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(home() + "/all.zrd"));
    EXPECT_EQ(allClose, 1);
}

TEST_F(ImportTest, TheSaveSheetNamesTheFileByItsFormat) {
    DocumentWindow& w = openWindow({QString()});
    // The pointer deletes the sheet at the end of the test, before the window goes. A Qt object
    // that is deleted first leaves its parent's list, so having the window as parent does not lead
    // to a second deletion.
    std::unique_ptr<QFileDialog> sheet(makeSaveSheet(&w, controller(), QStringLiteral("report.zrd")));
    const QStringList formats = sheet->nameFilters();
    ASSERT_EQ(formats.size(), 4);
    EXPECT_EQ(sheet->defaultSuffix(), QStringLiteral("zrd"));
    for (int tag = 1; tag < 4; ++tag) {
        // The signal is sent directly in place of a choice in the sheet, which is never shown.
        // Format 0 is the editor's own with the suffix zrd; formats 1 to 3 all end in txt.
        emit sheet->filterSelected(formats[tag]);
        EXPECT_EQ(sheet->defaultSuffix(), QStringLiteral("txt")) << tag;
    }
    // Going back to the first format shows that the suffix follows each change and not just the
    // first one.
    emit sheet->filterSelected(formats[0]);
    EXPECT_EQ(sheet->defaultSuffix(), QStringLiteral("zrd"));
}

}  // namespace
