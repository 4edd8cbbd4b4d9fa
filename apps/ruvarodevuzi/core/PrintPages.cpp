/*
 * Turns a document's rows into printable form and asks for the printing by signal. printDocument
 * stores the chosen type; a text type sends the finished string in its signal, any other tag
 * writes an HTML file and sends its path. The stored type is shared state that makePrintView reads
 * later, so it has to be set before a view is made.
 */
#include "apps/ruvarodevuzi/core/PrintPages.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/SentenceArray.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZelkoCommonModule.h"
#include "platform/MacJapanese.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

namespace printpage {

namespace {

// A null document and an empty one both give a single space, so the cell is never without content.
QString cellText(const QTextDocument* storage) {
    const QString text = storage ? storage->toPlainText() : QString();
    return text.isEmpty() ? QStringLiteral(" ") : text.toHtmlEscaped();
}

}  // namespace

// Copies the text between the places unchanged and fills each place as it is met. "%%" is matched
// as a unit, so "%%f" gives a literal "%f" and does not use up the size.
QString headerOf(const QString& format, double pointSize, const QString& fontName) {
    static const QRegularExpression place(QStringLiteral("%(?:%|@|(?:\\.(\\d+))?f)"));
    QString out;
    bool sizeDone = false, nameDone = false;
    qsizetype from = 0;
    for (auto it = place.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += format.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString token = m.captured();
        if (token == QLatin1String("%%")) {
            out += QLatin1Char('%');
        } else if (token == QLatin1String("%@") && !nameDone) {
            out += fontName.toHtmlEscaped();
            nameDone = true;
        } else if (token.endsWith(QLatin1Char('f')) && !sizeDone) {
            // Without a precision the size gets six decimals, as in printf: 12 becomes "12.000000"
            // for "%f" and "12.0" for "%.1f".
            const int precision = m.captured(1).isEmpty() ? 6 : m.captured(1).toInt();
            out += QString::number(pointSize, 'f', precision);
            sizeDone = true;
        } else {
            out += token;  // a second place of a kind stays as written
        }
    }
    // The rest after the last place, or the whole format when it has none.
    out += format.mid(from);
    return out;
}

QString htmlPage(const SentenceArray& rows, const QFont& font, const std::function<QString(const QString&)>& localize) {
    const QString left = localize(QStringLiteral("HTML left"));
    const QString center = localize(QStringLiteral("HTML center"));
    const QString right = localize(QStringLiteral("HTML right"));
    QString page = headerOf(localize(QStringLiteral("HTML header")), font.pointSizeF(), font.family());
    // The frame strings go in as markup, unescaped; only the row texts pass through cellText.
    for (unsigned row = 0; row < rows.count(); ++row) {
        page += left;
        page += cellText(rows.srcStorageAtIndex(row));
        page += center;
        page += cellText(rows.dstStorageAtIndex(row));
        page += right;
    }
    page += localize(QStringLiteral("HTML footer"));
    return page;
}

QString textPrint(const SentenceArray& rows, int printType) {
    QString text;
    // A row "a" with result "b" gives "a\nb\n\n" for type 1 and "a\n\n" for type 2.
    for (unsigned row = 0; row < rows.count(); ++row) {
        if (printType == SourceAndResult || printType == SourceOnly)
            text += rows.srcStorageAtIndex(row)->toPlainText() + QLatin1Char('\n');
        if (printType == SourceAndResult || printType == ResultOnly)
            text += rows.dstStorageAtIndex(row)->toPlainText() + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

bool writeHtmlPage(const QString& path, const QString& page) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QByteArray::fromStdString(platform::macjapanese::encodeHtml(page.toStdU32String()));
    // A short write returns before commit, and QSaveFile then drops its temporary file, leaving an
    // existing file at the path as it was.
    return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace printpage

// --- the document's print command

void MyDocument::printDocument(int tag) {
    printType_ = tag;
    printShowingPrintPanel(true);
}

void MyDocument::printShowingPrintPanel(bool showPanels) {
    printFlag_ = showPanels;
    // The range test relies on the three text types having consecutive values.
    if (printType_ >= printpage::SourceAndResult && printType_ <= printpage::ResultOnly) {
        emit printTextRequested(makePrintView(), showPanels);
        return;
    }
    // The page is printed once the print view has loaded it; a page that could not be written
    // is not reported, and the view shows what the file holds.
    const QString path = printPath();
    // The print path is built from the cache path, so the directory is made before the page is
    // written.
    ZelkoCommonModule::createDirectoriesAtPath(app_.cachePath(), 0700);
    makePrintViewZelko(path);
    emit printPageRequested(path, showPanels);
}

QString MyDocument::makePrintView() const { return printpage::textPrint(sentenceArray(), printType_); }

bool MyDocument::makePrintViewZelko(const QString& path) const {
    const QString page = printpage::htmlPage(sentenceArray(), app_.prefController().printFontInfo(),
                                             [this](const QString& key) { return app_.localizedString(key); });
    return printpage::writeHtmlPage(path, page);
}

QString MyDocument::printPath() {
    // Has to come first: the path is built from documentNumber_.
    takeDocumentNumber();
    return ZEDocumentFile::temporaryPaths(app_.cachePath(), documentNumber_).print;
}
