// The editor's logic without windows: preferences, the row store, the line counts and row
// geometry, the context menus, the toolbar and the enabling rules, the application
// controller's events, bookmarks, document numbers and close-all.
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/LineBreaks.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowLayout.h"
#include "apps/ruvarodevuzi/core/SentenceArray.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"

#include "framework/services/ZelkoPath.h"
#include "platform/messaging/AppleEvent.h"

#include <QRegularExpression>
#include <QFontDatabase>
#include <QTextDocument>

using namespace editortest;

namespace {

// --- preferences

TEST_F(EditorTest, PreferencesStartFromTheirDefaults) {
    ZEPrefController& prefs = controller().prefController();
    // The face the suite came with where it is installed, else an installed Japanese one.
    const QString face = ZEPrefController::defaultFontName();
    // A face that is not installed is accepted here only when the font database lists no family at
    // all for Japanese.
    EXPECT_TRUE(QFontDatabase::hasFamily(face) || QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) << face.toStdString();
    EXPECT_EQ(prefs.sentenceFont().families().value(0), face);
    EXPECT_DOUBLE_EQ(prefs.sentenceFont().pointSizeF(), 12.0);
    EXPECT_EQ(prefs.numberFont().families().value(0), face);
    EXPECT_DOUBLE_EQ(prefs.numberFont().pointSizeF(), 9.0);
    // QColor compares its colour model and stored components exactly, so the expected colours are
    // built as RGB from the same fractions instead of being written as rounded byte values.
    EXPECT_EQ(prefs.normalColor(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(prefs.userColor(), QColor::fromRgbF(0.6f, 0.4f, 0.2f, 1));  // brown
    EXPECT_EQ(prefs.oneTechColor(), QColor::fromRgbF(0, 0.45f, 0, 1));
    EXPECT_TRUE(prefs.openAltWordDrawer() && prefs.selectionRangeTranslate() && prefs.displayHeader() &&
                prefs.autoConfirmSwitch() && prefs.useTMA());
    EXPECT_EQ(prefs.sourceType(), 1);
    // The font is one that is installed.
    EXPECT_TRUE(QFontDatabase::hasFamily(prefs.sentenceFont().families().value(0))) << "no Japanese font installed";
}

// A colour is stored as text: red, green, blue and alpha as fractions separated by spaces. Fewer
// than four fields, or none, give an invalid QColor, which is how a caller tells that nothing
// usable was stored.
TEST_F(EditorTest, ColourTextsAreReadAndWritten) {
    struct Case {
        const char* text;
        bool valid;
        QColor colour;
    };
    const Case cases[] = {
        {"0.000000 0.000000 0.000000 1.000000", true, QColor::fromRgbF(0, 0, 0, 1)},
        {"1 0 0 0.5 0.25", true, QColor::fromRgbF(1, 0, 0, 0.5)},  // the fifth field is not read
        {"1 0 0", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        const QColor colour = ZEPrefController::stringToNSColor(QString::fromLatin1(c.text));
        EXPECT_EQ(colour.isValid(), c.valid) << c.text;
        // The rows with invalid text carry a default QColor that means nothing, so the colour is
        // compared only when one was expected.
        if (c.valid) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
    EXPECT_EQ(ZEPrefController::colorText(QColor::fromRgbF(0, 0, 1, 1)), "0.000000 0.000000 1.000000 1.000000");
    // A grey is written in its red, green and blue parts.
    const QString grey = ZEPrefController::colorText(QColor::fromRgbF(0.5f, 0.5f, 0.5f).toHsv());
    // Only the leading digits are checked. QColor keeps each component as a 16-bit integer, so 0.5
    // becomes 32768 of 65535 and is written as 0.500008, and the trip through HSV may round once
    // more.
    EXPECT_TRUE(grey.startsWith("0.50")) << grey.toStdString();
    EXPECT_EQ(grey.split(u' ').size(), 4);
}

// Every known well is stored, but of the three tried here only the user colour posts the change
// notification. The counter therefore stays at 0 for the first two and reaches 1 with the third.
TEST_F(EditorTest, ColourWellsStoreAndAnnounceOnlyWhatRelaysTheRows) {
    ZEPrefController& prefs = controller().prefController();
    // The counter is held by reference, so each later check sees the posts made up to that point
    // without asking for it again.
    int& changes = count(ZEPChangeNotification);
    const QColor blue = QColor::fromRgbF(0, 0, 1, 1);
    prefs.changedColor(ZEPrefController::TmaColor, blue);
    EXPECT_EQ(defaults_->string(ZEPTmaFontColor), "0.000000 0.000000 1.000000 1.000000");
    EXPECT_EQ(changes, 0);
    prefs.changedColor(ZEPrefController::AlternateColor, blue);
    EXPECT_EQ(changes, 0);
    prefs.changedColor(ZEPrefController::UserColor, blue);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(prefs.userColor(), blue);
    prefs.changedColor(99, QColor(Qt::green));  // unknown well: nothing stored
    EXPECT_EQ(changes, 1);
    // Written out at once: a fresh read sees them.
    appkit::AppDefaults reread(QStringLiteral("jp.orvantide.Ruvarodevuzi"));
    ASSERT_TRUE(reread.load());
    // A second controller over the freshly loaded defaults shows that the colours came back from
    // storage and not from values the first controller still held.
    ZEPrefController again(reread);
    EXPECT_EQ(again.tmaColor(), blue);
    EXPECT_EQ(again.userColor(), blue);
}

// The counter runs through the whole test, so each expected value includes all posts before it. A
// new announcing step added in the middle shifts every later number until the counter is zeroed
// before the reset.
TEST_F(EditorTest, SwitchesFontsAndResetAnnounceAsTheyShould) {
    ZEPrefController& prefs = controller().prefController();
    int& changes = count(ZEPChangeNotification);
    prefs.setSourceSwitch(false);
    EXPECT_EQ(prefs.sourceType(), 0);
    EXPECT_FALSE(prefs.sourceTargetEnabled());
    prefs.setSourceSwitch(true);
    // Index 1 of the target choice gives source type 2, while switching the source off gave 0.
    // These three source calls posted once each, hence the 3 below.
    prefs.targetSourceSelect(1);
    EXPECT_EQ(prefs.sourceType(), 2);
    EXPECT_EQ(changes, 3);

    prefs.setSwitch(ZEPrefController::DisplayHeader, false);
    // The fallback passed is true, so a switch that was never written would read as true and fail
    // here. Only a stored false passes.
    EXPECT_FALSE(defaults_->boolean(ZEPDisplayHeader, true));
    EXPECT_EQ(changes, 4);
    prefs.setSwitch(ZEPrefController::SelectionRangeTranslate, false);

    // This call picks the font that the next changeFont goes to: 1 is the print font and 0 the
    // sentence font. Calling changeFont without it would write to whichever was picked last.
    prefs.changedFont(1);
    prefs.changeFont(ZEPrefController::fontNamed(QStringLiteral("IPAGothic"), 14));
    EXPECT_EQ(defaults_->string(ZEPPrintFontName), "IPAGothic");
    EXPECT_DOUBLE_EQ(defaults_->real(ZEPPrintFontSize), 14.0);
    // The count was 4 before the selection switch, so one post in all came from that switch and
    // the print font together.
    EXPECT_EQ(changes, 5);  // the print font changes nothing on screen
    prefs.changedFont(0);
    prefs.changeFont(ZEPrefController::fontNamed(QStringLiteral("IPAGothic"), 16));
    EXPECT_DOUBLE_EQ(defaults_->real(ZEPSentenceFontSize), 16.0);
    EXPECT_EQ(changes, 6);

    prefs.changedColor(ZEPrefController::UserColor, QColor(Qt::red));
    // The user colour was just made red so that the reset has something to undo, and the counter
    // is zeroed so that its announcement is counted alone.
    changes = 0;
    prefs.resetPreferences();
    // The reset writes several fonts, colours and switches but announces them once, so open
    // documents are not laid out again for each value.
    EXPECT_EQ(changes, 1);
    // The reset colour is blue, while preferences that were never written start from brown. The
    // two values are separate, and changing one does not change the other.
    EXPECT_EQ(defaults_->string(ZEPUserColor), "0.000000 0.000000 1.000000 1.000000");
    EXPECT_DOUBLE_EQ(defaults_->real(ZEPSentenceFontSize), 12.0);
    EXPECT_EQ(defaults_->string(ZEPSentenceFontName), ZEPrefController::defaultFontName());
    EXPECT_EQ(defaults_->string(ZEPSentenceFontColor), "0.000000 0.000000 0.000000 1.000000");
    EXPECT_TRUE(prefs.displayHeader());
    EXPECT_FALSE(prefs.selectionRangeTranslate());  // the reset leaves it alone
    EXPECT_EQ(prefs.sourceType(), 1);
}

TEST_F(EditorTest, MinimumLineHeightAndLineUnitFollowTheFont) {
    // A line is the font's line spacing, raised to a whole number as the text layout lays it.
    ScopedMetrics metrics(12, -3, 1.5);
    ZEPrefController& prefs = controller().prefController();
    // The parts add up to 12 + 3 + 1.5 = 16.5, the negative second value counting by its size, and
    // the sum is raised to 17. Both ways of asking must agree, or rows would be placed at heights
    // their text does not have.
    EXPECT_DOUBLE_EQ(prefs.reCalcMinimumLineHeight(), 17);
    EXPECT_DOUBLE_EQ(lineUnit(ZEPrefController::metricsOf(prefs.sentenceFont())), 17);
}

// --- rows

struct FakeHeader : QObject, ZERowHeader {
    // The fake is the QObject and the header interface in one, so the object returned here dies
    // exactly when the header does. The removal check further down relies on that.
    QObject* headerObject() override { return this; }
    unsigned lineNumber() const override { return number; }
    void setNumber(unsigned n) override {
        // Setting the number already shown is not counted, so the counter measures visible
        // renumbering and not calls.
        if (n != number) ++changes;
        number = n;
    }
    void setLock(bool) override {}
    QRectF headerFrame() const override { return frame; }
    // Starts at 0, which no row ever shows, so the first numbering of a header always counts as a
    // change.
    unsigned number = 0;
    int changes = 0;
    // Public so that a test can move a header and thereby the band in which its row is found.
    QRectF frame;
};

// Builds rows without any widgets. The header is 50 wide and as high as the row store asks. It is
// returned without a parent: the row store destroys it together with its row.
ZERowViewFactory fakeFactory() {
    ZERowViewFactory f;
    f.header = [](double height) {
        auto* h = new FakeHeader;
        h->frame = QRectF(0, 0, 50, height);
        return h;
    };
    f.line = [] { return new QObject; };
    return f;
}

// A new document is never without a row. It starts with one empty row, and the assertion on the
// count guards the index 0 used in every check after it.
TEST_F(EditorTest, ANewRowHoldsEmptyTextsAndItsFlags) {
    MyDocument document(controller(), fakeFactory());
    SentenceArray& rows = document.sentenceArray();
    ASSERT_EQ(rows.count(), 1u);
    EXPECT_TRUE(rows.srcStorageAtIndex(0)->isEmpty());
    EXPECT_TRUE(rows.dstStorageAtIndex(0)->isEmpty());
    EXPECT_FALSE(rows.statusAtIndex(0));
    // False stands for a Japanese row in the menu tests below, so a new row does not start as one.
    EXPECT_TRUE(rows.directionAtIndex(0));
    EXPECT_FALSE(rows.judgeAtIndex(0));
    EXPECT_FALSE(rows.lockAtIndex(0));
    // These flags are optional: a row can lack them altogether, which is not the same as having
    // them set to false.
    EXPECT_FALSE(rows.hasCaseTrans(0) || rows.hasTmaTrans(0) || rows.hasJJChecker(0));
    EXPECT_TRUE(rows.postInfoAtIndex(0).empty());
    EXPECT_TRUE(document.threeSeparate());  // automatic confirmation is on by default
}

TEST_F(EditorTest, RowsAreRenumberedAndFoundByTheirObjects) {
    SentenceArray rows({}, fakeFactory());
    rows.addSentence(QStringLiteral("B"));
    rows.addSentence(QStringLiteral("C"));
    rows.insertSentence(QStringLiteral("A"), 0);
    EXPECT_EQ(rows.srcStorageAtIndex(0)->toPlainText(), "A");
    // Rows are indexed from 0 but headers show numbers from 1. Inserting A at the front pushed B
    // and C down, and their numbers have to follow.
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(rows.headerAtIndex(i)->lineNumber(), i + 1);
    // The downcast is valid because the factory given to this array makes no other kind of header.
    auto* header = static_cast<FakeHeader*>(rows.headerAtIndex(1));
    const int changes = header->changes;
    rows.headerAtIndex(1);
    EXPECT_EQ(header->changes, changes);  // the number shown already

    // The stranger is never given to a row, so both lookups have to answer kZENotFound for it.
    QObject src, dst, con, stranger;
    rows.setView(2, ZEPane::Source, &src);
    rows.setView(2, ZEPane::Result, &dst);
    rows.setView(1, ZEPane::Confirmation, &con);
    // A view is found whichever pane it fills, and the answer is the row alone, without the pane.
    EXPECT_EQ(rows.indexOfView(&dst), 2u);
    EXPECT_EQ(rows.indexOfView(&con), 1u);
    EXPECT_EQ(rows.indexOfView(&stranger), kZENotFound);
    EXPECT_EQ(rows.indexOfHeader(header), 1u);
    EXPECT_EQ(rows.indexOfHeader(&stranger), kZENotFound);

    // Bands of y0 + 20 to y0 + 20 + height + 1.
    static_cast<FakeHeader*>(rows.headerAtIndex(0))->frame = QRectF(0, 0, 50, 20);
    static_cast<FakeHeader*>(rows.headerAtIndex(1))->frame = QRectF(0, 21, 50, 20);
    static_cast<FakeHeader*>(rows.headerAtIndex(2))->frame = QRectF(0, 42, 50, 20);
    // With these frames row 0 covers 20 to 41, row 1 covers 41 to 62 and row 2 covers 62 to 83.
    // The x of 300 lies far outside the 50 wide header and still hits, because only the height
    // counts.
    EXPECT_EQ(rows.indexOfPoint(QPointF(300, 20)), 0u);
    // At 41 the bands of rows 0 and 1 touch, and the upper row wins.
    EXPECT_EQ(rows.indexOfPoint(QPointF(0, 41)), 0u);
    EXPECT_EQ(rows.indexOfPoint(QPointF(0, 41.5)), 1u);
    // The point 19 is just above the first band and 200 is below the last one, which ends at 83.
    // Neither is moved to the nearest row.
    EXPECT_EQ(rows.indexOfPoint(QPointF(0, 19)), kZENotFound);
    EXPECT_EQ(rows.indexOfPoint(QPointF(0, 200)), kZENotFound);

    // A QPointer turns null when its object is destroyed, so it can be asked after the removal,
    // when a plain pointer would dangle.
    QPointer<QObject> gone = rows.headerAtIndex(0)->headerObject();
    rows.removeAtIndex(0);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(rows.headerAtIndex(0)->lineNumber(), 1u);
    // The view was set on row 2. With row 0 gone it is found at 1, because the views move along
    // with their row.
    EXPECT_EQ(rows.indexOfView(&dst), 1u);
}

// An optional value that was never set comes back empty, so callers test it before they
// dereference it.
TEST_F(EditorTest, OptionalFlagsAndTheMemoryNumber) {
    SentenceArray rows;
    rows.addSentence(QString());
    EXPECT_FALSE(rows.tmaTransAtIndex(0));
    rows.setTMATransAtIndex(0, platform::PlistValue(0));
    // A stored 0 reads back like a value that was never set, so 0 cannot be used as a real memory
    // number.
    EXPECT_FALSE(rows.tmaTransAtIndex(0));
    rows.setTMATransAtIndex(0, platform::PlistValue(1000));
    ASSERT_TRUE(rows.tmaTransAtIndex(0));
    EXPECT_EQ(rows.tmaTransAtIndex(0)->integer(), 1000);
    // A real read from a file stays a real.
    rows.setTMATransAtIndex(0, platform::PlistValue(1200.0));
    EXPECT_TRUE(rows.tmaTransAtIndex(0)->isReal());
    rows.setCaseTransAtIndex(0, true);
    rows.setJJCheckerAtIndex(0, true);
    EXPECT_TRUE(rows.caseTransAtIndex(0));
    EXPECT_TRUE(rows.jjCheckerAtIndex(0));
}

TEST_F(EditorTest, EditingTheCurrentRowClearsItsTranslationState) {
    MyDocument document(controller());
    SentenceArray& rows = document.sentenceArray();
    rows.setStatusAtIndex(0, true);
    rows.setJudgeAtIndex(0, true);
    // One entry is enough: without it the emptiness check at the end would pass even if the edit
    // cleared nothing.
    rows.postInfoAtIndex(0).push_back(platform::PlistValue(platform::PlistDict{}));
    // Called directly, as there is no text view here to report the edit. The document has a single
    // row, so that row is the current one.
    document.textDidChange();
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_FALSE(rows.statusAtIndex(0));
    EXPECT_FALSE(rows.judgeAtIndex(0));
    EXPECT_TRUE(rows.postInfoAtIndex(0).empty());
}

// --- line counts and geometry

TEST_F(EditorTest, LinesAreCountedOnTheLaidOutText) {
    QTextDocument text;
    // A fixed width makes the text wrap. Without one a QTextDocument breaks lines only where the
    // text has line ends, and the long-line check below would count 1.
    text.setTextWidth(400);
    struct Case {
        const char* content;
        unsigned lines;
    };
    // A line end that closes the text opens no further line, so "one\n" counts 1, while an empty
    // line between two others counts, so "one\n\ntwo" gives 3. An empty text has 0 lines, not 1.
    const Case cases[] = {{"", 0}, {"one", 1}, {"one\ntwo\nthree", 3}, {"one\n", 1}, {"one\n\ntwo", 3}};
    for (const Case& c : cases) {
        text.setPlainText(QString::fromLatin1(c.content));
        EXPECT_EQ(countLineBreaks(text), c.lines) << c.content;
    }
    // A long line wraps at the width.
    text.setPlainText(QString(200, u'x').replace(QRegularExpression("(x{9})x"), "\\1 "));
    // Every tenth x was turned into a space, giving runs of nine with places to break. Only a
    // lower bound is checked, since the exact number of lines depends on the font installed.
    EXPECT_GT(countLineBreaks(text), 2u);

    text.setPlainText(QStringLiteral("ab\ncd"));
    // The positions are a 0, b 1, the line end 2, c 3 and d 4. Lines are counted from 0, so
    // position 5, behind the last character, answers 2, one more than the last line's number. A
    // caller must not use that answer as an index without checking it.
    EXPECT_EQ(lineBreakAtLocation(text, 0), 0u);
    EXPECT_EQ(lineBreakAtLocation(text, 2), 0u);  // the line end belongs to its line
    EXPECT_EQ(lineBreakAtLocation(text, 4), 1u);  // the last character
    EXPECT_EQ(lineBreakAtLocation(text, 5), 2u);  // after it
    text.setPlainText(QString());
    EXPECT_EQ(lineBreakAtLocation(text, 0), 0u);

    text.setPlainText(QStringLiteral("aa\nbb\ncc"));
    const ZELineFragment beyond = rangeOfLineBreakAtLine(text, 5, 3);
    EXPECT_EQ(beyond.location, 8);
    EXPECT_EQ(beyond.length, 0);
    // The line number is taken as a character index.
    const ZELineFragment second = rangeOfLineBreakAtLine(text, 3, 3);
    // Index 3 is the first b, and the range covers both letters and their line end, which makes 3
    // characters.
    EXPECT_EQ(second.location, 3);
    EXPECT_EQ(second.length, 3);
}

TEST_F(EditorTest, ColumnsAndRowHeights) {
    const ZEColumns three = columnLayout(600, true);
    // Each column gives up half a point of its share: 600 / 3 - 0.5 = 199.5, and with two columns
    // 600 / 2 - 0.5 = 299.5.
    EXPECT_DOUBLE_EQ(three.src, 199.5);
    EXPECT_DOUBLE_EQ(three.dst, 199.5);
    EXPECT_DOUBLE_EQ(three.con, 199.5);
    // The first column starts at 55, and each further one starts a point after the end of the one
    // before: 55 + 199.5 + 1 = 255.5, then 255.5 + 199.5 + 1 = 456.
    EXPECT_DOUBLE_EQ(three.srcX, 55);
    EXPECT_DOUBLE_EQ(three.dstX, 255.5);
    EXPECT_DOUBLE_EQ(three.conX, 456);
    const ZEColumns two = columnLayout(600, false);
    EXPECT_DOUBLE_EQ(two.src, 299.5);
    EXPECT_DOUBLE_EQ(two.dst, 299.5);
    // A hidden confirmation column has the width 0, so adding up the widths works in both layouts.
    EXPECT_DOUBLE_EQ(two.con, 0);
    // An odd width leaves the rounding to the last column.
    const ZEColumns odd = columnLayout(601, true);
    // The three half points are added back before comparing. The sum is compared with a tolerance
    // because thirds of 601 have no exact binary form.
    EXPECT_NEAR(odd.src + odd.dst + odd.con + 1.5, 601, 1e-9);

    const double U = lineUnit({12, -3, 0});
    EXPECT_DOUBLE_EQ(U, 15);
    // The last argument is the height of a row with one line, and each further line adds a unit.
    // The pane with more lines decides: 3 lines give 20 + 2 * 15 = 50, and 4 lines in the other
    // pane give 20 + 3 * 15 = 65.
    EXPECT_DOUBLE_EQ(rowHeight(3, 1, U, 20), 50);
    // No lines at all still give the height of one line, never less.
    EXPECT_DOUBLE_EQ(rowHeight(0, 0, U, 20), 20);
    EXPECT_DOUBLE_EQ(rowHeight(1, 4, U, 20), 65);
    // Here 9.5 + 16.8 = 26.3 is raised to 27, so that the next row starts on a whole point.
    EXPECT_DOUBLE_EQ(rowHeight(2, 1, 16.8, 9.5), 27);  // raised to the next whole point
}

// --- menus, toolbar, enabling

QStringList keys(const std::vector<ZEMenuEntry>& entries) {
    QStringList out;
    // Shortens each entry to what follows the first space of its key, with a dash for a separator.
    // A key without a space stays whole, since indexOf gives -1 and the cut then starts at 0.
    for (const ZEMenuEntry& e : entries) out << (e.separator ? QStringLiteral("-") : e.key.mid(e.key.indexOf(' ') + 1));
    return out;
}

// The expected lists include the separators, so they check the grouping and the order as well as
// which entries are offered.
TEST_F(EditorTest, RowMenuFollowsTheSelectionAndTheRow) {
    ZECommandState translated;
    translated.rowCount = 3;
    translated.currentStatus = true;
    EXPECT_EQ(keys(rowMenuEntries(translated, true, true)),
              QStringList({"SelAutoTranslate", "SelEtoJTranslate", "SelJtoETranslate", "-", "ConfirmTranslate",
                           "AlternateTranslate", "-", "Lookup", "Vizuzuruz", "TMEditor", "DocuSearch", "Archives", "-",
                           "LineDelete", "-"}));
    const std::vector<ZEMenuEntry> tagged = rowMenuEntries(translated, true, true);
    // The three translation entries carry consecutive tags, 213 to 215, that tell them apart.
    // Index 3 is the separator, so index 4 is ConfirmTranslate, which has no tag.
    EXPECT_EQ(tagged[0].tag, 213);
    EXPECT_EQ(tagged[2].tag, 215);
    EXPECT_EQ(tagged[2].action, "selTranslation:");
    EXPECT_EQ(tagged[4].tag, 0);

    ZECommandState single;  // one empty row, nothing selected
    // This call and the next differ only in the first flag: without it the lookup entries and the
    // closing separator are left out. A lone untranslated row gets no ConfirmTranslate,
    // AlternateTranslate or LineDelete either way.
    EXPECT_EQ(keys(rowMenuEntries(single, true, false)),
              QStringList({"SelAutoTranslate", "SelEtoJTranslate", "SelJtoETranslate", "Lookup", "Vizuzuruz",
                           "TMEditor", "DocuSearch", "Archives", "-"}));
    EXPECT_EQ(keys(rowMenuEntries(single, false, false)),
              QStringList({"SelAutoTranslate", "SelEtoJTranslate", "SelJtoETranslate"}));

    ZECommandState rows = translated;
    rows.lineSelectFlag = true;
    rows.selectedRows = 2;
    rows.currentDirection = false;  // no alternatives for a Japanese row here
    // Selected rows bring in a copy entry for each of the three columns. The first flag is false,
    // so there are no lookup entries, and the menu ends without a separator.
    EXPECT_EQ(keys(rowMenuEntries(rows, false, true)),
              QStringList({"SelAutoTranslate", "SelEtoJTranslate", "SelJtoETranslate", "-", "ConfirmTranslate", "-",
                           "SelSourceCopy", "SelResultCopy", "SelConfirmCopy", "-", "LineDelete"}));

    ZECommandState column = translated;
    column.dstSelectFlag = true;
    // With the result column selected only that column can be copied, and ConfirmTranslate is gone
    // although the current row is translated.
    EXPECT_EQ(keys(rowMenuEntries(column, true, false)),
              QStringList({"SelAutoTranslate", "SelEtoJTranslate", "SelJtoETranslate", "-", "SelResultCopy", "-",
                           "LineDelete", "-"}));

    ZECommandState running = translated;
    running.threadFlag = true;
    // While a translation runs the menu is empty altogether, not filled with disabled entries.
    EXPECT_TRUE(rowMenuEntries(running, true, true).empty());
}

TEST_F(EditorTest, ColumnHeaderMenus) {
    ZECommandState s;
    s.srcSelectFlag = true;
    // The second argument is the header clicked: 1 the source, 2 the result and 0 the corner. A
    // column header offers a copy only when its own column is selected, while the corner offers it
    // for whichever column is.
    EXPECT_EQ(keys(columnHeaderMenuEntries(s, 1)), QStringList({"SelSourceCopy"}));
    EXPECT_TRUE(columnHeaderMenuEntries(s, 2).empty());
    EXPECT_EQ(keys(columnHeaderMenuEntries(s, 0)), QStringList({"SelSourceCopy"}));
    ZECommandState rows;
    rows.lineSelectFlag = true;
    rows.selectedRows = 2;
    const std::vector<ZEMenuEntry> corner = columnHeaderMenuEntries(rows, 0);
    EXPECT_EQ(keys(corner), QStringList({"SelAutoTranslate", "SelEtoJTranslate", "SelJtoETranslate", "-",
                                         "SelSourceCopy", "SelResultCopy"}));
    for (const ZEMenuEntry& e : corner) EXPECT_EQ(e.tag, 0);  // untagged: the language is judged
}

TEST_F(EditorTest, ToolbarItemsAndOrders) {
    EXPECT_EQ(toolbarItems().size(), 19u);
    EXPECT_EQ(toolbarDefaultItemIdentifiers(),
              QStringList({"zeAllTransId", "zeSelTransId", "zeStopTransId", "NSToolbarSeparatorItem", "zeAlterTransId",
                           "zeAlterWordId", "NSToolbarSeparatorItem", "zeConfId", "zeReadTransId", "zeReadMedicalId",
                           "NSToolbarSeparatorItem", "zeLookUpWordId", "zeUDEditId", "zeCaseEditId", "zeDocuSearchId",
                           "zeArchivesId", "zezelkoNaviId", "NSToolbarFlexibleSpaceItem", "zeToolsId"}));
    const QStringList allowed = toolbarAllowedItemIdentifiers();
    EXPECT_EQ(allowed.size(), 22);
    // The default order repeats the separator three times, so membership is checked and not a
    // one-to-one match of the two lists.
    for (const QString& id : toolbarDefaultItemIdentifiers()) EXPECT_TRUE(allowed.contains(id)) << id.toStdString();
    const ZEToolbarItemInfo* conf = toolbarItem(QStringLiteral("zeConfId"));
    // Stops the test here if the identifier is unknown, because the next line dereferences the
    // pointer.
    ASSERT_TRUE(conf);
    EXPECT_STREQ(conf->image, "Screen3.tif");
    // Every label and tip key has its text.
    for (const ZEToolbarItemInfo& i : toolbarItems()) {
        EXPECT_FALSE(localized(QString::fromLatin1(i.labelKey)).isEmpty()) << i.labelKey;
        EXPECT_FALSE(localized(QString::fromLatin1(i.tipKey)).isEmpty()) << i.tipKey;
    }
}

// Each state is copied from another and differs from it in one or two fields, so a changed answer
// can be traced to those fields.
TEST_F(EditorTest, MenuEnablingTable) {
    ZECommandState idle;
    idle.rowCount = 2;
    ZECommandState running = idle;
    running.threadFlag = true;
    ZECommandState reading = idle;
    reading.readingMedicalMode = true;
    ZECommandState translated = idle;
    translated.currentStatus = true;
    ZECommandState japanese = idle;
    japanese.currentDirection = false;
    // Built from the translated state, so where an entry is refused for one selected row the
    // selection is the reason, not a missing translation.
    ZECommandState oneRow = translated;
    oneRow.lineSelectFlag = true;
    oneRow.selectedRows = 1;
    ZECommandState twoRows = oneRow;
    twoRows.selectedRows = 2;
    ZECommandState column = translated;
    column.srcSelectFlag = true;
    ZECommandState selection = idle;
    selection.firstResponderHasSelection = true;
    ZECommandState single = idle;
    single.rowCount = 1;

    struct Case {
        int tag;
        // Held by reference, so the states must be declared before the table and outlive it.
        const ZECommandState& state;
        bool enabled;
    };
    // Tag 218 shows how the conditions combine. An untranslated row refuses it, a translated one
    // or a Japanese one allows it, one selected row still allows it, and two selected rows, a
    // selected column or a run refuse it. Tag 219 is stricter and refuses a single selected row
    // too.
    const Case cases[] = {
        {210, idle, true},        {215, running, false},   {212, reading, false},  {216, idle, false},
        {216, running, true},     {217, idle, true},       {217, reading, false},  {218, idle, false},
        {218, translated, true},  {218, japanese, true},   {218, oneRow, true},    {218, twoRows, false},
        {218, column, false},     {218, running, false},   {219, translated, true}, {219, oneRow, false},
        {219, column, false},     {219, idle, false},      {220, running, false},  {227, idle, true},
        {222, running, true},     {231, idle, false},      {232, selection, true}, {240, column, true},
        {240, idle, false},       {241, column, false},    {241, twoRows, true},   {242, idle, true},
        {242, single, false},     {243, oneRow, true},     {243, reading, false},  {100, running, false},
        {112, idle, true},        {106, running, true},    {233, running, true},
    };
    for (const Case& c : cases) EXPECT_EQ(menuItemEnabled(c.tag, c.state), c.enabled) << c.tag;

    struct ToolCase {
        const char* id;
        const ZECommandState& state;
        bool enabled;
    };
    // The buttons have to agree with the menu: zeStopTransId answers like tag 216, zeAlterTransId
    // like 218 and zeAlterWordId like 219 in the states tried in both tables.
    const ToolCase tools[] = {
        {"zeAllTransId", idle, true},          {"zeSelJtoETransId", reading, false}, {"zeStopTransId", idle, false},
        {"zeStopTransId", running, true},      {"zeConfId", running, false},         {"zeAlterTransId", japanese, true},
        {"zeAlterTransId", twoRows, false},    {"zeAlterWordId", translated, true},  {"zeAlterWordId", oneRow, false},
        {"zeReadMedicalId", reading, true},    {"zeToolsId", running, false},        {"NSToolbarSeparatorItem", running, true},
    };
    for (const ToolCase& c : tools) EXPECT_EQ(toolbarItemEnabled(QString::fromLatin1(c.id), c.state), c.enabled) << c.id;
}

// Validation has a side effect: asking about a translate item while nothing runs writes the idle
// text over whatever the status line shows.
TEST_F(EditorTest, ValidatingATranslateItemWhileIdleResetsTheStatusLine) {
    MyDocument document(controller());
    document.status().set(QStringLiteral("something else"));
    EXPECT_TRUE(document.validateToolbarItem(QStringLiteral("zeAllTransId")));
    EXPECT_EQ(document.status().text(), localized(QStringLiteral("Status Idle")));
    document.status().set(QStringLiteral("busy"));
    document.setThreadFlag(true);
    // During a run the same question must leave the status line alone, or the progress text would
    // be wiped each time the toolbar is validated.
    EXPECT_FALSE(document.validateToolbarItem(QStringLiteral("zeAllTransId")));
    EXPECT_EQ(document.status().text(), "busy");
    EXPECT_TRUE(document.validateToolbarItem(QStringLiteral("zeStopTransId")));
}

TEST_F(EditorTest, StatusAndTheStringTableAgreeOnPlaceholders) {
    // This text is filled with two numbers, so a translated string table has to keep both
    // placeholders.
    EXPECT_EQ(localized(QStringLiteral("Status Translation %d/%d")).count(QStringLiteral("%d")), 2);
    for (const char* key : {"Status Translate", "Status Idle", "HowToMutltiSelect", "HowToLock", "AltWord", "MenuPaste"}) {
        EXPECT_FALSE(localized(QString::fromLatin1(key)).isEmpty()) << key;
        // These texts take no values, so a percent sign in one of them would be a placeholder that
        // nobody fills.
        EXPECT_FALSE(localized(QString::fromLatin1(key)).contains(u'%')) << key;
    }
}

// --- the application controller

TEST_F(EditorTest, StartUpKeepsThePathsAndNumbersTheDocuments) {
    ZEAppController& app = controller();
    EXPECT_EQ(ZEAppController::instance(), &app);
    // Each editor process keeps its documents' files in a folder of its own.
    EXPECT_TRUE(app.cachePath().endsWith(QStringLiteral("/Library/Preferences/Orvantide/Cache/TE/%1").arg(QCoreApplication::applicationPid())))
        << app.cachePath().toStdString();
    EXPECT_TRUE(app.ejEnginePath().endsWith("/textengine"));
    EXPECT_TRUE(app.stylePath().endsWith(".plist"));
    EXPECT_TRUE(QFileInfo::exists(app.stylePath())) << app.stylePath().toStdString();
    EXPECT_NE(app.qktStyle(), nullptr);
    // Asking for a number uses it up: the first call gives 1, the next 2. Calling this just to
    // look would leave a gap in the documents' numbers.
    EXPECT_EQ(app.getDocumentNumber(), 1u);
    EXPECT_EQ(app.getDocumentNumber(), 2u);
}

// Makes an event whose direct object is the given bytes, either bare or as the single item of a
// list. The bytes go in raw, so finding out their encoding is left to the code under test.
messaging::AppleEvent eventWith(const QByteArray& bytes, bool asList = false) {
    messaging::AppleEvent event;
    event.eventClass = messaging::fourCC("misc");
    event.eventID = messaging::fourCC("zeTS");
    messaging::Descriptor item = messaging::Descriptor::raw(messaging::typeText, bytes);
    event.setParam(messaging::keyDirectObject, asList ? messaging::Descriptor::list({item}) : item);
    return event;
}

TEST_F(EditorTest, TextEventNamesAFileInTheCacheFolderOnly) {
    controller();
    const QString cache = zelkoPathCacheFolderURL();
    struct Case {
        QByteArray bytes;
        const char* name;  // null: no file
    };
    // Cases with zero bytes inside state their length. Without it QByteArray would stop at the
    // first zero, and the UTF-16 form of AB would shrink to a lone A.
    const Case cases[] = {
        {QByteArray("QKAssistant.txt"), "QKAssistant.txt"},
        {QByteArray("A"), "A"},                                        // one byte: Shift-JIS
        {QByteArray("\x41\x00\x42\x00", 4), "AB"},                     // UTF-16 without a mark
        {QByteArray("\xFF\xFE\x41\x00\x42\x00", 6), "AB"},             // with one
        {QByteArray("\x82\xA0.txt"), "あ.txt"},                         // Shift-JIS
        {QByteArray("../../etc/passwd"), "passwd"},                    // never outside the folder
        {QByteArray(".\x00.\x00/\x00", 6), nullptr},
        {QByteArray("dir/"), nullptr},
        {QByteArray("\x82"), nullptr},                                 // does not decode
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = ZEAppController::cacheFileNameAlloc(eventWith(c.bytes));
        if (!c.name) {
            EXPECT_FALSE(path) << c.bytes.toHex().toStdString();
        } else {
            ASSERT_TRUE(path) << c.bytes.toHex().toStdString();
            // The name ends up directly in the cache folder whatever path came before it. The
            // expected name is read as UTF-8, since one of them is Japanese.
            EXPECT_EQ(*path, cache + u'/' + QString::fromUtf8(c.name));
        }
    }
    // A list is accepted like a bare item. Only the presence of a path is checked here, not its
    // name.
    EXPECT_TRUE(ZEAppController::cacheFileNameAlloc(eventWith("AB", true)));
    // An event without a direct object names no file, and the result is empty instead of the bare
    // folder path.
    EXPECT_FALSE(ZEAppController::cacheFileNameAlloc(messaging::AppleEvent{}));
}

TEST_F(EditorTest, EventsAndBookmarksOpenNewDocuments) {
    ZEAppController& app = controller();
    int made = 0;
    // The maker stands in for the application's way of creating documents and counts them. The
    // documents it makes are deleted by the test at the end.
    app.documentController().setMaker([&] {
        ++made;
        return new MyDocument(app);
    });
    app.handleAppleEvent_zeTS(eventWith(QByteArray("\x41\x00\x42\x00", 4)));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(app.cacheFileZeTS().value_or(""), zelkoPathCacheFolderURL() + "/AB");
    app.handleAppleEvent_zeTS(messaging::AppleEvent{});
    // The path left by the first event has to be cleared here, or the empty document would load
    // the earlier file again.
    EXPECT_FALSE(app.cacheFileZeTS());  // an event without items opens an empty document
    EXPECT_EQ(made, 2);

    messaging::AppleEvent tma;
    // Class and ID are left unset because the handler is called directly and no dispatch by them
    // takes place.
    tma.setParam(messaging::keyDirectObject, messaging::Descriptor::utf8(QStringLiteral("/tmp/ひな形 1.tmsx")));
    app.handleAppleEvent_zeTMA(tma);
    // Taking the path also clears it, so it serves one document only and the next one does not
    // open the same template.
    EXPECT_EQ(app.takeTemplatePath().value_or(""), "/tmp/ひな形 1.tmsx");
    EXPECT_FALSE(app.templatePath());

    app.bookmarkSelected(QStringLiteral("https://www.orvantide.jp/"));
    EXPECT_EQ(app.enterURL().value_or(""), "https://www.orvantide.jp/");
    // Two text events, one template event and one bookmark make 4 documents, one for each call.
    EXPECT_EQ(made, 4);
    for (MyDocument* d : app.documentController().documents()) delete d;
    // Deleting a document also takes it off the controller's list.
    EXPECT_TRUE(app.documentController().documents().isEmpty());
}

TEST_F(EditorTest, BookmarksAreReadDepthFirst) {
    const auto bookmarks = ZEAppController::readBookmarks(QStringLiteral(ORVANTIDE_TEST_DATA "/Bookmarks.plist"));
    ASSERT_TRUE(bookmarks);
    ASSERT_EQ(bookmarks->size(), 3u);  // the proxy is not listed
    EXPECT_EQ((*bookmarks)[0].title, "Medicine");
    ASSERT_EQ((*bookmarks)[0].children.size(), 1u);  // the leaf without a title is skipped
    EXPECT_EQ((*bookmarks)[0].children[0].title, "PubMed");
    EXPECT_EQ((*bookmarks)[0].children[0].url, "https://pubmed.example.org/");
    EXPECT_EQ((*bookmarks)[1].title, "(No title)");
    EXPECT_TRUE((*bookmarks)[1].folder);
    EXPECT_EQ((*bookmarks)[2].url, "https://www.orvantide.jp/");
    // A missing file gives an empty result, which differs from a file that holds no bookmarks.
    EXPECT_FALSE(ZEAppController::readBookmarks(home() + "/none.plist"));
    // Set before this test first calls controller(), so the controller knows no other bookmarks
    // file, and making the menu reports failure.
    bookmarksFile_ = home() + "/none.plist";
    EXPECT_FALSE(controller().makeBookmarkMenu());
}

TEST_F(EditorTest, CloseAllSendsEachDocumentItsTurn) {
    ZEAppController& app = controller();
    app.documentController().setMaker([&app] { return new MyDocument(app); });
    QList<bool> flags;
    for (int i = 0; i < 3; ++i) {
        MyDocument* d = app.documentController().openUntitledDocument();
        QObject::connect(d, &MyDocument::closeRequested, d, [d, &flags, &app] {
            // The flag is read before the closing is reported, since documentClosed hands the turn
            // to the next document. Passing the document as context ends the connection when it is
            // deleted.
            flags << d->terminateFlag();
            app.documentController().documentClosed(d);
        });
    }
    zelkoPostNotification(QString::fromLatin1(ZEAllCloseNotification));
    // Only the last document carries the flag, so the application does not end while another
    // document still has to close.
    EXPECT_EQ(flags, QList<bool>({false, false, true}));
    EXPECT_EQ(terminated_, 1);  // the last one ended the application

    // Zeroed so that the second half counts alone: with no document left to wait for,
    // handleAllClose ends the application itself.
    terminated_ = 0;
    for (MyDocument* d : app.documentController().documents()) delete d;
    app.handleAllClose();
    EXPECT_EQ(terminated_, 1);  // nothing open: at once
}

TEST_F(EditorTest, PreferenceChangesRelayEveryDocument) {
    ZEAppController& app = controller();
    app.documentController().setMaker([&app] { return new MyDocument(app); });
    int relayouts = 0;
    for (int i = 0; i < 2; ++i) {
        MyDocument* d = app.documentController().openUntitledDocument();
        QObject::connect(d, &MyDocument::relayoutRequested, d, [&relayouts] { ++relayouts; });
    }
    app.prefController().setSwitch(ZEPrefController::DisplayHeader, false);
    // One switch that announces its change reaches both documents, once each.
    EXPECT_EQ(relayouts, 2);
    // Deleted while the counter their connections write to still exists.
    for (MyDocument* d : app.documentController().documents()) delete d;
}

TEST_F(EditorTest, DocumentsActOnlyOnTheirOwnNotifications) {
    struct Recording : MyDocument {
        using MyDocument::MyDocument;
        // The overrides replace the document's real handlers with counters, so the test sees which
        // document was addressed without any row being selected or word replaced.
        void lineClick(const ZelkoNotification&) override { ++lineClicks; }
        void doTemplateWord(const ZelkoNotification&) override { ++templateWords; }
        int lineClicks = 0, templateWords = 0;
    };
    Recording a(controller()), b(controller());
    a.observeNotifications();
    b.observeNotifications();
    // A line click names its document as the object of the notification, while the template word
    // change names it under the Doc key of the extra information. Each handler has to filter by
    // its own way.
    zelkoPostNotification(QString::fromLatin1(ZELineClickNotification), a.notificationObject());
    zelkoPostNotification(QString::fromLatin1(ZETemplateWordChangeNotification),
                          QVariantMap{{QStringLiteral("Doc"), b.notificationObject()}});
    EXPECT_EQ(a.lineClicks, 1);
    EXPECT_EQ(b.lineClicks, 0);
    EXPECT_EQ(a.templateWords, 0);
    EXPECT_EQ(b.templateWords, 1);
    a.stopObserving();
    zelkoPostNotification(QString::fromLatin1(ZELineClickNotification), a.notificationObject());
    // The same click is posted again after observing has stopped, and the count stays at 1.
    EXPECT_EQ(a.lineClicks, 1);
}

}  // namespace

namespace {

TEST_F(EditorTest, UserDictionaryAndWebLinksGoThroughTheApplication) {
    ZEAppController& app = controller();
    QStringList words;
    QList<int> styles;
    // Takes the place of the user dictionary window and notes the word and the style it would have
    // been opened with.
    app.setUDController([&](const QString& word, int style) {
        words << word;
        styles << style;
    });
    MyDocument document(app);
    document.setSelectedTextSource([] { return QStringLiteral("fever"); });
    document.setStyleIndexSource([] { return 2; });
    EXPECT_TRUE(document.perform(QStringLiteral("doUDEdit:")));
    // An empty function stands for a document without a source for its selection. The command
    // still runs and passes an empty word, while the style is asked for as before.
    document.setSelectedTextSource({});
    document.perform(QStringLiteral("doUDEdit:"));
    EXPECT_EQ(words, QStringList({"fever", ""}));
    EXPECT_EQ(styles, QList<int>({2, 2}));

    app.jumpOrvantide();
    app.jumpSupport();
    // Checked before the two entries are read, because indexing a shorter list would crash the
    // test instead of failing it.
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(opened_[0], zelkoPathHomepageURL());
    EXPECT_EQ(opened_[1], zelkoPathSupportURL());
    // An unknown command is reported by the result and not carried out, so a caller can tell it
    // from one that ran.
    EXPECT_FALSE(document.perform(QStringLiteral("noSuchCommand:")));
}

}  // namespace

namespace {

TEST_F(EditorTest, ToolbarArrangementsAreKeptAsTheUserLeftThem) {
    EXPECT_EQ(toolbarItemIdentifiers(nullptr), toolbarDefaultItemIdentifiers());
    platform::PlistValue saved = toolbarConfiguration(
        {"zeToolsId", "NSToolbarSeparatorItem", "zeBogusId", "zeToolsId", "NSToolbarSeparatorItem", "zeConfId"});
    // The unknown identifier and the second zeToolsId are dropped, while both separators stay.
    // Items of the toolbar's own may appear once, separators as often as the user placed them.
    EXPECT_EQ(toolbarItemIdentifiers(&saved),
              QStringList({"zeToolsId", "NSToolbarSeparatorItem", "NSToolbarSeparatorItem", "zeConfId"}));
    platform::PlistValue broken;
    // A text where a list belongs makes the whole arrangement unusable, and the default order is
    // taken instead of an empty toolbar.
    broken["TB Item Identifiers"] = "zeToolsId";
    EXPECT_EQ(toolbarItemIdentifiers(&broken), toolbarDefaultItemIdentifiers());

    QStringList ids = toolbarWithItem(toolbarDefaultItemIdentifiers(), QStringLiteral("zeAllEtoJTransId"), true);
    // A newly shown item goes in just before the flexible space, so it joins the commands on the
    // left and not zeToolsId on the right.
    EXPECT_EQ(ids[ids.indexOf("NSToolbarFlexibleSpaceItem") - 1], "zeAllEtoJTransId");
    ids = toolbarWithItem(ids, QStringLiteral("zeToolsId"), false);
    EXPECT_FALSE(ids.contains("zeToolsId"));
    // A separator cannot be removed by its identifier, since several share the same one and it
    // would not be clear which is meant. The list comes back unchanged.
    EXPECT_EQ(toolbarWithItem(ids, QStringLiteral("NSToolbarSeparatorItem"), false), ids);
}

}  // namespace
