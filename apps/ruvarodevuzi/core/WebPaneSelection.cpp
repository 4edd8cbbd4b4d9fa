// The document's side of its web pane: the page's selected text taken into rows, and the loads
// of its web views.
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/LineBreaks.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ReadingLinks.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include <QTextDocument>

void MyDocument::actionSelectText(const QString& selected) {
    webSelectText_ = selected;
    status_.set(app_.localizedString(QStringLiteral("Status Paste")));
    const QString idle = app_.localizedString(QStringLiteral("Status Idle"));
    // Nothing selected gives no sentence: the document is only marked changed.
    if (webSelectText_.isEmpty()) {
        updateChangeCount();
        status_.set(idle);
        return;
    }
    const std::optional<QStringList> sentences = splitForRows(webSelectText_, "read error 1:%1");
    if (!sentences) {
        status_.set(idle);
        return;
    }
    if (!sentences->isEmpty()) {
        rememberRows();
        SentenceArray& rows = sentenceArray();
        const ZEPrefController& prefs = app_.prefController();
        const bool wasApplying = std::exchange(applyingRun_, true);
        unsigned r = 0;
        qsizetype first = 0;
        if (edited_) {
            // A document with changes keeps its rows; the page's sentences follow them.
            r = rows.count() - 1;
        } else {
            rowtext::replaceText(rows.srcStorageAtIndex(0), sentences->front(), prefs.sentenceFont(), prefs.normalColor());
            rows.setJudgeAtIndex(0, false);
            first = 1;
        }
        // New rows are as high as their text needs in a source pane.
        double width = 0;
        if (rows_.rowArea())
            if (QObject* source = rows.srcViewAtIndex(0)) width = rows_.rowArea()->frameOfView(source).width();
        QTextDocument measure;
        measure.setDefaultFont(prefs.sentenceFont());
        measure.setDocumentMargin(0);
        if (width > 0) measure.setTextWidth(width);
        for (qsizetype k = first; k < sentences->size(); ++k) {
            measure.setPlainText(sentences->at(k));
            newSentence(sentences->at(k), r, width > 0 ? countLineBreaks(measure) : 1);
            rows.setJudgeAtIndex(r + 1, true);
            ++r;
        }
        resizeView();
        applyingRun_ = wasApplying;
    }
    updateChangeCount();
    status_.set(idle);
}

void MyDocument::webViewDidStartProvisionalLoad(WebView view, const QString& address) {
    switch (view) {
    case WebView::Pane:
        // Only an address with a scheme is the page's; a typed fragment is not kept.
        if (address.contains(QLatin1String(":/"))) documentFile().setLoadingURL(address);
        break;
    case WebView::Reading:
        readingLinks().openLink(address);
        break;
    case WebView::Print:
        break;
    }
}

ZEReadingLinks& MyDocument::readingLinks() {
    if (!readingLinks_)
        readingLinks_ = new ZEReadingLinks([this](const QString& key) { return app_.localizedString(key); }, this);
    return *readingLinks_;
}
