// Printing (the HTML page and the text print, to PDF), the reading page's dictionary links at
// the dictionary browser's stand-in, the web pane (its rules, its divider, the page's selection
// taken into rows) and the style-check sheet.
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/PrintPages.h"
#include "apps/ruvarodevuzi/core/ReadingLinks.h"
#include "apps/ruvarodevuzi/core/WebPaneRules.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/PrintViews.h"
#include "apps/ruvarodevuzi/views/StyleCheckSheet.h"
#include "apps/ruvarodevuzi/views/WebPane.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/PanelEvents.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/doctext/DocumentText.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/WindowPictures.h"
#include "translate/client/QKTEngine.h"
#include "platform/testing/support/SpinUntil.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPageSize>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTextEdit>
#include <QWebEngineView>

#include <csignal>

using namespace editortest;

namespace {

// Sets a one-minute limit for waits that name none. Steps known to differ pass their own limit,
// from 10000 ms for the style-check sheet to 240000 ms for turning a selection into rows.
bool spinUntil(const std::function<bool()>& done, int ms = 60000) { return testsupport::spinUntil(done, ms); }

// A file that cannot be opened gives an empty string, so a check for text that must be on the page
// fails instead of crashing. A check that some text is absent would pass on it, so it needs a
// positive check beside it.
QString readShiftJisFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ZelkoCommonModule::sjisDataToNSString(file.readAll());
}

// A PDF the reader throws on counts as one without text; as with the file reader above, the tests
// pair each "does not contain" with a "contains".
QString pdfText(const QString& path) {
    try {
        return ZelkoCommonModule::sjisDataToNSString(QByteArray::fromStdString(pdfToText(path.toStdString())));
    } catch (const std::exception&) {
        return {};
    }
}

// The one fixture behind the whole test program here. The printing and web pane suites are aliases
// of it and differ only in name, while the style-check suite derives from it to prepare a window
// with two rows.
class WebPaneTest : public EngineWindowTest {
protected:
    static QString text(MyDocument& doc, unsigned row, ZEPane pane) {
        return doc.sentenceArray().storageAtIndex(row, pane)->toPlainText();
    }
    // Rows have to be filled in ascending order, since a row past the end is inserted after row -
    // 1. Both texts are then written to the storages in either case, so an existing row and a new
    // one end up alike.
    static void setRow(MyDocument& doc, unsigned row, const QString& source, const QString& result) {
        if (row >= doc.sentenceArray().count()) doc.newSentence(source, row - 1, 1);
        doc.sentenceArray().srcStorageAtIndex(row)->setPlainText(source);
        doc.sentenceArray().dstStorageAtIndex(row)->setPlainText(result);
    }
    // The file is truncated if it exists. It is flushed and closed when the local QFile goes out
    // of scope on return, so the caller can load the path at once.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = home() + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
};

// --- printing

using EditorPrint = WebPaneTest;

TEST_F(EditorPrint, TheHeaderTakesThePointSizeThenTheFontName) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%f|%@", "12.500000|Osaka"},
        {"size %.1fpt, \"%@\", 100%%", "size 12.5pt, \"Osaka\", 100%"},
        {"%@ %@ %f %f", "Osaka %@ 12.500000 %f"},  // one place of each kind
        {"no places", "no places"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printpage::headerOf(QString::fromUtf8(c.format), 12.5, "Osaka"), QString::fromUtf8(c.expected)) << c.format;
    // The authored header has the two places its caller fills, size before name, and no other.
    const QString header = localized("HTML header");
    const QString filled = printpage::headerOf(header, 12.5, "Osaka");
    ASSERT_GE(header.indexOf("%@"), 0);
    // indexOf gives -1 for a missing size place, which would also be less than the position of the
    // name. The check for "12.5pt" on the next line is what rules that case out.
    EXPECT_LT(header.indexOf(QRegularExpression("%(\\.\\d+)?f")), header.indexOf("%@"));
    EXPECT_TRUE(filled.contains("12.5pt")) << filled.toStdString();
    EXPECT_TRUE(filled.contains("\"Osaka\"")) << filled.toStdString();
    // A percent sign directly before a semicolon is let through, as in a style like "width:
    // 100%;". Followed by any other character it is taken for a place that was left unfilled.
    EXPECT_FALSE(filled.contains(QRegularExpression("%[^;]"))) << filled.toStdString();
    // These pieces go onto the page as they are, without passing through headerOf, so a format
    // place in one of them would be printed literally.
    for (const char* key : {"HTML left", "HTML center", "HTML right", "HTML footer"})
        EXPECT_FALSE(localized(key).contains('%')) << key;
}

