/*
 * Prints the document in two ways that share one page layout and one output file setting. Plain
 * text is laid out and printed directly, while an HTML page is first loaded off screen and goes on
 * in pageLoaded when the load ends. Both get their printer from withPrinter, which may wait for a
 * panel, except that an HTML page bound for the output file is written by the web engine itself.
 * The printed signal reports the outcome.
 */
#include "apps/ruvarodevuzi/views/PrintViews.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/WebPane.h"

#include "framework/services/ZelkoCommonModule.h"

#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// The print page's look once loaded.
constexpr const char* kPrintFontFamily = "HiraKakuPro-W3";
constexpr int kPrintFontSize = 13;
}  // namespace

// The margins are given as left, top, right, bottom. A4 is 595 by 842 points, so documentSize
// starts out as 555 by 752.
ZEDocumentPrinter::ZEDocumentPrinter(DocumentWindow& window, MyDocument& document)
    : QObject(&window), window_(window), document_(document),
      layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 45, 20, 45), QPageLayout::Point) {
    setObjectName(QStringLiteral("zeDocumentPrinter"));
}

ZEDocumentPrinter::~ZEDocumentPrinter() { releasePrintView(); }

QSizeF ZEDocumentPrinter::documentSize() const { return layout_.paintRect(QPageLayout::Point).size(); }

// With a panel this returns before anything is printed, so the callback must own or guard whatever
// it uses. In the other cases the callback has run by the time it returns.
void ZEDocumentPrinter::withPrinter(bool showPanels, std::function<void(const std::shared_ptr<QPrinter>&)> print) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(layout_);
    if (!outputFile_.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile_);
        print(printer);
        return;
    }
    if (!showPanels) {
        print(printer);
        return;
    }
    // The panel is a sheet of the document window; the print runs when it is accepted.
    auto* panel = new QPrintDialog(printer.get(), &window_);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Capturing the shared printer keeps it alive while the panel is open, since the dialog holds
    // only a raw pointer to it.
    connect(panel, &QDialog::finished, this, [this, printer, print](int result) {
        if (result != QDialog::Accepted) {
            emit printed(false);
            return;
        }
        // The paper chosen in the panel is kept for later prints too, and must be stored before
        // the callback runs because printText measures its pages from layout_.
        layout_ = printer->pageLayout();
        print(printer);
    });
    panel->open();
}

void ZEDocumentPrinter::printText(const QString& text, bool showPanels) {
    // The font is read when the print is asked for, the page size only once the printer is
    // settled.
    const QFont font = document_.app().prefController().printFontInfo();
    withPrinter(showPanels, [this, text, font](const std::shared_ptr<QPrinter>& printer) {
        QTextDocument view;
        view.setDefaultFont(font);
        view.setPageSize(documentSize());
        view.setPlainText(text);
        view.print(printer.get());
        emit printed(printer->printerState() != QPrinter::Error);
    });
}

void ZEDocumentPrinter::printPage(const QString& path, bool showPanels) {
    // There is one print view at a time, so a new page print drops the one before it.
    releasePrintView();
    showPanels_ = showPanels;
    printWebView_ = new QWebEngineView;
    printWebView_->setObjectName(QStringLiteral("printWebView"));
    printWebView_->setPage(new ZEWebPage(document_, MyDocument::WebView::Print, printWebView_));
    printWebView_->settings()->setDefaultTextEncoding(QStringLiteral("shift_jis"));
    // The signal also reports the start of a load; only success or failure carries the print on.
    connect(printWebView_->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) pageLoaded(true, {});
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) pageLoaded(false, info.errorString());
    });
    printPagePath_ = path;
    printWebView_->load(QUrl::fromLocalFile(path));
}

void ZEDocumentPrinter::pageLoaded(bool ok, const QString& error) {
    // The view is released before the error sheet appears, so a failed load leaves no off-screen
    // view behind.
    if (!ok) {
        releasePrintView();
        showLoadErrorSheet(window_, error);
        emit printed(false);
        return;
    }
    QWebEngineSettings* settings = printWebView_->settings();
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    settings->setFontFamily(QWebEngineSettings::StandardFont, QString::fromLatin1(kPrintFontFamily));
    settings->setFontSize(QWebEngineSettings::DefaultFontSize, kPrintFontSize);
    // The panel may stay open while another printPage releases this view, so the callback holds a
    // guarded pointer and checks it first.
    QPointer<QWebEngineView> view = printWebView_;
    if (!outputFile_.isEmpty()) {
        // The PDF is written asynchronously, so the view has to live until this signal; releasing
        // it right after printToPdf would cut the print off.
        connect(view->page(), &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool success) {
            releasePrintView();
            emit printed(success);
        });
        view->page()->printToPdf(outputFile_, layout_);
        return;
    }
    withPrinter(showPanels_, [this, view](const std::shared_ptr<QPrinter>& printer) {
        if (!view) return;
        // The web view prints on a printer as one picture per page: a PDF file chosen in the
        // panel gets the page itself, with its text, and a printer the page's text laid out
        // as the text print lays its own.
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
            connect(view->page(), &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool success) {
                releasePrintView();
                emit printed(success);
            });
            view->page()->printToPdf(printer->outputFileName(), printer->pageLayout());
            return;
        }
        // The file is read and decoded again here because QTextDocument lays the page out by
        // itself and takes nothing from the web view.
        QFile page(printPagePath_);
        QTextDocument text;
        text.setDefaultFont(document_.app().prefController().printFontInfo());
        text.setPageSize(printer->pageLayout().paintRect(QPageLayout::Point).size());
        if (page.open(QIODevice::ReadOnly)) text.setHtml(ZelkoCommonModule::sjisDataToNSString(page.readAll()));
        text.print(printer.get());
        releasePrintView();
        emit printed(printer->printerState() != QPrinter::Error);
    });
}

// Called from handlers of the page's own signals, so the view is deleted later, not at once. The
// pointer is cleared immediately, which makes a second call harmless.
void ZEDocumentPrinter::releasePrintView() {
    if (printWebView_) printWebView_->deleteLater();
    printWebView_ = nullptr;
}

void attachPrinting(DocumentWindow& window, MyDocument& document) {
    // The window is the printer's parent and deletes it.
    auto* printer = new ZEDocumentPrinter(window, document);
    QObject::connect(&document, &MyDocument::printTextRequested, printer, &ZEDocumentPrinter::printText);
    QObject::connect(&document, &MyDocument::printPageRequested, printer, &ZEDocumentPrinter::printPage);
}
