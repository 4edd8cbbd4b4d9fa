// The files of a document: the ".zrd" property list both ways, the older record form (also
// damaged), the text export in Shift-JIS and the failures of saving.
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"
#include "platform/testing/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// These tests build documents in memory, run them through saving, opening and text export on files
// in the test's home folder, and check the rows, flags, log and edited state that result. Most
// tests fill a document with documentOf() or write raw bytes or a property list, set a path, and
// call doSave() or one of the open methods. Messages sent through Qt logging land in one static
// list for the whole process, which the fixture empties before each test; tests that need an exact
// log clear it again themselves. Documents belong to the fixture and live until its TearDown.
QStringList& logLines() {
    static QStringList lines;
    return lines;
}
// Takes messages of every severity and keeps the text alone, so a test can look for a reader's or
// writer's message without knowing how it was logged.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) { logLines() << text; }

class EditorFilesTest : public EditorTest {
protected:
    // The base fixture is set up before the handler is swapped, so its own messages do not reach
    // the list. The list is static and outlives each fixture, hence the clearing here.
    void SetUp() override {
        EditorTest::SetUp();
        logLines().clear();
        previous_ = qInstallMessageHandler(keepLog);
    }
    // Undoes SetUp in reverse. The old handler returns first, then the documents are destroyed,
    // because each was built on controller() and must go before the base fixture is torn down.
    void TearDown() override {
        qInstallMessageHandler(previous_);
        docs_.clear();
        EditorTest::TearDown();
    }
    // The returned reference stays valid when further documents are made: the vector holds
    // pointers, so growing it moves those and not the documents. Tests rely on this to compare a
    // saved document with its reopened copy.
    MyDocument& newDocument() {
        docs_.push_back(std::make_unique<MyDocument>(controller()));
        return *docs_.back();
    }
    QString file(const QString& name) const { return home() + QLatin1Char('/') + name; }
    // A document of rows (source, result); an empty result leaves the row untranslated.
    MyDocument& documentOf(const std::vector<std::pair<QString, QString>>& rows) {
        // A new document already has one row, so a row is inserted only from the second pair on,
        // after row i - 1. Three pairs mean two insertions, after rows 0 and 1; an empty list
        // leaves the single blank row.
        MyDocument& doc = newDocument();
        SentenceArray& array = doc.sentenceArray();
        for (unsigned i = 0; i < rows.size(); ++i) {
            if (i > 0) doc.newSentence(QString(), i - 1, 1);
            array.srcStorageAtIndex(i)->setPlainText(rows[i].first);
            array.dstStorageAtIndex(i)->setPlainText(rows[i].second);
        }
        return doc;
    }
    static QStringList sources(MyDocument& doc) {
        QStringList list;
        for (unsigned i = 0; i < doc.sentenceArray().count(); ++i)
            list << doc.sentenceArray().srcStorageAtIndex(i)->toPlainText();
        return list;
    }
    void writePlist(const QString& path, const PlistValue& value) { platform::writePlistFile(path.toStdString(), value); }

    // The handler that was active before SetUp; it must be put back, or keepLog would go on
    // collecting after the test.
    QtMessageHandler previous_ = nullptr;
    // Owns the documents made by newDocument(); a test may hold several at once.
    std::vector<std::unique_ptr<MyDocument>> docs_;
};

