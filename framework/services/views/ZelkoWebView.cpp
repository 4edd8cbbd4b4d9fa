/*
 * Shows local HTML pages with a bounded text size and an optional forced encoding, and in a
 * derived view turns dropped text into a notification. Forcing an encoding reloads the open page,
 * which brings control back to loadResource, where the bytes are decoded. The drag handlers share
 * one remembered state: entering decides and keeps the text, moving repeats that answer, and
 * leaving or dropping clears it.
 */
#include "framework/services/views/ZelkoWebView.h"

#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include "platform/MacJapanese.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QStringDecoder>

ZelkoWebView::ZelkoWebView(QWidget* parent) : QTextBrowser(parent) { setOpenExternalLinks(true); }

void ZelkoWebView::makeTextLarger() {
    if (!canMakeTextLarger()) return;
    zoomIn();
    // Counts the steps taken, since the limits are checked against this number: from 0, eight
    // steps up are allowed and a ninth call returns before zooming.
    ++zoom_;
}

void ZelkoWebView::makeTextSmaller() {
    if (!canMakeTextSmaller()) return;
    zoomOut();
    --zoom_;
}

void ZelkoWebView::setCustomTextEncodingName(const QString& ianaName) {
    encoding_ = ianaName;
    if (!source().isEmpty()) QTextBrowser::reload();
}

QVariant ZelkoWebView::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::HtmlResource || !name.isLocalFile() || encoding_.isEmpty())
        return QTextBrowser::loadResource(type, name);
    QFile file(name.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (encoding_ == QLatin1String("Shift_JIS"))
        return QString::fromStdString(platform::macjapanese::toUtf8(bytes.toStdString()));
    QStringDecoder decoder(encoding_.toLatin1().constData());
    // A name the decoder does not know falls back to UTF-8.
    if (!decoder.isValid()) return QString::fromUtf8(bytes);
    return QString(decoder.decode(bytes));
}

RssWebView::RssWebView(QWidget* parent) : ZelkoWebView(parent) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void RssWebView::dragEnterEvent(QDragEnterEvent* event) {
    // QMimeData reports text for a list of URLs too, so dragged files have to be ruled out
    // separately.
    hasString_ = event->mimeData() && event->mimeData()->hasText() && !event->mimeData()->hasUrls();
    pbString_ = hasString_ ? event->mimeData()->text() : QString();
    if (hasString_) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void RssWebView::dragMoveEvent(QDragMoveEvent* event) {
    if (hasString_) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void RssWebView::dragLeaveEvent(QDragLeaveEvent* event) {
    hasString_ = false;
    pbString_.clear();
    event->accept();
}

void RssWebView::dropEvent(QDropEvent* event) {
    if (!hasString_) return event->ignore();
    // Taken out before the state is cleared, so that pbString() is already empty when observers
    // receive the text.
    const QString text = pbString_;
    hasString_ = false;
    pbString_.clear();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    zelkoPostNotification(RWVPerformDragNotification, text);
}