// Row 0 has only a source and row 1 only a result, so each column is seen once with markup
// characters and once empty. An empty cell must hold exactly one space between its two surrounding
// pieces.
TEST_F(EditorPrint, ThePageShowsRowTextAsTextAndASpaceForAnEmptyCell) {
    MyDocument doc(controller());
    setRow(doc, 0, "<b>& fever", "");
    setRow(doc, 1, "", QStringLiteral("発熱 <i>"));
    const QString path = home() + "/print.html";
    ASSERT_TRUE(doc.makePrintViewZelko(path));
    const QString page = readShiftJisFile(path);
    const QString left = localized("HTML left"), center = localized("HTML center"), right = localized("HTML right");
    EXPECT_TRUE(page.startsWith(printpage::headerOf(localized("HTML header"), 12.0, ZEPrefController::defaultFontName()))) << page.toStdString();
    // Looking for the cell text together with the pieces around it also proves the column: the
    // source stands between left and center, the result between center and right.
    EXPECT_TRUE(page.contains(left + "&lt;b&gt;&amp; fever" + center + " " + right)) << page.toStdString();
    EXPECT_TRUE(page.contains(left + " " + center + QStringLiteral("発熱 &lt;i&gt;") + right)) << page.toStdString();
    EXPECT_FALSE(page.contains("<b>&"));
    EXPECT_TRUE(page.endsWith(localized("HTML footer")));

    // Characters without a Shift-JIS form are replaced; the rest of the page is written.
    setRow(doc, 0, QStringLiteral("Fever 🌡 high"), "x");
    ASSERT_TRUE(doc.makePrintViewZelko(path));
    // The pattern leaves open what replaces the character, provided it is neither empty nor white
    // space. The emoji is two UTF-16 units, so more than one replacement character is accepted as
    // well.
    EXPECT_TRUE(readShiftJisFile(path).contains(QRegularExpression("Fever \\S+ high")));
    // A page that cannot be written says so.
    EXPECT_FALSE(doc.makePrintViewZelko(home() + "/no/such/folder/print.html"));
}