TEST_F(EditorFilesTest, TypeNamesChooseTheReaders) {
    const QString te8 = localized(QStringLiteral("TE8DocumentType"));
    ASSERT_FALSE(te8.isEmpty());
    // The upper-case variant shows that the localized name is matched without regard to case. The
    // other names are fixed identifiers, and one with no reader gives None.
    struct Case {
        QString name;
        ZEDocumentFile::OpenType type;
    } cases[] = {{te8.toUpper(), ZEDocumentFile::Zelko8},          {QStringLiteral("TE6DocumentType"), ZEDocumentFile::Zelko6},
                 {QStringLiteral("TextDocumentType"), ZEDocumentFile::Text}, {QStringLiteral("RtfDocumentType"), ZEDocumentFile::Text},
                 {QStringLiteral("WordDocumentType"), ZEDocumentFile::Text}, {QStringLiteral("PdfDocumentType"), ZEDocumentFile::Pdf},
                 {QStringLiteral("HtmlDocumentType"), ZEDocumentFile::None}};
    for (const Case& c : cases) EXPECT_EQ(ZEDocumentFile::openTypeForTypeName(c.name, te8), c.type) << c.name.toStdString();
    MyDocument& doc = newDocument();
    // a.html is never created: the refusal comes from the type name, and the log shows that reason
    // instead of a read error.
    EXPECT_FALSE(doc.documentFile().readFromFile(file("a.html"), QStringLiteral("HtmlDocumentType"), te8));
    EXPECT_TRUE(logLines().contains(QStringLiteral("unsupported format")));
}

// Row 0 gets set flags and a nonzero translation number, row 1 the opposite values. The stored
// property list is checked first and the reopened document second, so an error made the same way
// in writing and reading would still show up.
TEST_F(EditorFilesTest, ADocumentFileKeepsRowsFlagsAndSettings) {
    MyDocument& doc = documentOf({{QStringLiteral("The patient has fever."), QStringLiteral("患者は発熱している。")},
                                  {QStringLiteral("Take rest."), QString()}});
    SentenceArray& rows = doc.sentenceArray();
    rows.conStorageAtIndex(0)->setPlainText(QStringLiteral("The patient has a fever."));
    PlistValue word;
    word["Word"] = "fever";
    rows.postInfoAtIndex(0).push_back(word);
    rows.setStatusAtIndex(0, true);
    rows.setJudgeAtIndex(0, true);
    rows.setLockAtIndex(0, true);
    rows.setCaseTransAtIndex(0, true);
    rows.setTMATransAtIndex(0, PlistValue(std::int64_t{7}));
    rows.setHandAtIndex(0, true);
    // A false flag and a zero number are set on purpose: the writer leaves such keys out, which
    // the find() checks below confirm, and the reader must turn the absence back into the same
    // state.
    rows.setCaseTransAtIndex(1, false);
    rows.setTMATransAtIndex(1, PlistValue(std::int64_t{0}));
    rows.setDirectionAtIndex(1, false);
    // The style number is fetched through this callback at saving, so the document does not hold
    // the 5 itself. It should come back as selectedStyle() after opening.
    doc.setStyleIndexSource([] { return 5; });
    ZEDocumentFile& out = doc.documentFile();
    out.setLoadingURL(QStringLiteral("https://example.org/a"));
    doc.setConfTransMode(true);
    PlistValue dict;
    dict["Dic"] = "medical";
    doc.dictInfo().setEJ(dict);
    out.setPath(file("medical.zrd"));
    ASSERT_TRUE(out.doSave());
    // Saving as a document clears the edited mark; the text export further down does not.
    EXPECT_FALSE(doc.isDocumentEdited());

    const PlistValue stored = platform::readPlistFile(file("medical.zrd").toStdString());
    const PlistArray& sentences = *stored.arrayAt("Sentence");
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0].stringAt("Hd"), std::string());
    EXPECT_EQ(sentences[0].booleanAt("Case"), true);
    EXPECT_EQ(sentences[0].integerAt("Tma"), 7);
    EXPECT_EQ(sentences[1].find("Case"), nullptr);
    EXPECT_EQ(sentences[1].find("Tma"), nullptr);
    EXPECT_EQ(sentences[0].booleanAt("Hand"), true);
    EXPECT_EQ(sentences[1].find("Hand"), nullptr);
    EXPECT_EQ(stored.integerAt("StyleNumber"), 5);
    // Only the EJ dictionary was set, so the JE key is absent from the file and reads back as an
    // empty dictionary.
    EXPECT_EQ(stored.find("DictInfoJE"), nullptr);
    EXPECT_EQ(stored.find("Template"), nullptr);

    MyDocument& back = newDocument();
    ZEDocumentFile& in = back.documentFile();
    // Opening takes two steps: readFromFile() accepts the file by its type name, then doOpen()
    // finishes the job. Passing the localized name on both sides selects the property list reader.
    ASSERT_TRUE(in.readFromFile(file("medical.zrd"), localized(QStringLiteral("TE8DocumentType")),
                                localized(QStringLiteral("TE8DocumentType"))));
    in.doOpen();
    SentenceArray& read = back.sentenceArray();
    ASSERT_EQ(read.count(), 2u);
    EXPECT_EQ(sources(back), sources(doc));
    EXPECT_EQ(read.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("患者は発熱している。"));
    EXPECT_EQ(read.conStorageAtIndex(0)->toPlainText(), QStringLiteral("The patient has a fever."));
    EXPECT_EQ(read.postInfoAtIndex(0), rows.postInfoAtIndex(0));
    EXPECT_TRUE(read.statusAtIndex(0));
    EXPECT_TRUE(read.judgeAtIndex(0));
    EXPECT_TRUE(read.caseTransAtIndex(0));
    EXPECT_EQ(read.tmaTransAtIndex(0), PlistValue(std::int64_t{7}));
    EXPECT_TRUE(read.handAtIndex(0));
    EXPECT_FALSE(read.handAtIndex(1));
    EXPECT_FALSE(read.statusAtIndex(1));
    EXPECT_FALSE(read.directionAtIndex(1));
    EXPECT_FALSE(read.hasTmaTrans(1));
    EXPECT_EQ(in.selectedStyle(), 5);
    EXPECT_TRUE(back.modeConfTrans());
    EXPECT_EQ(in.loadingURL(), QStringLiteral("https://example.org/a"));
    EXPECT_EQ(back.dictInfoEJ(), dict);
    EXPECT_TRUE(back.dictInfoJE().dict().empty());
    EXPECT_FALSE(back.isDocumentEdited());
}

