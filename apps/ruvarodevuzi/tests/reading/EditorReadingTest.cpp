// The reading pages (ruby and medical) row by row and as whole pages written while they grow,
// the reading commands of a document, the medical page's links to the sample medical books,
// the colouring of words by their dictionaries, and the tool commands; both reading views are
// shown in a window and saved as pictures.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ReadingPage.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/ReadingView.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "outside/dictbrowser/BookPreparation.h"

#include "framework/bookdict/QkedModule.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/tests/TestSupport.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/WindowPictures.h"
#include "platform/testing/support/WebPageWaits.h"

#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QWebEngineView>

#include <filesystem>

using namespace editortest;
using platform::PlistArray;
using platform::PlistValue;

namespace fs = std::filesystem;

namespace {

// Forwards to the shared helper and adds a default limit of 60000 ms. The result must be checked,
// since a wait that runs out simply returns false.
bool spinUntil(const std::function<bool()>& done, int ms = 60000) { return testsupport::spinUntil(done, ms); }

// A word record: the word at `s` (length `sl`) of the source, its translation at `r` (`rl`),
// the record's own dictionary and its alternatives {word, dictionary id}.
PlistValue word(qint64 s, qint64 sl, qint64 r, qint64 rl, qint64 dictionary = 1,
                std::vector<std::pair<std::string, qint64>> alternatives = {}) {
    // Offsets and lengths count characters of the unescaped row text, starting at 0. In "The heart
    // failed." the word "heart" is sPtr 4, sLen 5. A record may have rLen 0 when the word has no
    // place of its own in the translation.
    PlistValue record;
    record["sPtr"] = s;
    record["sLen"] = sl;
    record["rPtr"] = r;
    record["rLen"] = rl;
    record["dID"] = dictionary;
    PlistArray list;
    for (const auto& [text, id] : alternatives) {
        PlistValue entry;
        entry["Wd"] = text;
        entry["mID"] = id;
        list.push_back(entry);
    }
    // The list is stored even when it is empty, so a record without alternatives still carries an
    // AltInf array and the code under test has to fall back on dID.
    record["AltInf"] = PlistValue(list);
    return record;
}

// Counts matches that may overlap, as QString::count does; the tags and placeholders counted here
// cannot overlap themselves.
qsizetype occurrences(const QString& text, const QString& part) { return text.count(part); }

// Books that know the terms given, installed or not.
class FakeBooks : public ZEReadingPage::MedicalBooks {
public:
    // Indexed by the Book enumeration, so a test switches one book off by its enumerator. Being
    // installed is separate from knowing a term: a book set to false here can still answer
    // lookup().
    bool installed[3] = {true, true, true};
    QMap<QString, QStringList> known;  // title -> terms
    QStringList asked;
    bool exists(ZEReadingPage::Book book) const override { return installed[book]; }
    bool lookup(const QString& term, const QString& title) override {
        // The question is noted before it is answered, so misses are recorded too and a test can
        // compare both the order of the questions and the books left out. The form is
        // "title:term".
        asked << title + ':' + term;
        // The match is exact, including case. A title without an entry yields an empty list and so
        // false, and value() adds nothing to the map.
        return known.value(title).contains(term);
    }
};

// Whether the widget shows more than one colour (a web view paints its page some time after
// the load ended).
bool painted(QWidget& widget) {
    // Takes the top left pixel as the reference and samples every third pixel in both directions,
    // stopping at the first that differs. This keeps repeated polling cheap, but a detail that
    // falls wholly between the samples goes unseen. An image that could not be grabbed counts as
    // not painted.
    const QImage image = widget.grab().toImage();
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// The page gets its texts through a lookup function rather than reading them itself; here that is
// the same localized() the tests use to build their expected strings.
ZEReadingPage newPage() { return ZEReadingPage([](const QString& key) { return localized(key); }); }

// --- the page text, row by row -----------------------------------------------------------------

TEST(ReadingPage, RubyGroupsAlternateAcrossRowsAndOverlappingWordsAreLeftOut) {
    // In the first row "heart" lies at 4 to 8 and "failed" at 10 to 15. The record for "failed" is
    // passed first, so the expected text holds only if the records are put into source order
    // before the text between them is copied.
    ZEReadingPage p = newPage();
    p.start(QStringLiteral("<head>"), ZEReadingPage::Ruby);
    // Two words in the first row (given out of order), one in the second, none in the third.
    p.makeReading(QStringLiteral("The heart failed."), QStringLiteral("心臓が停止した。"),
                  {word(10, 6, 3, 4), word(4, 5, 0, 2)});
    // The group number starts again at RU000 in each row, while the cell number TD runs on through
    // the page. A group is therefore identified by its cell and its number together.
    p.makeReading(QStringLiteral("Fever rose."), QStringLiteral("熱が上がった。"), {word(0, 5, 0, 1)});
    p.makeReading(QStringLiteral("No words."), QStringLiteral("語なし。"), {});
    // The start text passed to start() stands unchanged in front of the first row, and no closing
    // tags are added at this stage, so the page can be read after any row.
    const QString text = p.text();
    EXPECT_TRUE(text.startsWith("<head><TR>\n<TD id=TD000000>The <RUBY id=RU000 class=r1><RB>heart</RB><RT>心臓</RT></RUBY> "
                                "<RUBY id=RU001 class=r2><RB>failed</RB><RT>停止した</RT></RUBY>.</TD>\n</TR>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<TR>\n<TD id=TD000001><RUBY id=RU000 class=r1><RB>Fever</RB><RT>熱</RT></RUBY> rose.</TD>\n</TR>"));
    EXPECT_TRUE(text.endsWith("<TR>\n<TD id=TD000002>No words.</TD>\n</TR>"));
    EXPECT_EQ(p.tdCnt(), 3);

    // A word at 2 overlaps the one at 0 (length 3): logged, left out, the row goes on.
    CapturedLog log;
    // Starting again drops the old rows and sets the cell number back to 0, which the exact
    // comparison below depends on.
    p.start(QStringLiteral(""), ZEReadingPage::Ruby);
    p.makeReading(QStringLiteral("Cardiac arrest"), QStringLiteral("心停止"), {word(0, 3, 0, 1), word(2, 4, 1, 2)});
    // The accepted word covers 0 to 2, so a record starting at 2 is too early. Its characters are
    // not lost: plain copying resumes at 3 and gives "diac arrest".
    EXPECT_EQ(p.text(), "<TR>\n<TD id=TD000000><RUBY id=RU000 class=r1><RB>Car</RB><RT>心</RT></RUBY>diac arrest</TD>\n</TR>");
    EXPECT_TRUE(CapturedLog::lines().contains("makeReading ELSE!!"));
    // rSts is false after the single group that was made, so the record left out has not counted
    // as a group.
    EXPECT_FALSE(p.rSts()) << "one group was made";
}

TEST(ReadingPage, RowTextsAreEscapedAndLinkTextsPercentEncoded) {
    // The record's length of 3 covers "<b>" as it stands in the source, although it becomes nine
    // characters on the page. Escaping must therefore come after the text is cut by offset; the
    // other order would split the entities.
    ZEReadingPage p = newPage();
    p.start({}, ZEReadingPage::Ruby);
    p.makeReadingSrc(QStringLiteral("<b>&"));
    p.makeReading(QStringLiteral("<b>& x"), QStringLiteral("<i>"), {word(0, 3, 0, 3)});
    EXPECT_EQ(p.text(), "<TR>\n<TD id=TD000000>&lt;b&gt;&amp;</TD>\n</TR>"
                        "<TR>\n<TD id=TD000001><RUBY id=RU000 class=r1><RB>&lt;b&gt;</RB><RT>&lt;i&gt;</RT></RUBY>&amp; x</TD>\n</TR>");

    FakeBooks books;
    // The book is asked for the raw term, before any escaping. If the page passed the escaped
    // form, this entry would not match and the link expected below would be absent.
    books.known[localized("Pelmark6Dictionary")] = {QStringLiteral("a<b> c")};
    p.start({}, ZEReadingPage::Medical);
    // The first six source characters are the term "a<b> c" and the first eight of the translation
    // are "<script>". With the alternative "<tech>" as well, one call puts markup into each of the
    // three places a record can bring text from.
    p.makeReadingMedical(QStringLiteral("a<b> c&"), QStringLiteral("<script>x</script>"),
                         {word(0, 6, 0, 8, 1, {{"<tech>", 150}})}, &books);
    const QString text = p.text();
    EXPECT_FALSE(text.contains("<b>")) << text.toStdString();
    EXPECT_FALSE(text.contains("<script>"));
    EXPECT_FALSE(text.contains("<tech>"));
    EXPECT_TRUE(text.contains("&lt;script&gt;"));
    EXPECT_TRUE(text.contains("&lt;tech&gt;"));
    // Inside the link the term is percent encoded instead of being HTML escaped, so "<", ">" and
    // the space become %3C, %3E and %20. The number after the book code is the term's pair number
    // within its row.
    EXPECT_TRUE(text.contains("href=\"qked.pmk6.1=a%3Cb%3E%20c\"")) << text.toStdString();
}

TEST(ReadingPage, MedicalRowsMarkTechnicalTermsAndGiveTheirBlocksLastFirst) {
    // The titles are used both as keys of the fake's term lists and inside the expected texts, so
    // an empty one stops the test before it can match by accident.
    const QString pmk = localized("Pelmark6Dictionary"), tav20 = localized("TAVMED20Dictionary"),
                  tav19 = localized("TAVMED19Dictionary");
    ASSERT_FALSE(pmk.isEmpty());
    FakeBooks books;
    books.installed[ZEReadingPage::Tavmed20] = false;  // found, but not installed: no link
    books.known[pmk] = {QStringLiteral("edema")};
    books.known[tav20] = {QStringLiteral("edema"), QStringLiteral("angina")};
    books.known[tav19] = {QStringLiteral("fever")};

    ZEReadingPage p = newPage();
    // The next row comes from makeReadingSrc and takes number 0, so the marks and block ids of the
    // medical row below carry row number 1.
    p.start(QStringLiteral("H"), ZEReadingPage::Medical);
    p.makeReadingSrc(QStringLiteral("skipped"));  // row 0 of the page
    // Source "fever and edema with angina", translation in another order; "and" has only a base
    // alternative, the others technical ones (two of "edema" differ only in case).
    const QString source = QStringLiteral("fever and edema with angina");
    const QString translation = QStringLiteral("狭心症と浮腫と発熱");
    p.makeReadingMedical(source, translation,
                         {word(16, 4, 0, 0, 1, {{"with", 5}}), word(6, 3, 3, 1, 1, {{"and", 3}}),
                          word(0, 5, 7, 2, 1, {{"pyrexia", 120}, {"base", 3}}),
                          word(10, 5, 4, 2, 1, {{"Oedema", 300}, {"oedema", 301}, {"dropsy", 997}}),
                          word(21, 6, 0, 3, 1, {{"stenocardia", 100}})},
                         &books);
    const QString text = p.text();
    const QString h1 = localized("HTML_SP_4_H"), f = localized("HTML_SP_4_F");
    // Builds the expected mark from the same localized template the page uses, filled with row 1
    // and the pair number. A change to the template's wording thus leaves the test valid, while a
    // wrong row or pair does not.
    const auto mark = [&](int pair, const QString& inner) {
        return ZEReadingPage::format(h1, {1, pair}) + inner + f;
    };
    // Records in source order: fever (pair 1), and (2, not technical), edema (3), with (4, no),
    // angina (5).
    EXPECT_TRUE(text.contains(mark(1, "fever") + " and " + mark(3, "edema") + " with " + mark(5, "angina")))
        << text.toStdString();
    // The same pair number marks a term in both languages, which is what ties 発熱 at the end of the
    // translation to "fever" at the start of the source.
    EXPECT_TRUE(text.contains(mark(5, "狭心症") + "と" + mark(3, "浮腫") + "と" + mark(1, "発熱")));
    const qsizetype b5 = text.indexOf(QStringLiteral("id=\"B1_5\""));
    const qsizetype b3 = text.indexOf(QStringLiteral("id=\"B1_3\"")), b1 = text.indexOf(QStringLiteral("id=\"B1_1\""));
    // indexOf gives -1 for a missing block, and -1 would pass the "less than" checks. Requiring
    // the first position to be at least 0 makes the chain below prove that all three blocks exist.
    ASSERT_GE(b5, 0);
    EXPECT_LT(b5, b3);
    EXPECT_LT(b3, b1);
    // Records that are not technical still use up a pair number, but get no block. That is why the
    // numbers run 1, 3, 5 with gaps.
    EXPECT_FALSE(text.contains("id=\"B1_2\""));
    EXPECT_FALSE(text.contains("id=\"B1_4\""));
    // The alternatives: technical only, the first of two that differ in case.
    EXPECT_TRUE(text.contains(">専門訳語: Oedema, dropsy<"));
    // The alternative with id 3 is dropped while the one with id 120 stays, so a term listed in
    // both kinds of dictionary shows just the technical translation.
    EXPECT_TRUE(text.contains(">専門訳語: pyrexia<"));
    // Links: PELMARK6 is linked, TAVMED20 found but not installed is named, TAVMED19 linked.
    EXPECT_TRUE(text.contains("edema <a href=\"qked.pmk6.3=edema\">【" + pmk + "】→</a>\n<!-- CONTENTS:3 --><br>"));
    // TAVMED20 is installed[...] = false but knows the term, so its title is printed without an
    // anchor.
    EXPECT_TRUE(text.contains("edema 【" + tav20 + "】<br>\n"));
    EXPECT_TRUE(text.contains("angina 【" + tav20 + "】<br>\n"));
    EXPECT_TRUE(text.contains("fever <a href=\"qked.tav1.1=fever\">【" + tav19 + "】→</a>\n<!-- CONTENTS:1 --><br>"));
    // Both calls count: the source row and the medical row each used one cell number.
    EXPECT_EQ(p.tdCnt(), 2);

    // Three terms give the blocks 3, 2, 1. Without PELMARK6 it is not even asked; terms no book
    // knows still have their blocks.
    books.asked.clear();
    books.installed[ZEReadingPage::Pelmark6] = false;
    p.makeReadingMedical(QStringLiteral("rash itch pain"), QStringLiteral("発疹"),
                         {word(0, 4, 0, 2, 1, {{"exanthema", 200}}), word(5, 4, 0, 0, 1, {{"pruritus", 201}}),
                          word(10, 4, 0, 0, 1, {{"dolor", 202}})},
                         &books);
    // The questions follow the blocks, last term first, and for each term TAVMED20 comes before
    // TAVMED19. TAVMED20 is still marked as not installed and is asked nevertheless; the installed
    // flag keeps only PELMARK6 from being asked.
    EXPECT_EQ(books.asked, QStringList({tav20 + ":pain", tav19 + ":pain", tav20 + ":itch", tav19 + ":itch",
                                        tav20 + ":rash", tav19 + ":rash"}));
    // The text holds all rows so far, so it is cut at the third row's id, SP2, before the order of
    // its blocks is compared.
    const QString third = p.text().mid(p.text().indexOf(QStringLiteral("id=\"SP2\"")));
    const qsizetype first = third.indexOf(QStringLiteral("id=\"B2_3\"")), second = third.indexOf(QStringLiteral("id=\"B2_2\"")),
                    last = third.indexOf(QStringLiteral("id=\"B2_1\""));
    EXPECT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, last);
}

TEST(ReadingPage, TemplatesTakeWhatTheirCallersGive) {
    // format() fills placeholders in order, so a localized text whose placeholders differ in kind
    // or order from the table would receive the wrong arguments. Comparing the signature of each
    // template catches this for the language in use.
    for (const ZEReadingPage::Template& t : ZEReadingPage::kTemplates) {
        const QString text = localized(QString::fromLatin1(t.key));
        EXPECT_FALSE(text.isEmpty()) << t.key;
        EXPECT_EQ(ZEReadingPage::placeholders(text), QString::fromLatin1(t.arguments)) << t.key;
    }
    for (const char* key : ZEReadingPage::kBookTitleKeys) EXPECT_FALSE(localized(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_FALSE(localized("QKEDBrowser").isEmpty());

    // A file that cannot be read gives an empty string, which the checks for required contents
    // below then report.
    const auto resource = [](const char* name) {
        QFile file(QStringLiteral(EDITOR_PAGES "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString ruby = resource("RubyHeader.html"), medical = resource("SPModeHeader.html");
    // Each ruby placeholder must occur exactly once, and none may appear in the medical header,
    // which takes no font values.
    for (const char* placeholder : ZEReadingPage::kRubyHeaderPlaceholders) {
        EXPECT_EQ(occurrences(ruby, QLatin1String(placeholder)), 1) << placeholder;
        EXPECT_EQ(occurrences(medical, QLatin1String(placeholder)), 0) << placeholder;
    }
    EXPECT_EQ(ZEReadingPage::placeholders(medical), "");
    const QString filled = ZEReadingPage::rubyHeader(ruby, QStringLiteral("Osaka"), 14);
    EXPECT_FALSE(filled.contains("%QK"));
    EXPECT_TRUE(filled.contains("\"Osaka\""));
    // The size is written with six decimals and appears twice. As each placeholder occurs once,
    // two separate placeholders receive it.
    EXPECT_EQ(occurrences(filled, QStringLiteral("14.000000pt")), 2);
    EXPECT_TRUE(medical.contains("src=\"ShowDetail.js\""));
    EXPECT_TRUE(medical.contains("href=\"style.css\""));
    EXPECT_FALSE(resource("ShowDetail.js").isEmpty());
    EXPECT_FALSE(resource("style.css").isEmpty());

    // The doubled percent sign is output as one and takes no argument.
    EXPECT_EQ(ZEReadingPage::format(QStringLiteral("%d-%@ 100%%"), {7, "x"}), "7-x 100%");
    // The page goes out in Shift-JIS; a character without a form there stays as a reference.
    const QByteArray bytes = ZEReadingPage::pageBytes(QStringLiteral("心 café"));
    // The bytes are decoded again before comparing. The kanji survives the round trip, while é
    // (U+00E9, decimal 233) has become the reference &#233;, which a browser shows as the letter.
    EXPECT_EQ(QString::fromStdString(platform::macjapanese::toUtf8(bytes.toStdString())), "心 caf&#233;");
}

// --- pages of a document ------------------------------------------------------------------------

class EditorReadingTest : public EngineWindowTest {
protected:
    // The resource folder is a static setting of MyDocument and outlives a single test, so it is
    // set after the base has been prepared and cleared again in TearDown().
    void SetUp() override {
        EngineWindowTest::SetUp();
        MyDocument::setReadingResourceFolder(QStringLiteral(EDITOR_PAGES));
    }
    void TearDown() override {
        MyDocument::setReadingResourceFolder({});
        // The documents were built on the base class's controller, so they are destroyed before
        // the base is torn down.
        docs_.clear();
        EngineWindowTest::TearDown();
    }
    // A document without window whose rows hold the sources; every row translated as
    // "訳<n>" with one word record over its first three characters, unless listed as untranslated.
    MyDocument& document(int rows, QList<int> untranslated = {}) {
        // The documents are held by pointer, so the reference returned stays valid when a later
        // call makes the vector grow.
        docs_.push_back(std::make_unique<MyDocument>(controller()));
        MyDocument& doc = *docs_.back();
        fill(doc, rows, untranslated);
        return doc;
    }
    // Row i gets the source "Row<i+1> text.", so the record pairs "Row" with the single character
    // 訳.
    static void fill(MyDocument& doc, int rows, const QList<int>& untranslated) {
        SentenceArray& a = doc.sentenceArray();
        for (int i = 0; i < rows; ++i) {
            // Rows the document already has are reused; one is added only when index i does not
            // exist yet.
            if (unsigned(i) >= a.count()) a.addSentence(QString());
            a.srcStorageAtIndex(unsigned(i))->setPlainText(QStringLiteral("Row%1 text.").arg(i + 1));
            // An untranslated row keeps its source alone. No translation, word record or status is
            // set, and the reading page therefore has to fall back on the source.
            if (untranslated.contains(i)) continue;
            a.dstStorageAtIndex(unsigned(i))->setPlainText(QStringLiteral("訳%1").arg(i + 1));
            a.postInfoAtIndex(unsigned(i)) = {word(0, 3, 0, 1)};
            a.setStatusAtIndex(unsigned(i), true);
        }
    }
    // Pages are stored in the Japanese encoding, so the bytes are converted to UTF-8 before
    // comparing. A file that cannot be opened reads as an empty string.
    static QString fileText(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromStdString(platform::macjapanese::toUtf8(file.readAll().toStdString()));
    }
    std::vector<std::unique_ptr<MyDocument>> docs_;
};

// Twelve rows are enough to pass the write after the tenth row and still leave two for the closing
// write.
TEST_F(EditorReadingTest, ARubyPageIsWrittenAfterItsTenthRowAndAtItsEnd) {
    MyDocument& doc = document(12);
    QStringList writes;
    // Both writes go to the same path, so the contents are read inside the signal handler. Reading
    // them afterwards would give the finished page twice.
    QObject::connect(&doc, &MyDocument::readingPageWritten, [&](const QString& path) { writes << fileText(path); });
    QList<bool> tabs;
    QObject::connect(&doc, &MyDocument::readingTabChanged, [&](bool web) { tabs << web; });

    doc.perform(QStringLiteral("readTranslation:"));
    EXPECT_TRUE(doc.readingMode());
    EXPECT_TRUE(doc.readingTabShown());
    EXPECT_EQ(tabs, QList<bool>({true}));
    // The name is the cache folder, the document number and a trailing 0. It depends on the
    // document alone, so reading again overwrites the same file instead of adding new ones.
    const QString expectedName = QStringLiteral("%1/ReadinFile_%2%3.html").arg(controller().cachePath()).arg(doc.documentNumber()).arg(0);
    EXPECT_EQ(doc.readingPath(), expectedName);
    ASSERT_EQ(writes.size(), 2);
    // The expected header is built from the resource file and the current sentence font, so the
    // check does not depend on which font the preferences hold.
    const QString header = ZEReadingPage::rubyHeader(
        [] {
            QFile f(QStringLiteral(EDITOR_PAGES "/RubyHeader.html"));
            f.open(QIODevice::ReadOnly);
            return QString::fromUtf8(f.readAll());
        }(),
        controller().prefController().sentenceFont().family(), controller().prefController().sentenceFont().pointSizeF());
    for (const QString& w : writes) EXPECT_TRUE(w.startsWith(header));
    // The first write holds ten complete rows and stops after the tenth </TR>, without closing the
    // table or the body. Only the second write, with all twelve rows, ends the document.
    EXPECT_EQ(occurrences(writes[0], "<TR>"), 10);
    EXPECT_TRUE(writes[0].endsWith("<RB>Row</RB><RT>訳</RT></RUBY>10 text.</TD>\n</TR>")) << writes[0].toStdString();
    EXPECT_EQ(occurrences(writes[1], "<TR>"), 12);
    EXPECT_TRUE(writes[1].endsWith("12 text.</TD>\n</TR></TBODY></TABLE>\n</body>\n</html>"));
    // The page's script and style sheet lie beside it.
    EXPECT_TRUE(QFile::exists(controller().cachePath() + "/style.css"));
    EXPECT_TRUE(QFile::exists(controller().cachePath() + "/ShowDetail.js"));

    // The second press returns to the rows; the name stays the document's.
    doc.perform(QStringLiteral("readTranslation:"));
    EXPECT_FALSE(doc.readingMode());
    EXPECT_FALSE(doc.readingTabShown());
    doc.perform(QStringLiteral("readTranslation:"));
    EXPECT_EQ(doc.readingPath(), expectedName);
    // One tab signal per press: on, off and on again.
    EXPECT_EQ(tabs, QList<bool>({true, false, true}));

    // The medical command switches straight to the medical page, and back to the rows.
    doc.perform(QStringLiteral("readMedical:"));
    // The two modes exclude each other. Entering the medical page ends the ruby mode without a
    // stop at the rows, and the tab stays shown.
    EXPECT_TRUE(doc.readingMedicalMode());
    EXPECT_FALSE(doc.readingMode());
    EXPECT_TRUE(doc.readingTabShown());
    EXPECT_TRUE(fileText(doc.readingPath()).contains("src=\"ShowDetail.js\""));
    EXPECT_TRUE(fileText(doc.readingPath()).endsWith("\n</body>\n</html>"));
    EXPECT_TRUE(QFileInfo(controller().cachePath() + "/img").isDir()) << "the entry converter prepared the cache";
    doc.perform(QStringLiteral("readMedical:"));
    EXPECT_FALSE(doc.readingMedicalMode());
    EXPECT_FALSE(doc.readingTabShown());
}

TEST_F(EditorReadingTest, UntranslatedRowsShowTheirSourceAndTheProgress) {
    // Only the middle row is left untranslated. Its source is then replaced by markup, so the
    // fallback text is checked for escaping as well.
    MyDocument& doc = document(3, {1});
    doc.sentenceArray().srcStorageAtIndex(1)->setPlainText(QStringLiteral("<b>&"));
    QStringList status;
    QObject::connect(&doc, &MyDocument::statusTextChanged, [&](const QString& s) { status << s; });
    doc.perform(QStringLiteral("readTranslation:"));
    const QString text = fileText(doc.readingPath());
    EXPECT_TRUE(text.contains("<TD id=TD000000><RUBY"));
    EXPECT_TRUE(text.contains("<TR>\n<TD id=TD000001>&lt;b&gt;&amp;</TD>\n</TR>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<TD id=TD000002><RUBY"));
    // Row index 1 is reported as 2 of 3, so the progress counts from 1. The translated rows report
    // nothing, which leaves one progress text between the start and idle texts.
    const QString progress = ZEReadingPage::format(localized("Status Translation %d/%d"), {2, 3});
    EXPECT_EQ(status, QStringList({localized("Status Translate"), progress, localized("Status Idle")}));

    // A locked untranslated row shows its source without progress.
    doc.perform(QStringLiteral("readTranslation:"));
    // The press just before left the reading page, so the lock is set between two readings. The
    // list is then cleared and holds only the texts of the next one.
    doc.sentenceArray().setLockAtIndex(1, true);
    status.clear();
    doc.perform(QStringLiteral("readTranslation:"));
    EXPECT_EQ(status, QStringList({localized("Status Translate"), localized("Status Idle")}));
}

TEST_F(EditorReadingTest, TheMedicalPageLinksTheSampleMedicalBooks) {
    // The sample list names the medical sample book PELMARK6; the browser's preparation tool
    // copies it into the temporary folder, where the editor's book manager opens it. TAVMED20
    // is the medical book found at its fixed place but not installed through the list;
    // TAVMED19 is missing.
    const fs::path temporary = home().toStdString() + "/QKED";
    const fs::path preferences =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist");
    const PlistValue browserList = platform::readPlistFile(preferences);
    ASSERT_TRUE(browserList.arrayAt("DictList"));
    PlistArray pelmark6;
    for (const PlistValue& entry : *browserList.arrayAt("DictList"))
        if (entry.stringAt("Name") == "PELMARK6") pelmark6.push_back(entry);
    // Exactly one entry must match, since the shortened list decides what the preparation tool
    // copies and a single prepared book is expected from it.
    ASSERT_EQ(pelmark6.size(), 1u);
    const fs::path list = home().toStdString() + "/dl.plist";
    platform::writePlistFile(list, PlistValue(pelmark6));
    ASSERT_EQ(dictbrowser::prepareBooks(list, temporary).size(), 1u);
    auto settings = bookdict::ZelkoQkedEngine::defaultSettings(temporary, home().toStdString() + "/Caches");
    settings.browserPreferences = preferences;
    // This path leads to an existing book, while the one for TAVMED19 points into the temporary
    // folder, where only PELMARK6 was prepared. The three books thus give three outcomes: linked,
    // named only and absent.
    settings.tavmed20Path =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Books/MEDICAL/CATALOGS");
    settings.tavmed19Path = temporary / "TAVMED19/TAVMED19.IDX";
    auto engine = std::make_unique<bookdict::ZelkoQkedEngine>(settings);
    // The engine is prepared before it is handed over, because the unique pointer is empty after
    // the move.
    engine->prepareQKED();
    controller().setZelkoQkedEngine(std::move(engine));

    MyDocument& doc = document(1);
    SentenceArray& a = doc.sentenceArray();
    a.srcStorageAtIndex(0)->setPlainText(QStringLiteral("心不全と心房細動"));
    a.dstStorageAtIndex(0)->setPlainText(QStringLiteral("heart failure and atrial fibrillation"));
    // The source is Japanese here, so the direction is set to false, and the terms looked up are
    // the Japanese ones.
    a.setDirectionAtIndex(0, false);
    // Replaces the record made by fill(). 心不全 is 0 to 2 and 心房細動 starts at 4; in the translation
    // "heart failure" takes 13 characters from 0 and "atrial fibrillation" 19 from 18.
    a.postInfoAtIndex(0) = {word(0, 3, 0, 13, 1, {{"heart failure", 120}}), word(4, 4, 18, 19, 1, {{"AF", 130}})};
    doc.perform(QStringLiteral("readMedical:"));
    const QString text = fileText(doc.readingPath());
    // The term is encoded as UTF-8 bytes in the link, even though the page itself is written in
    // the Japanese encoding.
    const QString link = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("心不全")));
    EXPECT_TRUE(text.contains("心不全 <a href=\"qked.pmk6.1=" + link + "\">【PELMARK6】→</a>")) << text.toStdString();
    EXPECT_TRUE(text.contains("心不全 【TAVMED20】<br>"));
    EXPECT_FALSE(text.contains("qked.tav1."));
    EXPECT_FALSE(text.contains("心房細動 <a")) << "a term no book knows has no link";
    // The second term is found in no book but still has its block, as its alternative is
    // technical.
    EXPECT_TRUE(text.contains("id=\"B0_2\""));
}

TEST_F(EditorReadingTest, WordsTakeTheColourOfTheirDictionary) {
    MyDocument& doc = document(1);
    const ZEPrefController& prefs = controller().prefController();
    const QColor normal = prefs.normalColor();
    // A cursor reports the format of the character before it, so reading the colour of character n
    // needs the cursor at n + 1.
    const auto colourAt = [](QTextDocument* storage, int position) {
        QTextCursor cursor(storage);
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    };
    // Each case is one record with the colour it must give. A first alternative from the user
    // dictionary wins even if a technical one follows. Several technical alternatives count as
    // multiple only when they give the same word; 150 and 151 with different words count as one.
    // Without alternatives the record's own dictionary decides, and ids in no known range leave
    // the normal colour.
    struct Case {
        const char* what;
        PlistValue record;
        QColor expected;
    } cases[] = {
        {"first alternative from a user dictionary", word(0, 4, 0, 2, 1, {{"w", 10001}, {"w", 150}}), prefs.userColor()},
        {"three same-word technical alternatives", word(0, 4, 0, 2, 1, {{"w", 150}, {"w", 151}, {"w", 152}}),
         prefs.multiTechColor()},
        {"one technical alternative, another word", word(0, 4, 0, 2, 1, {{"w", 150}, {"v", 151}}), prefs.oneTechColor()},
        {"no alternatives, technical own dictionary", word(0, 4, 0, 2, 300), prefs.oneTechColor()},
        {"no alternatives, base dictionary", word(0, 4, 0, 2, 5), normal},
        {"found in no dictionary", word(0, 4, 0, 2, 99999, {{"w", 30001}}), normal},
    };
    QTextDocument* src = doc.sentenceArray().srcStorageAtIndex(0);
    QTextDocument* dst = doc.sentenceArray().dstStorageAtIndex(0);
    for (const Case& c : cases) {
        for (QTextDocument* storage : {src, dst}) {
            // Selecting everything and inserting with the normal format replaces both text and
            // colour, so no colour from the previous case remains.
            QTextCharFormat format;
            format.setForeground(normal);
            QTextCursor cursor(storage);
            cursor.select(QTextCursor::Document);
            cursor.insertText(storage == src ? QStringLiteral("Word rest") : QStringLiteral("訳語 残り"), format);
        }
        doc.colorStorage(PlistArray{c.record}, true, src, dst);
        EXPECT_EQ(colourAt(src, 1), c.expected) << c.what;
        EXPECT_EQ(colourAt(dst, 0), c.expected) << c.what;
        // Position 6 lies in "rest", beyond the four characters of the record, and shows that the
        // colouring stops at the word's end.
        EXPECT_EQ(colourAt(src, 6), normal) << c.what << ": the rest keeps its colour";
    }
}

TEST_F(EditorReadingTest, ColumnsAreCopiedInRowOrderOrSelectionOrder) {
    // Without a selection all rows are copied from top to bottom. With one, the rows follow the
    // order in which they were selected, so {2, 0} gives the third row first. Each row ends in a
    // newline, the last included.
    MyDocument& doc = document(3);
    doc.perform(QStringLiteral("doDstCopy:"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "訳1\n訳2\n訳3\n");
    doc.rows().setLineSelection(true, {2, 0});
    doc.perform(QStringLiteral("doSrcCopy:"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Row3 text.\nRow1 text.\n");
    doc.perform(QStringLiteral("doConCopy:"));
    // The selection still holds and the confirmation column is empty, so each of the two selected
    // rows gives just its newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\n\n");
}

// --- the window -------------------------------------------------------------------------------

TEST_F(EditorReadingTest, PanelRequestsTakeTheRowLastFocusedAndOpenTheToolsDrawer) {
    DocumentWindow& w = openWindow({"Acute heart failure.", "Fever."});
    MyDocument& doc = w.document();
    ZETextView* second = w.viewAt(1, ZEPane::Source);
    doc.setMakeFirstResponder(second);
    w.zeStyle()->setFocus();  // the focus leaves the rows
    QCoreApplication::processEvents();
    // Proves that the row has really lost the focus; otherwise the commands could find it through
    // the focus widget instead of the remembered row.
    ASSERT_NE(QApplication::focusWidget(), second);
    QTextCursor cursor = second->textCursor();
    // Selects the five characters "Fever" without the full stop. The selection is set while the
    // focus is elsewhere, so the commands must read it from the view at the time they run.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    second->setTextCursor(cursor);

    QList<QVariantMap> requests;
    // The handler captures the name by value, because the loop variable has changed by the time a
    // notification arrives, and stores it with the request so the order can be checked.
    for (const char* name : {ZFDictLookupNotification, ZFPubMedSearchNotification, ZFExampleArchivesNotification})
        ZelkoNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name), [&, name](const ZelkoNotification& note) {
            QVariantMap m = note.object.toMap();
            m["name"] = QString::fromLatin1(name);
            requests << m;
        });
    doc.perform(QStringLiteral("doLookupWord:"));
    doc.perform(QStringLiteral("doDocuSearch:"));
    doc.perform(QStringLiteral("doArchives:"));
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0]["name"], QString::fromLatin1(ZFDictLookupNotification));
    EXPECT_EQ(requests[1]["name"], QString::fromLatin1(ZFPubMedSearchNotification));
    EXPECT_EQ(requests[2]["name"], QString::fromLatin1(ZFExampleArchivesNotification));
    for (const QVariantMap& r : requests) {
        EXPECT_EQ(r.value(ZFTextKey).toString(), "Fever");
        // The request names the document as its parent by a plain pointer, so only the identity is
        // compared.
        EXPECT_EQ(r.value(ZFParentKey).value<void*>(), static_cast<void*>(&doc));
    }
    EXPECT_TRUE(w.toolsDrawerOpen());
    // The commands also give the focus back to the row they took the text from.
    EXPECT_EQ(QApplication::focusWidget(), second);

    // The user dictionary sheet gets the word and the style of the pop-up.
    QString ud;
    // The start value -2 is no possible index, since a combo box reports -1 for no choice. A
    // callback that never ran therefore cannot pass for a valid style.
    int style = -2;
    controller().setUDController([&](const QString& text, int s) {
        ud = text;
        style = s;
    });
    doc.perform(QStringLiteral("doUDEdit:"));
    EXPECT_EQ(ud, "Fever");
    EXPECT_EQ(style, w.zeStyle()->currentIndex());
}

TEST_F(EditorReadingTest, TheLauncherAndTheCaseEditorAreCalled) {
    // A launcher already running, and the case editor in the path registry.
    const QString scratch = home() + "/apps";
    QDir().mkpath(scratch);
    testpeers::FakePeerSpec launcher;
    // The process id in the name keeps the applications of test runs going on at the same time
    // apart.
    launcher.name = QStringLiteral("OrvantideMenu-%1").arg(QCoreApplication::applicationPid());
    launcher.creator = QStringLiteral("mZM8");
    launcher.record = home() + "/launcher.plist";
    launcher.lifetimeMs = 30000;
    const QString launcherApp = testpeers::makeFakePeerApplication(scratch, launcher);
    testpeers::FakePeerSpec caseEditor;
    caseEditor.name = QStringLiteral("Exemplon-%1").arg(QCoreApplication::applicationPid());
    caseEditor.creator = QStringLiteral("mTM8");
    caseEditor.lifetimeMs = 30000;
    const QString caseApp = testpeers::makeFakePeerApplication(scratch, caseEditor);
    // The installed path list is copied and one entry changed, so the other paths remain as they
    // are.
    PlistValue paths = platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
    paths["ApplicationPath"]["TME"] = caseApp.toStdString();
    // The loader takes the path without its extension, so ".plist" is added only for writing.
    const QString file = home() + "/HesperonPath";
    platform::writePlistFile((file + ".plist").toStdString(), paths);

    DocumentWindow& w = openWindow({"Heart failure."});
    MyDocument& doc = w.document();
    // The window is opened first, and the path table is then ended, set up again and loaded from
    // the changed file, so the commands below find the case editor made here.
    zelkoPathTerminate();
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(file);
    // Launches are awaited generously: the machine may be busy.
    messaging::setLaunchPolling({std::chrono::milliseconds(100), 400});
    ProcessSerialNumber psn;
    // The launcher has to be running before the command is sent, since the test is about reaching
    // a launcher that is already there.
    ASSERT_EQ(ZelkoCommonModule::launchedApplication(launcherApp, psn, true), 1);

    ZETextView* source = w.viewAt(0, ZEPane::Source);
    doc.setMakeFirstResponder(source);
    source->selectAll();
    doc.perform(QStringLiteral("doZelkoNavi:"));
    ASSERT_TRUE(gZelkoCommunication);
    // The request is passed through a cache file, which names sender, receiver and text. It can be
    // read directly after the command, whereas the event to the launcher needs waiting for.
    const auto request = platform::tryReadPlistFile(gZelkoCommunication->getCacheFileName().toStdString());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->stringAt(KeyNameSender), "mTE8");
    EXPECT_EQ(request->stringAt(KeyNameReciever), NaviAppName);
    EXPECT_EQ(request->stringAt(KeyNameData), "Heart failure.");
    PlistArray events;
    // The launcher is another process and writes its record when it gets the event. Until then the
    // file may be missing or unreadable, so a failed read just means another round.
    EXPECT_TRUE(spinUntil([&] {
        const auto record = platform::tryReadPlistFile(launcher.record.toStdString());
        if (record && record->isArray()) events = record->array();
        return !events.empty();
    }));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].stringAt("ID"), "zSIG");

