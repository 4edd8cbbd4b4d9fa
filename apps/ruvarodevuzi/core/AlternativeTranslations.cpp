// Alternative translations of the current row (or of a stretch of it): asked of the engines,
// shown in the drawer, and the choice applied to the row they were made for.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/RowTextView.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QDebug>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

using platform::PlistArray;
using platform::PlistValue;

void MyDocument::alternateTranslation() {
    SentenceArray& rows = sentenceArray();
    if (currentLine() >= rows.count()) return;
    const QString idle = app_.localizedString(QStringLiteral("Status Idle"));
    status_.set(app_.localizedString(QStringLiteral("Status Translate")));
    confTransController().close();
    ZEAltTransController& drawer = altTransController();
    // Emptied before the engine is asked, so a failed request leaves no alternatives of another
    // row on show.
    drawer.clearAltTrans();
    drawer.open();

    // A negative index, meaning no style in the list, falls back to style 0.
    const int style = std::max(styleIndex(), 0);
    ZEEngineBridge& engines = bridge();
    engines.setEnvironment(style);
    // Both stay 0 when nothing is selected, which stands for the whole row. With 3 characters
    // selected from position 4, start is 4 and end is 7, one past the last.
    int start = 0, end = 0;
    if (ZERowTextView* source = ZERowTextView::of(rows.srcViewAtIndex(currentLine()))) {
        if (source->selectionLength() > 0) {
            start = source->selectionStart();
            end = start + source->selectionLength();
        }
    }
    // Held until the method returns, so the result file cannot be taken over by another holder of
    // the lock between the engine's run and the reading below.
    auto lock = engines.lockResultFile();
    if (!engines.alternateEngine(rows.srcStorageAtIndex(currentLine())->toPlainText(), rows.directionAtIndex(currentLine()),
                                 start, end, drawer.altTransNumber(), QString::number(style))) {
        status_.set(idle);
        qWarning("alternateEngine error");
        return;
    }
    const std::optional<PlistValue> answer = platform::tryReadPlistFile(engines.resultPath().toStdString());
    if (!answer) {
        status_.set(idle);
        qWarning().noquote() << QStringLiteral("read error 5:%1").arg(engines.resultPath());
        return;
    }
    const PlistArray* alternatives = answer->arrayAt("Alternate");
    // An answer without the list still gives the drawer an empty one. The row number goes along,
    // so that changeAltTrans can find the row even if the current line has moved since.
    drawer.setAltTrans(alternatives ? *alternatives : PlistArray{}, currentLine());
    status_.set(idle);
}

void MyDocument::changeAltTrans(const ZelkoNotification& note) {
    const QVariantMap choice = note.object.toMap();
    const unsigned row = choice.value(QString::fromLatin1(ZEAltTransCurrentKey)).toUInt();
    SentenceArray& rows = sentenceArray();
    if (row >= rows.count()) return;
    const PlistValue alternative = choice.value(QString::fromLatin1(ZEAktTransItemKey)).value<PlistValue>();
    // The rows are kept for undo before anything in them is changed.
    rememberRows();
    const ZEPrefController& prefs = app_.prefController();
    QTextCharFormat format;
    format.setFont(prefs.sentenceFont());
    format.setForeground(prefs.normalColor());
    QTextCursor cursor(rows.dstStorageAtIndex(row));
    cursor.select(QTextCursor::Document);
    // Marks the edit as the program's own while the text is replaced. The former value is put back
    // rather than false, so an outer operation that had set the flag keeps it.
    const bool wasApplying = std::exchange(applyingRun_, true);
    cursor.insertText(QString::fromStdString(alternative.stringAt("Rst").value_or(std::string())), format);
    applyingRun_ = wasApplying;
    PlistArray& post = rows.postInfoAtIndex(row);
    // The old word records describe positions in the text just replaced. They are dropped even
    // when the alternative brings none of its own, since stale ones would point at the wrong
    // words.
    post.clear();
    if (const PlistArray* words = alternative.arrayAt("PosInf")) post = *words;
    // The user chose it: a run asks before it replaces it.
    rows.setHandAtIndex(row, true);
    // The row's translation changed: the document must be saved again.
    updateChangeCount();
}