TEST_F(EditorFilesTest, MissingKeysReadAsStoredFilesExpect) {
    // Each pair is a stored style number and the style expected after reading. 5 and 30 are kept,
    // while 31, -2 and a missing key fall back to 0.
    struct Case {
        std::optional<std::int64_t> style;
        int selected;
    } cases[] = {{31, 0}, {5, 5}, {30, 30}, {std::nullopt, 0}, {-2, 0}};
    for (const Case& c : cases) {
        // The sentence holds nothing but its source text, so the row checks below show the
        // defaults for absent keys: locked and forward direction are true, judged is false, and no
        // case translation is present.
        PlistValue sentence;
        sentence["Src"] = "Fever.";
        PlistValue root;
        root["Sentence"] = PlistArray{sentence};
        if (c.style) root["StyleNumber"] = *c.style;
        writePlist(file("keys.zrd"), root);
        MyDocument& doc = newDocument();
        doc.documentFile().setPath(file("keys.zrd"));
        // Calls the reader directly after setPath(), bypassing the choice by type name that
        // readFromFile() makes.
        ASSERT_TRUE(doc.documentFile().doOpenZelko8());
        EXPECT_EQ(doc.documentFile().selectedStyle(), c.selected);
        const SentenceArray& rows = doc.sentenceArray();
        EXPECT_TRUE(rows.lockAtIndex(0));
        EXPECT_TRUE(rows.directionAtIndex(0));
        EXPECT_FALSE(rows.judgeAtIndex(0));
        EXPECT_FALSE(rows.hasCaseTrans(0));
        EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(0)->toPlainText(), QString());
    }
}