    // The case editor is launched and waited for.
    doc.perform(QStringLiteral("doCaseEdit:"));
    // There is no waiting here: the command itself must return only once the editor is registered.
    const auto running = messaging::ProcessRegistry::find(*messaging::fourCCFromText("mTM8"));
    ASSERT_TRUE(running);
    for (const auto& creator : {"mZM8", "mTM8"})
        if (const auto peer = messaging::ProcessRegistry::find(*messaging::fourCCFromText(creator))) ::kill(peer->pid, SIGTERM);
}

TEST_F(EditorReadingTest, BothReadingViewsAreShownOverTheRows) {
    // The middle row is a script that would change the page title if its text were not escaped;
    // both pages are checked for that title.
    DocumentWindow& w = openWindow({"Acute heart failure with fever.", "<script>document.title='injected'</script>",
                                    "Atrial fibrillation."});
    MyDocument& doc = w.document();
    SentenceArray& a = doc.sentenceArray();
    const char* translations[] = {"急性心不全と発熱。", "", "心房細動。"};
    const PlistArray words[] = {
        {word(0, 5, 0, 2, 1, {{"acute", 5}}), word(6, 13, 2, 3, 1, {{"cardiac failure", 120}, {"CHF", 121}}),
         word(25, 5, 6, 2, 1, {{"pyrexia", 140}})},
        {},
        {word(0, 19, 0, 4, 1, {{"AF", 130}})},
    };
    for (unsigned i = 0; i < 3; ++i) {
        // The middle row is filled separately below, as translated but without word records. Its
        // translation is markup too, so both of its columns test the escaping.
        if (i == 1) continue;
        a.dstStorageAtIndex(i)->setPlainText(QString::fromUtf8(translations[i]));
        a.postInfoAtIndex(i) = words[i];
        a.setStatusAtIndex(i, true);
    }
    a.setStatusAtIndex(1, true);
    a.dstStorageAtIndex(1)->setPlainText(QStringLiteral("<i>"));
    auto books = std::make_unique<FakeBooks>();
    // The fake matches case exactly, so "Atrial fibrillation" is listed with the capital it has in
    // the source. All three books count as installed.
    books->known[localized("Pelmark6Dictionary")] = {QStringLiteral("heart failure")};
    books->known[localized("TAVMED19Dictionary")] = {QStringLiteral("fever"), QStringLiteral("Atrial fibrillation")};
    doc.setMedicalBooks(std::move(books));

    ZEReadingView* view = w.zeReadBrowse();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isVisible());
    // The signal is connected before the command runs, so a fast load is not missed. Only a
    // successful load ends the wait. The handler refers to a local variable and is therefore
    // disconnected before returning.
    const auto show = [&](const char* command) {
        bool loaded = false;
        const auto connection = QObject::connect(view, &ZEReadingView::pageLoaded, [&](bool ok) { loaded = ok; });
        doc.perform(QString::fromLatin1(command));
        const bool done = spinUntil([&] { return loaded; });
        QObject::disconnect(connection);
        return done;
    };
    // A script that gives no answer yields an invalid variant, which reads as 0 or an empty
    // string.
    const auto evaluate = [&](const QString& script) {
        return testsupport::runPageScript(*view->zeReadBrowse()->page(), script).value_or(QVariant());
    };

    ASSERT_TRUE(show("readTranslation:"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry().top(), 0);
    EXPECT_GT(view->height(), w.zeView()->height() - 5);
    EXPECT_EQ(evaluate("document.querySelectorAll('ruby').length").toInt(), 4);
    // The classes alternate across rows. The three groups of the first row take r1, r2 and r1, the
    // middle row has none, and the last row goes on with r2, which makes two of the four.
    EXPECT_EQ(evaluate("document.querySelectorAll('ruby.r2').length").toInt(), 2);
    EXPECT_NE(evaluate("document.title").toString(), "injected");
    EXPECT_TRUE(spinUntil([&] { return painted(*view); }, 30000));
    // Kept so that the medical page can be told from this one: right after loading, the view may
    // still show the old pixels, and painted() alone would accept them.
    const QImage rubyPicture = view->grab().toImage();
    EXPECT_FALSE(testsupport::saveWindowPicture(w, "editor-reading-ruby").empty());

    ASSERT_TRUE(show("readMedical:"));
    EXPECT_EQ(evaluate("document.body.dataset.showDetail").toString(), "ready") << "the page's own script runs";
    // "Acute" has only a base alternative and is not marked. The three remaining terms are each
    // marked in the source and in the translation, which gives six.
    EXPECT_EQ(evaluate("document.querySelectorAll('span.term').length").toInt(), 6);
    EXPECT_NE(evaluate("document.title").toString(), "injected");
    EXPECT_TRUE(spinUntil([&] { return painted(*view) && view->grab().toImage() != rubyPicture; }, 30000));
    // A term's block opens on a click of the term.
    const QImage closed = view->grab().toImage();
    // The class p0_2 means row 0, pair 2: "heart failure" is second because "Acute" has used
    // number 1. The trailing 0 gives the script a plain value to return.
    evaluate("document.querySelector('span.term.p0_2').click(); 0");
    EXPECT_TRUE(evaluate("document.getElementById('B0_2').classList.contains('open')").toBool());
    EXPECT_TRUE(spinUntil([&] { return view->grab().toImage() != closed; }, 30000));
    EXPECT_FALSE(testsupport::saveWindowPicture(w, "editor-reading-medical").empty());

    // A book link is not followed: the dictionary browser (a recording stand-in) is launched and
    // asked to search the link's book for the term.
    RecordingBrowser browser(home());
    doc.readingLinks().setLocalize(browser.localize());
    messaging::setLaunchPolling({std::chrono::milliseconds(100), 600});
    QUrl clicked;
    QObject::connect(view->page(), &ZEReadingWebPage::dictionaryLinkClicked, [&](const QUrl& url) { clicked = url; });
    // Noted before the click, so that the comparison at the end can show the view did not leave
    // its page.
    const QUrl before = view->zeReadBrowse()->url();
    evaluate("document.querySelector('a[href^=\"qked.pmk6.\"]').click(); 0");
    EXPECT_TRUE(spinUntil([&] { return !clicked.isEmpty(); }));
    // The link is compared in encoded form, where the space is still %20. The browser then
    // receives the decoded term.
    EXPECT_TRUE(clicked.toEncoded().contains("qked.pmk6.2=heart%20failure")) << clicked.toEncoded().toStdString();
    const PlistArray events = browser.received(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stringAt("ID"), "ssTP");
    EXPECT_EQ(RecordingBrowser::parameter(events[0], "ssID"), localized("Pelmark6Dictionary").toStdString());
    EXPECT_EQ(RecordingBrowser::parameter(events[0], "ssDR"), localized("ForwardSearchAE").toStdString());
    // The search event carries the book's title, the search direction and the term as separate
    // parameters, so the code and pair number of the link do not reach the browser.
    EXPECT_EQ(RecordingBrowser::parameter(events[0], "ssTX"), "heart failure");
    EXPECT_EQ(view->zeReadBrowse()->url(), before);

    doc.perform(QStringLiteral("readMedical:"));
    EXPECT_FALSE(view->isVisible());
}

}  // namespace
