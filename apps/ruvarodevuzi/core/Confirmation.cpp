// The confirmation column and its back-translations, and the selection-translation drawer:
// both ask the engine bridge to translate a text back into its source language.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "translate/client/ServiceSettings.h"

#include <QDebug>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

using platform::PlistValue;

// Ignored while a translation runs. toggleColumn gives the column and the automatic
// back-translation the same value, so they agree afterwards even if setConfTransMode had set them
// apart.
void MyDocument::confirmTranslation() {
    if (threadFlag()) return;
    emit confirmationColumnChanged(confirmation_.toggleColumn());
    emit windowResizeRequested();
}

// Takes a value instead of flipping one, so a repeated call changes nothing further. The mode
// signal goes out through setConfTransMode before the column signal.
void MyDocument::setConfirmationColumn(bool on) {
    confirmation_.setColumnShown(on);
    setConfTransMode(on);
    emit confirmationColumnChanged(on);
    emit windowResizeRequested();
}

void MyDocument::setConfTransMode(bool on) {
    confirmation_.setAutomatic(on);
    emit confTransModeChanged(on);
}

// Has the engine write its answer to the confirm file, then reads that file. Nullopt means
// failure, with the reason left in lastFailure for the caller to report; an answer without
// sentences counts as success and gives an empty string.
std::optional<QString> MyDocument::backTranslate(const QString& text, int direction) {
    ZEEngineBridge& engines = bridge();
    // Held until the return, so that the engine's run and the reading of its file happen under one
    // lock.
    auto lock = engines.lockResultFile();
    // A negative style index goes to the engine as 0.
    const QString style = QString::number(std::max(styleIndex(), 0));
    if (!engines.confirmEngine(text, direction, style)) {
        qWarning("confirmEngine error");
        status_.setLastFailure(bridgeFailureText());
        return std::nullopt;
    }
    const std::optional<PlistValue> answer = platform::tryReadPlistFile(engines.confirmPath().toStdString());
    if (!answer) {
        qWarning().noquote() << QStringLiteral("read error 4:%1").arg(engines.confirmPath());
        status_.setLastFailure(app_.localizedString(QStringLiteral("Failure CacheFile")));
        return std::nullopt;
    }
    const platform::PlistArray* sentences = answer->arrayAt("Sentence");
    QString first;
    // Only the first sentence of the answer is used; further ones are dropped.
    if (sentences && !sentences->empty()) first = QString::fromStdString(sentences->front().stringAt("Rst").value_or(""));
    return first;
}

// With a null storage the text is still translated and the status set, but the result goes
// nowhere. On failure the storage keeps its old text.
bool MyDocument::doConfirmTranslation(const QString& text, bool english, QTextDocument* storage) {
    status_.set(app_.localizedString(QStringLiteral("Status Translate")));
    const std::optional<QString> back = backTranslate(text, english ? ZEEngineBridge::English : ZEEngineBridge::Japanese);
    if (!back) {
        status_.reportFailure(app_.localizedString(QStringLiteral("Status ConfirmFailed")).arg(1).arg(status_.lastFailure()));
        return false;
    }
    if (storage) {
        const ZEPrefController& prefs = app_.prefController();
        QTextCharFormat format;
        format.setFont(prefs.sentenceFont());
        format.setForeground(prefs.normalColor());
        QTextCursor cursor(storage);
        cursor.select(QTextCursor::Document);
        // The back-translation is no edit of the user's.
        const bool wasApplying = std::exchange(applyingRun_, true);
        cursor.insertText(*back, format);
        // Back to the former value rather than to false, so that a caller already applying a run
        // stays in that state.
        applyingRun_ = wasApplying;
    }
    status_.set(app_.localizedString(QStringLiteral("Status Idle")));
    return true;
}

// Words the bridge's last failure, which is why backTranslate asks for it directly after
// confirmEngine fails. None shares the cache file's text, so a failure is reported with some
// reason in every case.
QString MyDocument::bridgeFailureText() {
    const ZEEngineBridge& engines = bridge();
    auto text = [this](const char* key) { return app_.localizedString(QString::fromLatin1(key)); };
    switch (engines.lastFailure()) {
    case ZEEngineBridge::Failure::TextServer: return text("Failure TextServer");
    case ZEEngineBridge::Failure::NoService: return text("Failure NoService");
    case ZEEngineBridge::Failure::ServiceSilent:
        return text("Failure ServiceSilent").arg(QString::fromStdString(translate::serviceSettings().serviceAddress));
    case ZEEngineBridge::Failure::ServiceError: return text("Failure ServiceError").arg(engines.failureCode());
    case ZEEngineBridge::Failure::Engine: return text("Failure Engine").arg(engines.failureCode());
    case ZEEngineBridge::Failure::CacheFile:
    case ZEEngineBridge::Failure::None: break;
    }
    return text("Failure CacheFile");
}

void MyDocument::notePane(unsigned row, ZEPane pane, const QString& note, const QString& reason) {
    // A note is dropped when there is no row area yet or the row is past the end.
    if (rows_.rowArea() && row < sentenceArray().count()) rows_.rowArea()->showPaneNote(row, int(pane), note, reason);
}

// Shows the selected text in the drawer; translationSelectionRange fills in the result. The
// alternative drawer closes first because both use the same side of the window.
void MyDocument::displaySelectionRange(const QString& selected) {
    ZEConfTransController& drawer = confTransController();
    drawers_.closeAltTrans();
    if (drawer.state() == ZEDrawerModel::Closed) drawer.open();
    drawer.setSrc(selected);
    drawer.stopProgress(false);
}

void MyDocument::translationSelectionRange(const QString& selected, int mode) {
    ZEConfTransController& drawer = confTransController();
    // Without a valid current row the row counts as English. For an English row, mode 1 then means
    // Japanese text and any other mode English text.
    const bool englishRow = currentLine() < sentenceArray().count() ? sentenceArray().directionAtIndex(currentLine()) : true;
    // The translation pane holds the other language than the source and confirmation panes.
    const bool englishText = mode == 1 ? !englishRow : englishRow;
    const std::optional<QString> back =
        backTranslate(selected, englishText ? ZEEngineBridge::English : ZEEngineBridge::Japanese);
    // Set on failure too, as an empty text, so that an earlier result does not stand beside the
    // new source.
    drawer.setDst(back.value_or(QString()));
    drawer.stopProgress(true);
    if (!back) status_.reportFailure(app_.localizedString(QStringLiteral("Status ConfirmFailed")).arg(1).arg(status_.lastFailure()));
}