TEST_F(EditorFilesTest, OnlyMoreThanAHundredSentencesShowTheProgressPanel) {
    // The two counts sit on either side of the limit. With 100 sentences the hook is not called at
    // all; with 101 it is called with true and then false, so the panel is also taken away again.
    for (int n : {100, 101}) {
        PlistArray sentences;
        for (int i = 0; i < n; ++i) {
            PlistValue s;
            s["Src"] = "Row " + std::to_string(i) + ".";
            sentences.push_back(s);
        }
        PlistValue root;
        root["Sentence"] = sentences;
        writePlist(file("many.zrd"), root);
        MyDocument& doc = newDocument();
        std::vector<bool> shown;
        doc.documentFile().hooks().showProgress = [&](bool on) { shown.push_back(on); };
        doc.documentFile().setPath(file("many.zrd"));
        ASSERT_TRUE(doc.documentFile().doOpenZelko8());
        EXPECT_EQ(doc.sentenceArray().count(), unsigned(n));
        const std::vector<bool> expected = n > 100 ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(shown, expected) << n;
    }
}

TEST_F(EditorFilesTest, AnUnreadableDocumentFileLeavesTheDocumentEmpty) {
    QFile bad(file("bad.zrd"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a property list");
    bad.close();
    MyDocument& doc = newDocument();
    doc.documentFile().setPath(file("bad.zrd"));
    EXPECT_FALSE(doc.documentFile().doOpenZelko8());
    // A failed read leaves the one blank row a new document starts with, not zero rows.
    EXPECT_EQ(doc.sentenceArray().count(), 1u);
    EXPECT_TRUE(logLines().contains(QStringLiteral("read error 6:") + file("bad.zrd")));
}

// The older record form: big-endian, Shift-JIS texts, word groups that are skipped.
QByteArray be32(std::uint32_t v) {
    // High byte first, so be32(2) gives 00 00 00 02. The explicit length matters, since the zero
    // bytes would otherwise end the array early.
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}
QByteArray be16(std::uint16_t v) {
    const char b[2] = {char(v >> 8), char(v)};
    return QByteArray(b, 2);
}
// Builds one record: a status byte, a two-byte direction, four zero bytes, then source and result,
// each after its four-byte length, and a group count. The source length therefore starts at offset
// 7. Lengths count encoded bytes, not characters, so two kanji count as 4.
QByteArray record(bool status, bool english, const QByteArray& src, const QByteArray& rst, int groups) {
    QByteArray r;
    r += char(status ? 1 : 0);
    r += be16(english ? 1 : 0);
    r += QByteArray(4, '\0');
    r += be32(std::uint32_t(src.size())) + src;
    r += be32(std::uint32_t(rst.size())) + rst;
    r += be16(std::uint16_t(groups));
    for (int g = 0; g < groups; ++g) {
        // A group is a 34-byte header whose last two bytes give the number of items, here 2. Each
        // item is a length, three bytes of text and two zero bytes, 9 in all, so a group takes 34
        // + 18 = 52 bytes. A reader that miscounts any part loses its place in the following
        // record.
        QByteArray header(34, 'h');
        header.replace(32, 2, be16(2));
        r += header;
        for (int item = 0; item < 2; ++item) r += be32(3) + QByteArray("abc") + QByteArray(2, '\0');
    }
    return r;
}
QByteArray olderFile() {
    // "患者" in Shift-JIS.
    const QByteArray kanja("\x8a\xb3\x8e\xd2", 4);
    // The header is 12 bytes, with the record count at offset 8. The first record takes 7 + 16 + 8
    // + 2 + 104 = 137 bytes and ends at 149; the second has no result and no groups, takes 21 and
    // ends the file at 170.
    return be32(2) + QByteArray(4, '\0') + be32(2) + record(true, true, "The patient.", kanja, 2) +
           record(false, false, kanja, QByteArray(), 0);
}

TEST_F(EditorFilesTest, AnOlderFileOfTwoRecordsGivesThreeRows) {
    QFile out(file("old.te6"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(olderFile());
    out.close();
    MyDocument& doc = newDocument();
    ZEDocumentFile& f = doc.documentFile();
    // The third argument is a localized name that does not match, so the fixed TE6 identifier
    // alone picks the older reader.
    ASSERT_TRUE(f.readFromFile(file("old.te6"), QStringLiteral("TE6DocumentType"), QStringLiteral("x")));
    f.doOpen();
    SentenceArray& rows = doc.sentenceArray();
    // Two records give three rows because a blank row follows the last one read. That row stays
    // unjudged, while both rows taken from records are judged.
    ASSERT_EQ(rows.count(), 3u);
    EXPECT_EQ(f.selectedStyle(), 2);
    EXPECT_EQ(sources(doc), (QStringList{QStringLiteral("The patient."), QStringLiteral("患者"), QString()}));
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("患者"));
    EXPECT_TRUE(rows.statusAtIndex(0));
    EXPECT_TRUE(rows.directionAtIndex(0));
    EXPECT_FALSE(rows.statusAtIndex(1));
    EXPECT_FALSE(rows.directionAtIndex(1));
    EXPECT_TRUE(rows.judgeAtIndex(0) && rows.judgeAtIndex(1));
    EXPECT_FALSE(rows.judgeAtIndex(2));
    // The two word groups of the first record are stepped over, leaving no word information
    // behind. The second record reading correctly shows that the skip ended at the right byte.
    EXPECT_TRUE(rows.postInfoAtIndex(0).empty());
    // Unlike a property list file, an older file leaves the document marked as edited right after
    // opening.
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_TRUE(logLines().filter(QStringLiteral("read error")).isEmpty());
}

TEST_F(EditorFilesTest, ATruncatedOrLyingOlderFileKeepsTheRowsReadSoFar) {
    const QByteArray whole = olderFile();
    // The first byte position at which record one is complete: 12 + 137 = 149. Building the record
    // again keeps the number right if its layout changes.
    const int firstRecordEnd = 12 + int(record(true, true, "The patient.", QByteArray("\x8a\xb3\x8e\xd2", 4), 2).size());
    // Cuts the file at each length from 0 to 169, so the end falls inside every field at some
    // point. Even the last cut, one byte short, must be reported as a failure.
    for (int cut = 0; cut < whole.size(); ++cut) {
        QFile out(file("cut.te6"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.left(cut));
        out.close();
        logLines().clear();
        MyDocument& doc = newDocument();
        doc.documentFile().setPath(file("cut.te6"));
        EXPECT_FALSE(doc.documentFile().doOpenZelko6()) << cut;
        // A half-read record adds no row. Below 149 bytes the starting row alone remains; from 149
        // on there are two, the first record and the blank row after it.
        EXPECT_EQ(doc.sentenceArray().count(), cut >= firstRecordEnd ? 2u : 1u) << cut;
        EXPECT_TRUE(logLines().contains(QStringLiteral("read error 14:") + file("cut.te6"))) << cut;
    }
    // A count far beyond the data and a length that points past the end.
    QByteArray lying = whole;
    lying.replace(8, 4, be32(0xFFFFFFFFu));
    QByteArray longText = whole;
    // Offset 19 is the first record's source length: 12 bytes of header plus the 7 bytes before
    // that field. The claimed size is close to the largest signed 32-bit value, so it tests the
    // bounds check as well as the end of data.
    longText.replace(12 + 7, 4, be32(0x7FFFFFF0u));
    for (const QByteArray& bytes : {lying, longText}) {
        QFile out(file("lie.te6"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        MyDocument& doc = newDocument();
        doc.documentFile().setPath(file("lie.te6"));
        EXPECT_FALSE(doc.documentFile().doOpenZelko6());
    }
    // A file that does not exist fails in the same way, by returning false.
    MyDocument& missing = newDocument();
    missing.documentFile().setPath(file("none.te6"));
    EXPECT_FALSE(missing.documentFile().doOpenZelko6());
}

TEST_F(EditorFilesTest, TextExportWritesShiftJisLinesEndedByLF) {
    MyDocument& doc = documentOf({{"P", "Q"}, {"R", ""}, {"S", "T"}});
    // Mode 1 writes source, result and a blank line per row. An untranslated row has no result
    // line, so R is followed by its separator alone. Mode 2 gives sources only; mode 3 gives
    // results only, where the untranslated R leaves an empty line.
    EXPECT_EQ(doc.documentFile().textExport(1), QByteArray("P\nQ\n\nR\n\nS\nT\n\n"));
    EXPECT_EQ(doc.documentFile().textExport(2), QByteArray("P\nR\nS\n"));
    EXPECT_EQ(doc.documentFile().textExport(3), QByteArray("Q\n\nT\n"));

    MyDocument& untranslated = documentOf({{"A", ""}, {"B", ""}, {"C", "患者"}});
    // Two untranslated rows come before the translated one, yet a single LF precedes its text. The
    // length of 6 is that LF, four Shift-JIS bytes and the closing LF.
    EXPECT_EQ(untranslated.documentFile().textExport(3), QByteArray("\n\x8a\xb3\x8e\xd2\n", 6));
    // Characters without a Shift-JIS form are replaced, never dropped with the rest.
    MyDocument& lossy = documentOf({{QStringLiteral("a\U0001F600b"), ""}});
    // The emoji is two UTF-16 units in the QString but becomes one question mark, and the letters
    // on both sides survive.
    EXPECT_EQ(lossy.documentFile().textExport(2), QByteArray("a?b\n"));

    doc.updateChangeCount(true);
    doc.documentFile().setPath(file("out.txt"));
    doc.documentFile().setSaveType(ZEDocumentFile::TextBoth);
    ASSERT_TRUE(doc.documentFile().doSave());
    QFile written(file("out.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("P\nQ\n\nR\n\nS\nT\n\n"));
    // Exporting text is not a save of the document: the flags and settings are not in the file, so
    // the edited mark has to stay.
    EXPECT_TRUE(doc.isDocumentEdited());
}

TEST_F(EditorFilesTest, AFailedWriteBeepsAndKeepsTheDocumentChanged) {
    // A folder that cannot hold the file: read-only (not for the superuser) or a plain file.
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A path below a plain file cannot be created by any user, so this case also works when the
    // tests run as root.
    QStringList folders{file("plain")};
    const QString locked = file("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ::chmod(locked.toLocal8Bit().constData(), 0500);
    // The superuser is not held back by permission bits and would succeed in writing here, so the
    // read-only folder is tried only for other users.
    if (::geteuid() != 0) folders << locked;
    for (const QString& folder : folders) {
        // Runs both save types, 0 for the property list and 1 for text, to show that the two
        // writers report failure alike.
        for (int type : {0, 1}) {
            MyDocument& doc = documentOf({{"P", "Q"}});
            doc.updateChangeCount(true);
            int beeps = 0;
            doc.documentFile().hooks().beep = [&] { ++beeps; };
            doc.documentFile().setPath(folder + (type == 0 ? QStringLiteral("/a.zrd") : QStringLiteral("/a.txt")));
            doc.documentFile().setSaveType(type);
            // Cleared just before saving because the later comparison is exact: one message and
            // nothing else.
            logLines().clear();
            EXPECT_FALSE(doc.documentFile().doSave()) << folder.toStdString() << type;
            EXPECT_EQ(beeps, 1);
            EXPECT_TRUE(doc.isDocumentEdited());
            EXPECT_EQ(logLines(), QStringList{QStringLiteral("write error text")});
        }
    }
    ::chmod(locked.toLocal8Bit().constData(), 0700);
}

TEST_F(EditorFilesTest, SaveFlowNamesAndTemporaryFiles) {
    // The argument says what follows a save: closing this document, closing all, or, for any other
    // word such as "Save", nothing.
    EXPECT_EQ(ZEDocumentFile::closeTypeOf(QStringLiteral("close")), ZEDocumentFile::CloseOne);
    EXPECT_EQ(ZEDocumentFile::closeTypeOf(QStringLiteral("allClose")), ZEDocumentFile::CloseAll);
    EXPECT_EQ(ZEDocumentFile::closeTypeOf(QStringLiteral("Save")), ZEDocumentFile::CloseNone);
    MyDocument& doc = newDocument();
    ZEDocumentFile& f = doc.documentFile();
    EXPECT_TRUE(f.needsSaveSheet());
    // Without a path the window's name is proposed unchanged; with one, the suffix is replaced by
    // ".zrd".
    EXPECT_EQ(f.proposedName(QStringLiteral("Untitled 2")), QStringLiteral("Untitled 2"));
    f.setPath(QStringLiteral("/tmp/medical.txt"));
    EXPECT_TRUE(f.needsSaveSheet());
    EXPECT_EQ(f.proposedName(QStringLiteral("medical.txt")), QStringLiteral("medical.zrd"));
    f.setPath(QStringLiteral("/tmp/medical.ZRD"));
    // The suffix test is case-sensitive: ".ZRD" still asks for a name, and only lower-case ".zrd"
    // is saved in place.
    EXPECT_TRUE(f.needsSaveSheet());
    f.setPath(QStringLiteral("/tmp/medical.zrd"));
    EXPECT_FALSE(f.needsSaveSheet());

    // The number keeps the working files of several documents apart in one folder. Only names are
    // formed here, so "/c" need not exist.
    const auto paths = ZEDocumentFile::temporaryPaths(QStringLiteral("/c"), 3);
    EXPECT_EQ(paths.source, QStringLiteral("/c/SourceFile_3.txt"));
    EXPECT_EQ(paths.confSource, QStringLiteral("/c/ConfSourceFile_3.txt"));
    EXPECT_EQ(paths.alternate, QStringLiteral("/c/AlternateFile_3.plist"));
    EXPECT_EQ(paths.result, QStringLiteral("/c/ResultFile_3.plist"));
    EXPECT_EQ(paths.confirm, QStringLiteral("/c/ConfirmFile_3.plist"));
    EXPECT_EQ(paths.print, QStringLiteral("/c/PrintFile_3.html"));
    EXPECT_EQ(paths.learning, QStringLiteral("/c/LearningFile_3.plist"));
}

TEST_F(EditorFilesTest, SavingBeforeACloseAsksForANameAndStopsOnFailure) {
    // A reference to the live counter, so setting it to 0 in the loop restarts the count for each
    // case.
    int& allClose = count("zeAllClose");
    struct Case {
        const char* name;
        QString path;       // the document's file
        bool cancel;        // the sheet is cancelled
        QString chosen;     // the file chosen in the sheet
        const char* argument;
        bool saved, closed;
        int allCloses;
    } cases[] = {
        {"in place, close", file("a.zrd"), false, {}, "close", true, true, 0},
        {"in place, close all", file("a.zrd"), false, {}, "allClose", true, true, 1},
        {"in place, menu", file("a.zrd"), false, {}, "Save", true, false, 0},
        {"imported, named", file("a.txt"), false, file("b.zrd"), "close", true, true, 0},
        {"untitled, cancelled", QString(), true, {}, "close", false, false, 0},
        {"write fails", file("a.zrd"), false, file("plain/b.zrd"), "close", false, false, 0},
    };
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Turns the last case into an untitled document, so the sheet is asked and returns a path
    // below a plain file, where writing fails. The index depends on the order of the table.
    cases[5].path.clear();
    for (const Case& c : cases) {
        allClose = 0;
        MyDocument& doc = documentOf({{"P", "Q"}});
        doc.updateChangeCount(true);
        // Pretends that a quit is waiting for this document. After a successful save the flag must
        // still be set, even when nothing is closed.
        doc.setTerminateFlag(true);
        int closes = 0;
        QObject::connect(&doc, &MyDocument::closeRequested, [&closes] { ++closes; });
        ZEDocumentFile& f = doc.documentFile();
        f.setPath(c.path);
        QStringList proposed;
        // Stands in for the save sheet: it records the proposed name, and an empty optional means
        // cancel. The recorded list also shows whether the sheet was asked at all, and no more
        // than once.
        f.hooks().askSaveName = [&](const QString& name) -> std::optional<ZEDocumentFile::SaveChoice> {
            proposed << name;
            if (c.cancel) return std::nullopt;
            return ZEDocumentFile::SaveChoice{c.chosen, ZEDocumentFile::Document};
        };
        EXPECT_EQ(f.saveDocument(QString::fromLatin1(c.argument), QStringLiteral("Untitled 1")), c.saved) << c.name;
        EXPECT_EQ(closes, c.closed ? 1 : 0) << c.name;
        EXPECT_EQ(allClose, c.allCloses) << c.name;
        // Cancelling and failing to write end alike: no close, document still edited, quit called
        // off.
        EXPECT_EQ(doc.isDocumentEdited(), !c.saved) << c.name;
        // A close that did not happen stops the quit that waited for it.
        EXPECT_EQ(doc.terminateFlag(), c.saved) << c.name;
        const QStringList expected = c.path.isEmpty()           ? QStringList{QStringLiteral("Untitled 1")}
                                     : c.path.endsWith(".txt") ? QStringList{QStringLiteral("a.zrd")}
                                                               : QStringList{};
        EXPECT_EQ(proposed, expected) << c.name;
        if (c.saved) {
            EXPECT_TRUE(QFile::exists(c.chosen.isEmpty() ? c.path : c.chosen)) << c.name;
        }
    }
}

// Adds nothing to the fixture; it gives the tests about interrupted saves a suite name of their
// own.
class EditorFaults : public EditorFilesTest {};

// An editor killed while it saved a document or its settings left "<name>.XXXXXX" beside them,
// and nothing ever removed it: the settings' go at the next start, a document's when it is
// opened again, unless a live process holds them.
TEST_F(EditorFaults, TemporariesOfKilledSavesGoAtTheNextStartOrOpen) {
    MyDocument& doc = documentOf({{QStringLiteral("Rest."), QString()}});
    doc.documentFile().setPath(file("notes.zrd"));
    ASSERT_TRUE(doc.documentFile().doSave());
    const QString settings = QString::fromStdString(defaults_->file().string());
    // The settings file may not have been written yet, so its folder is created before a leftover
    // is placed there.
    QDir().mkpath(QFileInfo(settings).absolutePath());
    const QString stale[] = {file("notes.zrd.Ab12Cd"), settings + ".Qw3rTy"};
    // The content breaks off inside a key, as a save stopped halfway would leave it.
    for (const QString& f : stale) testsupport::writeAll(f, "<?xml version=\"1.0\"?><plist><dict><key>Sen");
    const QString held = file("notes.zrd.Zz99Yy");
    testsupport::writeAll(held, "a save under way in another editor");
    // This open handle makes the test process the live holder of the file. It must stay open to
    // the end of the test, or the last check would lose its meaning.
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));

    // The start-up cleanup covers the settings' leftovers only. The document's leftover must
    // survive it, since it is removed when that document is opened.
    controller().removeTemporariesOfKilledSaves();
    EXPECT_FALSE(QFile::exists(settings + ".Qw3rTy"));
    EXPECT_TRUE(QFile::exists(file("notes.zrd.Ab12Cd")));
    MyDocument& back = newDocument();
    ASSERT_TRUE(back.documentFile().readFromFile(file("notes.zrd"), localized(QStringLiteral("TE8DocumentType")),
                                                 localized(QStringLiteral("TE8DocumentType"))));
    // Opening reads the intact notes.zrd and removes the abandoned temporary beside it, but spares
    // the one still held open, whose name has the same pattern.
    back.documentFile().doOpen();
    EXPECT_EQ(sources(back), QStringList{QStringLiteral("Rest.")});
    EXPECT_FALSE(QFile::exists(file("notes.zrd.Ab12Cd")));
    EXPECT_TRUE(QFile::exists(held));
}

}  // namespace