// Type 1 writes source, line break, result, line break and an empty line for each row; types 2 and
// 3 write one text and two line breaks. An empty text keeps its line breaks, so row 1 with "Rest."
// and no result gives "Rest." and three breaks in type 1, and just two breaks in type 3.
TEST_F(EditorPrint, TheTextPrintHoldsTheChosenTexts) {
    MyDocument doc(controller());
    setRow(doc, 0, "Fever.", QStringLiteral("発熱。"));
    setRow(doc, 1, "Rest.", "");
    const struct {
        int type;
        const char* expected;
    } cases[] = {
        {1, "Fever.\n発熱。\n\nRest.\n\n\n"},
        {2, "Fever.\n\nRest.\n\n"},
        {3, "発熱。\n\n\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(printpage::textPrint(doc.sentenceArray(), c.type), QString::fromUtf8(c.expected)) << c.type;
}

TEST_F(EditorPrint, ThePageAndTheSourcesArePrintedToPdf) {
    DocumentWindow& w = openWindow({"The heart <b>& lungs.", "Rest in bed."});
    MyDocument& doc = w.document();
    doc.sentenceArray().dstStorageAtIndex(0)->setPlainText("Result of row one.");
    auto* printer = w.findChild<ZEDocumentPrinter*>();
    ASSERT_TRUE(printer);
    // A4 is 595 by 842 points, so the printable area has to be 555 by 752: 40 points are kept free
    // in the width and 90 in the height.
    EXPECT_NEAR(printer->documentSize().width(), QPageSize(QPageSize::A4).size(QPageSize::Point).width() - 40, 0.5);
    EXPECT_NEAR(printer->documentSize().height(), QPageSize(QPageSize::A4).size(QPageSize::Point).height() - 90, 0.5);
    // Printing ends after printDocument has returned, so the outcomes are collected in order. The
    // length of the list tells which print is done, and its entries whether each one succeeded.
    QList<bool> printed;
    QObject::connect(printer, &ZEDocumentPrinter::printed, printer, [&printed](bool success) { printed << success; });

    // The HTML page: written to the print path, loaded off screen, printed.
    const QString pagePdf = home() + "/page.pdf";
    printer->setOutputFile(pagePdf);
    // The output file has to be set before this call, and type 0 selects the HTML page. The flag
    // and the type are checked before any waiting, as they are set by the call itself.
    doc.printDocument(0);
    EXPECT_EQ(doc.printType(), 0);
    EXPECT_TRUE(doc.printFlag());
    ASSERT_TRUE(spinUntil([&] { return printed.count() == 1; }, 120000));
    EXPECT_TRUE(printed.at(0));
    // The written file holds the escaped form, while the PDF below has to show the characters a
    // reader sees. Together they prove that the text was escaped once and not twice.
    EXPECT_TRUE(readShiftJisFile(doc.printPath()).contains("The heart &lt;b&gt;&amp; lungs."));
    // The PDF text breaks lines where the page wraps them. simplified() turns each run of white
    // space into one space, so a sentence is found even if it was wrapped.
    const QString page = pdfText(pagePdf).simplified();
    EXPECT_TRUE(page.contains("The heart <b>& lungs.")) << page.toStdString();
    EXPECT_TRUE(page.contains("Result of row one.")) << page.toStdString();
    EXPECT_TRUE(page.contains("Rest in bed.")) << page.toStdString();

    // Sources only, as text.
    const QString sourcePdf = home() + "/sources.pdf";
    // A new output path keeps the first PDF from being overwritten. The list of outcomes is not
    // cleared, so the second print is finished when its count reaches 2.
    printer->setOutputFile(sourcePdf);
    doc.printDocument(2);
    ASSERT_TRUE(spinUntil([&] { return printed.count() == 2; }, 120000));
    EXPECT_TRUE(printed.at(1));
    const QString sources = pdfText(sourcePdf);
    EXPECT_TRUE(sources.contains("The heart <b>& lungs.")) << sources.toStdString();
    EXPECT_TRUE(sources.contains("Rest in bed.")) << sources.toStdString();
    // Row 0 still has its result, so its absence here shows that type 2 leaves results out. The
    // two checks above make sure that the PDF was readable at all.
    EXPECT_FALSE(sources.contains("Result of row one.")) << sources.toStdString();
}

// --- the reading page's dictionary links

TEST_F(EditorPrint, LinksAreReadFromTheAddressAndCutInShiftJis) {
    // The code after "qked." picks the book, and the text begins after the first equals sign, so
    // "=a=b" gives "a=b". Percent escapes are decoded as UTF-8: %E5%BF%83 becomes 心. An address
    // without an equals sign, or with an unknown code such as pmk7, is no link.
    const struct {
        const char* address;
        bool link;
        ZEReadingLinks::Book book;
        const char* text;
    } cases[] = {
        {"file:///cache/qked.pmk6.3=heart%20failure", true, ZEReadingLinks::Book::Pelmark6, "heart failure"},
        {"qked.tav1.12=angina", true, ZEReadingLinks::Book::Tavmed19, "angina"},
        {"file:///c/qked.tav2.1=%E5%BF%83%E4%B8%8D%E5%85%A8", true, ZEReadingLinks::Book::Tavmed20, "心不全"},
        {"qked.tav2.1=a=b", true, ZEReadingLinks::Book::Tavmed20, "a=b"},
        {"https://example.org/qked.pmk6.3", false, {}, ""},
        {"file:///cache/ReadinFile_11.html", false, {}, ""},
        {"qked.pmk7.3=heart", false, {}, ""},
    };
    for (const auto& c : cases) {
        const auto link = ZEReadingLinks::parse(QString::fromUtf8(c.address));
        // The assertion settles whether there is a link; for the addresses that are none the loop
        // goes on before the empty optional would be read.
        ASSERT_EQ(link.has_value(), c.link) << c.address;
        if (!link) continue;
        EXPECT_EQ(link->book, c.book) << c.address;
        EXPECT_EQ(link->text, QString::fromUtf8(c.text)) << c.address;
    }
    // The limit counts bytes of Shift-JIS and not characters. The letter a takes one byte, so 50
    // of the 60 remain.
    EXPECT_EQ(ZEReadingLinks::cutShiftJis(QString(60, 'a'), 50), QByteArray(50, 'a'));
    // 26 two-byte characters: 25 fit, the 26th is not split.
    const QByteArray cut = ZEReadingLinks::cutShiftJis(QString(26, QChar(0x5fc3)), 50);
    EXPECT_EQ(cut.size(), 50);
    // Decoding the cut bytes again shows that they end on a whole character, which the size alone
    // would not prove.
    EXPECT_EQ(ZelkoCommonModule::sjisDataToNSString(cut), QString(25, QChar(0x5fc3)));
    // One byte for the letter and two for each of 25 characters make 51. The last character would
    // need bytes 50 and 51, so it is dropped whole and 1 + 24 * 2 = 49 bytes remain, one less than
    // the limit.
    EXPECT_EQ(ZEReadingLinks::cutShiftJis(QStringLiteral("a") + QString(25, QChar(0x5fc3)), 50).size(), 49);
}

TEST_F(EditorPrint, ReadingLinksSendTheirSearchesToTheDictionaryBrowser) {
    DocumentWindow& w = openWindow({"Fever."});
    MyDocument& doc = w.document();
    ZEReadingLinks& links = doc.readingLinks();
    // Without a browser to launch nothing is sent.
    links.setLocalize([this](const QString& key) {
        // Only the browser's entry is changed, to an application that does not exist below the
        // test's home folder; all other keys keep their normal texts.
        return key == QLatin1String("QKEDBrowser") ? home() + "/Applications/NoBrowser.app" : localized(key);
    });
    EXPECT_FALSE(links.openLink("file:///c/qked.pmk6.3=heart"));

    RecordingBrowser browser(home());
    links.setLocalize(browser.localize());
    messaging::setLaunchPolling({std::chrono::milliseconds(100), 600});  // a busy machine starts it late
    int sent = 0;
    // The replacement counts each event and then passes it on to the real sender, so the test can
    // compare how many were sent with what the browser really received.
    links.setSend([&sent](pid_t process, const messaging::AppleEvent& event) {
        ++sent;
        panelevents::sendToLaunched(process, event);
    });
    // The reading view's load of a link starts the search; other addresses send nothing.
    doc.webViewDidStartProvisionalLoad(MyDocument::WebView::Reading, "file:///c/ReadinFile_11.html");
    doc.webViewDidStartProvisionalLoad(MyDocument::WebView::Reading, "file:///c/qked.pmk6.3=heart%20failure");
    platform::PlistArray events = browser.received(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stringAt("Class"), "QKae");
    EXPECT_EQ(events[0].stringAt("ID"), "ssTP");
    // For this book a single event carries everything: the dictionary, the search direction and
    // the decoded text.
    EXPECT_EQ(RecordingBrowser::parameter(events[0], "ssID"), localized("Pelmark6Dictionary").toStdString());
    EXPECT_EQ(RecordingBrowser::parameter(events[0], "ssDR"), localized("ForwardSearchAE").toStdString());
    EXPECT_EQ(RecordingBrowser::parameter(events[0], "ssTX"), "heart failure");

    // This book needs two events in a fixed order: the first names the dictionary and has no text,
    // the second holds the text and the direction "Partial" but no dictionary. The second search
    // therefore relies on the dictionary chosen by the first.
    ASSERT_TRUE(links.openLink("file:///c/qked.tav2.2=angina"));
    // The partial search follows the book's event later, from the event loop.
    EXPECT_EQ(sent, 2);
    // received works with the running total, not with new events only. The Pelmark event is still
    // at index 0, so the two events of this search are at 1 and 2.
    events = browser.received(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(RecordingBrowser::parameter(events[1], "ssID"), localized("TAVMED20Dictionary").toStdString());
    EXPECT_EQ(RecordingBrowser::parameter(events[1], "ssTX"), "<none>");
    EXPECT_EQ(RecordingBrowser::parameter(events[2], "ssID"), "<none>");
    EXPECT_EQ(RecordingBrowser::parameter(events[2], "ssDR"), "Partial");
    EXPECT_EQ(RecordingBrowser::parameter(events[2], "ssTX"), "angina");
    ASSERT_EQ(sent, 3);

    // A pane's or the print view's load of such an address is no search.
    doc.webViewDidStartProvisionalLoad(MyDocument::WebView::Print, "file:///c/qked.tav1.2=angina");
    EXPECT_EQ(sent, 3);
}

// --- the web pane

using EditorWebPane = WebPaneTest;

TEST_F(EditorWebPane, ThePaneFollowsItsRules) {
    using webpane::Toggle;
    // Without a page the toggle does nothing, whatever the height. With a page the limit is 10: a
    // pane of 9.9 still counts as closed and is opened, one of 10.0 is closed. A pane that has no
    // height at all is opened too.
    const struct {
        const char* url;
        std::optional<double> pane;
        Toggle toggle;
    } toggles[] = {
        {"", 0.0, Toggle::None},          {"", 200.0, Toggle::None},         {"https://a.test/", std::nullopt, Toggle::Open},
        {"https://a.test/", 0.0, Toggle::Open}, {"https://a.test/", 9.9, Toggle::Open}, {"https://a.test/", 10.0, Toggle::Close},
    };
    for (const auto& c : toggles) EXPECT_EQ(webpane::toggle(c.url, c.pane), c.toggle) << c.url << " " << c.pane.value_or(-1);
    // A pane lower than 100 opens to half of what the divider leaves: (409 - 9) / 2 = 200. So 99.5
    // becomes 200, while exactly 100 is kept.
    EXPECT_DOUBLE_EQ(webpane::openedHeight(409, 0, 9), 200);
    EXPECT_DOUBLE_EQ(webpane::openedHeight(409, 99.5, 9), 200);
    EXPECT_DOUBLE_EQ(webpane::openedHeight(409, 100, 9), 100);
    // Without a page each divider position is forced to 0, which is what keeps the pane shut
    // during a drag.
    EXPECT_DOUBLE_EQ(webpane::constrainSplitPosition("", 150), 0);
    EXPECT_DOUBLE_EQ(webpane::constrainSplitPosition("https://a.test/", 150), 150);
    // The page gets the pane's height less 22: 122 leaves 100, and 22 leaves nothing, which is
    // reported as no height instead of 0. Without a page there is no height either.
    EXPECT_EQ(webpane::pageHeight("https://a.test/", 22), std::nullopt);
    EXPECT_EQ(webpane::pageHeight("https://a.test/", 122), 100.0);
    EXPECT_EQ(webpane::pageHeight("", 122), std::nullopt);
    // Text selected in the main frame wins over that of the inner frames. Otherwise the last
    // selection that is not empty is taken, so "outer" is chosen although an empty one follows it.
    EXPECT_EQ(webpane::pickSelection("main", {"a", "b"}), "main");
    EXPECT_EQ(webpane::pickSelection("", {"inner", "outer", ""}), "outer");
    EXPECT_EQ(webpane::pickSelection("", {"", ""}), "");
}

TEST_F(EditorWebPane, OnlyAnAddressWithASchemeBecomesThePage) {
    MyDocument doc(controller());
    // All cases run on the same document, so each expected page depends on the cases before it.
    // The second and the fourth address leave the earlier page in place; "about:blank" is one of
    // them because it has no "://", although it does begin with a scheme.
    const struct {
        const char* address;
        const char* page;
    } cases[] = {
        {"https://example.org/a", "https://example.org/a"},
        {"example.org/b", "https://example.org/a"},
        {"file:///tmp/c.html", "file:///tmp/c.html"},
        {"about:blank", "file:///tmp/c.html"},
    };
    for (const auto& c : cases) {
        doc.webViewDidStartProvisionalLoad(MyDocument::WebView::Pane, c.address);
        EXPECT_EQ(doc.documentFile().loadingURL(), QString::fromUtf8(c.page)) << c.address;
    }
    // The print view's loads are not the document's page.
    doc.webViewDidStartProvisionalLoad(MyDocument::WebView::Print, "file:///cache/PrintFile_1.html");
    EXPECT_EQ(doc.documentFile().loadingURL(), "file:///tmp/c.html");
}

TEST_F(EditorWebPane, WithoutAPageTheDividerStaysAtTheEdge) {
    DocumentWindow& w = openWindow({"Fever."});
    MySplitView* split = w.zeSplit();
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->sizes().value(0), 0);
    EXPECT_FALSE(w.webPane()->zeWebView());  // no page, no web view

    // A double click does nothing, and a drag leaves the pane closed.
    QSplitterHandle* handle = split->handle(1);
    const QPoint middle = handle->rect().center();
    // sendEvent delivers the event before it returns, so the sizes can be read straight after. For
    // a move Qt expects no causing button, while the buttons held down are passed separately.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    // The drag starts in the middle of the handle and moves it down by the given distance. From a
    // closed pane, a drag of 150 therefore asks for a height of 150.
    auto drag = [&](int by) {
        mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
        mouse(QEvent::MouseMove, middle + QPoint(0, by), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, middle + QPoint(0, by), Qt::NoButton);
    };
    mouse(QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    EXPECT_EQ(split->sizes().value(0), 0);
    drag(150);
    EXPECT_EQ(split->sizes().value(0), 0);

    // With a page the toggle opens the pane to half, closes it, and the divider follows a drag.
    w.document().documentFile().setLoadingURL("https://a.test/");
    // Taken once as the basis for the half: with a height of 409 and a handle of 9 the pane gets
    // 200. The tolerance of 1 allows for rounding when the difference is odd.
    const int H = split->height(), d = split->handleWidth();
    flipResultSubView(w);
    EXPECT_NEAR(split->sizes().value(0), (H - d) / 2, 1);
    const QRect rows = w.zeView()->rect();
    // The change of the divider has to reach the rows as well: their scroll area must fill the
    // part of the split that is left to them.
    EXPECT_EQ(w.scrollView()->geometry(), rows);
    flipResultSubView(w);
    EXPECT_EQ(split->sizes().value(0), 0);
    drag(150);
    EXPECT_NEAR(split->sizes().value(0), 150, 2);
    // A pane already 100 points or higher keeps its height when shown.
    showWebView(w);
    EXPECT_NEAR(split->sizes().value(0), 150, 2);
    hideWebSubView(w);
    EXPECT_EQ(split->sizes().value(0), 0);
}

TEST_F(EditorWebPane, TheSelectionOfThePageBecomesRows) {
    DocumentWindow& w = openWindow({""});
    MyDocument& doc = w.document();
    // Marking the document unchanged decides where the first selection goes: it starts in the
    // existing row. That step makes the document edited, so the second selection is added at the
    // end.
    doc.updateChangeCount(false);
    // The markup of the inner page sits inside an attribute, so its angle brackets are written as
    // entities. Each use below works on a copy, as replace changes the array in place.
    const QByteArray frame = "<iframe srcdoc=\"&lt;p id=t&gt;%1&lt;/p&gt;\" width=300 height=40></iframe>";
    const QString page = writeFile(
        "page.html", "<html><head><title>Case report</title></head><body>"
                     "<p id=main>The patient had a fever. His pulse was fast. He rested in bed.</p>" +
                         QByteArray(frame).replace("%1", "Frame one speaks.") +
                         QByteArray(frame).replace("%1", "Frame two speaks.") + "</body></html>");
    doc.documentFile().setLoadingURL(QUrl::fromLocalFile(page).toString());
    // The pane loads the address the document holds, so that has to be set first. The web view
    // comes into being only here, and the pane opens to at least 100.
    loadWebPane(w);
    ASSERT_TRUE(w.webPane()->zeWebView());
    EXPECT_GE(w.zeSplit()->sizes().value(0), 100);
    ASSERT_TRUE(spinUntil([&] { return w.webPane()->zeWebTitle()->text() == "Case report"; }));
    QWebEnginePage* web = w.webPane()->zeWebView()->page();
    // runJavaScript returns before the script has run. Waiting for its callback makes sure that
    // the selection exists before the next step reads it.
    auto run = [&](const QString& script) {
        bool done = false;
        web->runJavaScript(script, [&done](const QVariant&) { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    };
    // The callback comes when the rows have been made, so the checks after each call can read them
    // directly. A wait that times out leaves only this lambda, but the failure is recorded.
    auto selectText = [&] {
        bool done = false;
        w.webPane()->actionSelectText([&done] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }, 240000));
    };

    // Three sentences of the main frame in an unchanged document: row 0 and two new rows.
    run("window.getSelection().selectAllChildren(document.getElementById('main'));");
    selectText();
    SentenceArray& rows = doc.sentenceArray();
    ASSERT_EQ(rows.count(), 3u);
    EXPECT_EQ(text(doc, 0, ZEPane::Source), "The patient had a fever.");
    EXPECT_EQ(text(doc, 1, ZEPane::Source), "His pulse was fast.");
    EXPECT_EQ(text(doc, 2, ZEPane::Source), "He rested in bed.");
    // The first sentence goes into the row that was already there, whose judge flag stays off. The
    // two rows inserted for the other sentences have it on.
    EXPECT_FALSE(rows.judgeAtIndex(0));
    EXPECT_TRUE(rows.judgeAtIndex(1));
    EXPECT_TRUE(rows.judgeAtIndex(2));
    EXPECT_FALSE(rows.statusAtIndex(1));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(w.zeStatusText()->text(), localized("Status Idle"));

    // Selections in two sibling frames: the later one counts, and a changed document gets it
    // after its last row.
    run("window.getSelection().removeAllRanges();"
        "for (let i = 0; i < window.frames.length; ++i) {"
        "  const f = window.frames[i];"
        "  f.getSelection().selectAllChildren(f.document.getElementById('t'));"
        "}");
    // The main frame's selection had to be cleared first, since it would win over those of the
    // frames. Both frames have a selected paragraph, so the result shows which of the two is
    // taken.
    selectText();
    EXPECT_EQ(doc.webSelectText(), "Frame two speaks.");
    // Three rows from the first selection and one sentence from the frame make four; row 0 keeps
    // its text because the document is now a changed one.
    ASSERT_EQ(rows.count(), 4u);
    EXPECT_EQ(text(doc, 0, ZEPane::Source), "The patient had a fever.");
    EXPECT_EQ(text(doc, 3, ZEPane::Source), "Frame two speaks.");

    // The layout is brought up to date and pending events are handled first, so that the picture
    // shows the window in its final state.
    w.windowDidResize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(w, "editor_web_pane").empty());

    // Back and forward follow the pane's history.
    ZEWebPane& pane = *w.webPane();
    EXPECT_FALSE(pane.zeWebBack()->isEnabled());
    const QString next = writeFile("next.html", "<html><head><title>Next page</title></head><body>Next.</body></html>");
    // The page is loaded in the view itself and not through the document, as when the user follows
    // a link. The document's address must follow it, which is checked below.
    pane.zeWebView()->load(QUrl::fromLocalFile(next));
    // The title and the state of the buttons may change at different moments, so both are waited
    // for together. Checking the button right after the title could come too early.
    ASSERT_TRUE(spinUntil([&] { return pane.zeWebTitle()->text() == "Next page" && pane.zeWebBack()->isEnabled(); }));
    EXPECT_EQ(doc.documentFile().loadingURL(), QUrl::fromLocalFile(next).toString());
    EXPECT_FALSE(pane.zeWebForward()->isEnabled());
    pane.actionBack();
    ASSERT_TRUE(spinUntil([&] { return pane.zeWebTitle()->text() == "Case report" && pane.zeWebForward()->isEnabled(); }));

    // A page that cannot be loaded is reported on the window.
    pane.zeWebView()->load(QUrl::fromLocalFile(home() + "/missing.html"));
    QMessageBox* sheet = nullptr;
    // The report arrives from the event loop and does not block, so the wait looks for the message
    // box by its name and keeps the pointer for the checks below.
    ASSERT_TRUE(spinUntil([&] { return (sheet = w.findChild<QMessageBox*>("webErrorSheet")) != nullptr; }));
    EXPECT_EQ(sheet->windowTitle(), localized("Error"));
    EXPECT_FALSE(sheet->text().isEmpty());
    // A failed load must also end the progress display, not only a successful one.
    EXPECT_FALSE(pane.zeWebProgress()->isVisible());
}

// --- the style-check sheet

class EditorStyleCheck : public WebPaneTest {
protected:
    // Prepares two Japanese rows that are already translated, with only row 0 flagged by the
    // checker. The result "old" and the set status show later whether a row was touched or
    // translated again.
    void SetUp() override {
        WebPaneTest::SetUp();
        window_ = &openWindow({QStringLiteral("雨ですが、行きます。"), QStringLiteral("晴れです。")});
        MyDocument& doc = window_->document();
        SentenceArray& rows = doc.sentenceArray();
        for (unsigned row : {0u, 1u}) {
            rows.dstStorageAtIndex(row)->setPlainText("old");
            rows.setStatusAtIndex(row, true);
            rows.setDirectionAtIndex(row, false);
        }
        rows.setJJCheckerAtIndex(0, true);
        window_->showCaution(0, true);
        // This comes after all changes to the rows, so that a test can tell from isDocumentEdited
        // whether its own steps changed the document.
        doc.updateChangeCount(false);
        // findChild gives null if the window has no such sheet; the tests assert the pointer
        // before they use it.
        sheet_ = window_->findChild<ZEStyleCheckSheet*>("jjPabel");
    }
    // The document's service client, made now with the service settings of the test; it makes
    // the process's style checker.
    void makeChecker() { window_->document().bridge(); }
    DocumentWindow* window_ = nullptr;
    ZEStyleCheckSheet* sheet_ = nullptr;
};

TEST_F(EditorStyleCheck, TheSheetShowsTheFindingsAndCancelChangesNothing) {
    makeChecker();
    MyDocument& doc = window_->document();
    ASSERT_TRUE(sheet_);
    // A row the checker did not flag only becomes current.
    doc.clickedJJStatus(window_->viewAt(1, ZEPane::Source));
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_FALSE(sheet_->isVisible());

    const QString sentence = QStringLiteral("雨ですが、行きます。");
    // The checker is asked directly for the same sentence, and its answer is the standard for the
    // sheet. The expected findings thus follow the checker's rules and are not fixed in the test.
    const platform::PlistValue answer = doc.bridge().qktEngine().checkStyleSentencesJ(sentence.toStdString());
    // The sentence must have findings; otherwise the comparison below would hold for two empty
    // texts.
    ASSERT_FALSE(answer.arrayAt("Detailed")->empty());
    QStringList findings;
    for (const auto& message : *answer.arrayAt("Detailed")) findings << QString::fromStdString(message.string());

    // This time the click goes through the row's own button, so the connection from the button to
    // the document is tested as well.
    window_->viewAt(0, ZEPane::Source)->infoButton()->click();
    EXPECT_EQ(doc.currentLine(), 0u);
    ASSERT_TRUE(spinUntil([&] { return sheet_->isVisible(); }, 10000));
    EXPECT_EQ(sheet_->jjStatusView()->toPlainText(), findings.join('\n'));
    EXPECT_EQ(sheet_->jjOrgView()->toPlainText(), sentence);
    EXPECT_EQ(sheet_->jjDstView()->toPlainText(), QString::fromStdString(*answer.stringAt("Proposal")));
    // The proposal has to differ from the sentence. Only then does the check after Cancel prove
    // that it was not put into the row.
    EXPECT_NE(sheet_->jjDstView()->toPlainText(), sentence);
    EXPECT_EQ(sheet_->jjDstView()->document()->defaultFont(), controller().prefController().sentenceFont());
    EXPECT_FALSE(testsupport::saveWindowPicture(*sheet_, "editor_style_check_sheet").empty());

    sheet_->cancelButton()->click();
    EXPECT_FALSE(sheet_->isVisible());
    EXPECT_EQ(text(doc, 0, ZEPane::Source), sentence);
    EXPECT_EQ(text(doc, 0, ZEPane::Result), "old");
    EXPECT_TRUE(doc.sentenceArray().statusAtIndex(0));
    // Row 0 was opened and shown in the sheet, yet the document must still count as unchanged, and
    // no translation may have been started.
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_FALSE(doc.threadFlag());
}

TEST_F(EditorStyleCheck, OkPutsTheEditedProposalIntoTheRowAndTranslatesItAgain) {
    StandInService service(home() + "/service");
    ASSERT_GT(service.port(), 0);
    // The settings have to be in place before makeChecker, because the client made there takes
    // them over; the translation then goes to the test's service.
    translate::setServiceSettings(service.settings());
    makeChecker();
    MyDocument& doc = window_->document();
    ASSERT_TRUE(sheet_);
    doc.clickedJJStatus(window_->viewAt(0, ZEPane::Source));
    ASSERT_TRUE(spinUntil([&] { return sheet_->isVisible(); }, 10000));
    // The proposal is overwritten by hand, so the row must receive the text as it stands in the
    // sheet and not the checker's own proposal.
    sheet_->jjDstView()->setPlainText(QStringLiteral("患者は発熱を訴えた。"));
    sheet_->okButton()->click();
    EXPECT_EQ(text(doc, 0, ZEPane::Source), QStringLiteral("患者は発熱を訴えた。"));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_TRUE(doc.sentenceArray().hasCaseTrans(0));
    EXPECT_FALSE(doc.sentenceArray().caseTransAtIndex(0));
    // The new source is in the row as soon as OK is clicked, but the translation runs on in the
    // background. The result may be read only after this wait.
    ASSERT_TRUE(doc.runs().waitFor(120000));
    EXPECT_EQ(text(doc, 0, ZEPane::Result), "The patient complained of fever.");
    EXPECT_TRUE(doc.sentenceArray().statusAtIndex(0));
    // Only the current row was translated.
    EXPECT_EQ(text(doc, 1, ZEPane::Result), "old");
}

}  // namespace
