// Printing a document: the text print in a text view of the page size, and the HTML print page
// in an off-screen web view that prints once it has loaded the page. Pages have margins of 45
// points at top and bottom and 20 at the sides. With an output file set, the print goes there
// as PDF without the print panel; otherwise the panel is shown when the document asks for it.
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWebEngineView>

#include <functional>
#include <memory>

class DocumentWindow;
class MyDocument;
class QPrinter;

class ZEDocumentPrinter : public QObject {
    Q_OBJECT
public:
    ZEDocumentPrinter(DocumentWindow& window, MyDocument& document);
    ~ZEDocumentPrinter() override;

    // The document's print settings: the paper with the margins above.
    const QPageLayout& pageLayout() const { return layout_; }
    // The paper size less the margins, in points.
    QSizeF documentSize() const;

    // Prints to this PDF file instead of a printer (empty: the printer).
    void setOutputFile(const QString& path) { outputFile_ = path; }
    QString outputFile() const { return outputFile_; }

    void printText(const QString& text, bool showPanels);
    void printPage(const QString& path, bool showPanels);
    // The off-screen view of the HTML print while it is loading or printing.
    QWebEngineView* printWebView() const { return printWebView_; }

signals:
    // A print ended (false: it failed or the panel was cancelled).
    void printed(bool success);

private:
    // Runs `print` with the printer of one print: the PDF file, or the printer chosen in the
    // panel (not at all when the panel is cancelled), or the default printer.
    void withPrinter(bool showPanels, std::function<void(const std::shared_ptr<QPrinter>&)> print);
    void pageLoaded(bool ok, const QString& error);
    void releasePrintView();

    DocumentWindow& window_;
    MyDocument& document_;
    QPageLayout layout_;
    QString outputFile_;
    QPointer<QWebEngineView> printWebView_;
    QString printPagePath_;
    bool showPanels_ = false;
};

// Makes the window's printer, which prints what the document asks for.
void attachPrinting(DocumentWindow& window, MyDocument& document);
