// Template words: in a document made from a template, a click on a placeholder offers its
// word in the template-word drawer; the choice replaces the placeholder in the source by the
// user's word and in the translation by the chosen target word, and the row becomes a locked,
// translated Japanese-source row whose remaining placeholders stay clickable.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/RowObjects.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QTextDocument>

bool MyDocument::templateDocumentFlag() { return documentFile().templateDocumentFlag(); }

void MyDocument::doTemplateWord(const ZelkoNotification& note) {
    SentenceArray& rows = sentenceArray();
    if (currentLine() >= rows.count()) return;
    const QVariantMap choice = note.object.toMap();
    const QString original = choice.value(QString::fromLatin1(ZETemplateWordOriginalKey)).toString();
    QString source = rows.srcStorageAtIndex(currentLine())->toPlainText();
    QString translation = rows.dstStorageAtIndex(currentLine())->toPlainText();
    if (!original.isEmpty()) {
        source.replace(original, choice.value(QString::fromLatin1(ZETemplateWordSourceKey)).toString(), Qt::CaseInsensitive);
        translation.replace(original, choice.value(QString::fromLatin1(ZETemplateWordTargetKey)).toString(),
                            Qt::CaseInsensitive);
    }
    rememberRows();
    const ZEPrefController& prefs = app_.prefController();
    const bool wasApplying = std::exchange(applyingRun_, true);
    rowtext::replaceText(rows.srcStorageAtIndex(currentLine()), source, prefs.sentenceFont(), prefs.normalColor());
    rowtext::replaceText(rows.dstStorageAtIndex(currentLine()), translation, prefs.sentenceFont(), prefs.normalColor());
    applyingRun_ = wasApplying;
    clearAltWord();
    rows.postInfoAtIndex(currentLine()) = ZETemplateWordController::placeholderRecords(source, translation);
    rows.setJudgeAtIndex(currentLine(), true);
    rows.setStatusAtIndex(currentLine(), true);
    rows.setDirectionAtIndex(currentLine(), false);
    rows.setLockAtIndex(currentLine(), true);
    rows.setHandAtIndex(currentLine(), true);
    if (ZERowHeader* header = rows.headerAtIndex(currentLine())) header->setLock(true);
    updateChangeCount();
}
