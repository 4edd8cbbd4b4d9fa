// The Japanese style-check sheet of a row: the checker's findings on the row's source, and the
// proposed correction that, accepted, replaces the source and is translated again.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "translate/client/QKTEngine.h"

#include <QTextDocument>

void MyDocument::clickedJJStatus(QObject* view) {
    SentenceArray& rows = sentenceArray();
    const unsigned row = rows.indexOfView(view);
    if (row == kZENotFound) return;
    setCurrentLine(row);
    if (QObject* source = rows.srcViewAtIndex(row)) setMakeFirstResponder(source);
    if (!rows.jjCheckerAtIndex(row)) return;
    const QString text = rows.srcStorageAtIndex(row)->toPlainText();
    const platform::PlistValue answer = bridge().qktEngine().checkStyleSentencesJ(text.toStdString());
    QStringList findings;
    if (const platform::PlistArray* detailed = answer.arrayAt("Detailed"))
        for (const platform::PlistValue& message : *detailed)
            if (message.isString()) findings << QString::fromStdString(message.string());
    const QString proposal = QString::fromStdString(answer.stringAt("Proposal").value_or(""));
    emit styleCheckSheetRequested(findings.join(QLatin1Char('\n')), text, proposal);
}

void MyDocument::sheetDidEnd(int returnCode, const QString& proposal) {
    if (returnCode != 1) return;
    SentenceArray& rows = sentenceArray();
    if (currentLine() >= rows.count()) return;
    rememberRows();
    const ZEPrefController& prefs = app_.prefController();
    const bool wasApplying = std::exchange(applyingRun_, true);
    rowtext::replaceText(rows.srcStorageAtIndex(currentLine()), proposal, prefs.sentenceFont(), prefs.normalColor());
    applyingRun_ = wasApplying;
    updateChangeCount();
    rows.setCaseTransAtIndex(currentLine(), false);
    rows.setStatusAtIndex(currentLine(), false);
    // The selected rows, or this one, now the current row, are translated again.
    selTranslation(0);
}
