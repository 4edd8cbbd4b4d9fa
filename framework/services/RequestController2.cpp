/*
 * Fetches one page at a time and reports how it ended. doDownload remembers the values that belong
 * to the request, requestURL drops any load still running and starts the new one, and finished
 * combines the remembered values with the reply. The outcome goes to the finish handler if one is
 * set; otherwise success is posted as NCFinishDownloadHTML2 and failure shown as an alert.
 * current_ is the reply in progress and is null between loads.
 */
#include "framework/services/RequestController2.h"

#include "framework/services/PanelServices.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/appkit/LimitedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QVariantMap>

#include <optional>

namespace {

// The text of a downloaded page: decoded by the character set its header or its own markup
// declares (UTF-8 when neither does). Nothing for a body that is no text, or that does not
// decode cleanly: such a page goes without its text.
std::optional<QString> downloadedPageText(const QByteArray& data, const QString& contentType) {
    const QString type = contentType.section(u';', 0, 0).trimmed().toLower();
    // A missing type is given a try. "application/xhtml+xml" passes, "image/png" does not.
    if (!type.isEmpty() && !type.startsWith(QLatin1String("text/")) && !type.contains(QLatin1String("html")) &&
        !type.contains(QLatin1String("xml")))
        return std::nullopt;
    QString charset;
    // A part such as charset="Shift_JIS" loses its first 8 characters, then its quotes, leaving
    // Shift_JIS.
    for (const QString& part : contentType.split(u';'))
        if (part.trimmed().startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            charset = part.trimmed().mid(8).remove(u'"').trimmed();
    QStringDecoder decoder = charset.isEmpty() ? QStringDecoder::decoderForHtml(data)
                                               : QStringDecoder(charset.toLatin1().constData());
    // A character set name Qt does not know falls back to UTF-8.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    // The decoder does its work when the result is converted to a QString, so hasError means
    // something only after this line.
    const QString text = decoder.decode(data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

RequestController2::RequestController2() : network_(std::make_unique<QNetworkAccessManager>()) {}

RequestController2::~RequestController2() {
    // abort() emits finished at once; without the disconnect that would call into an object being
    // destroyed.
    if (current_) {
        current_->disconnect();
        current_->abort();
    }
}

// The test for an empty cache path is needed because every string contains the empty one, and no
// page would ever load. The values are stored before the request starts, since finished reads
// them.
void RequestController2::doDownload(const QString& url, const QString& cachePath, int documentID, int target,
                                    const QString& sender) {
    // A page of our own cache is a result already; it is never fetched again.
    if (!cachePath.isEmpty() && url.contains(cachePath)) return;
    url_ = url;
    cachePath_ = cachePath;
    documentID_ = documentID;
    targetOwnser_ = target;
    senderObject_ = sender;
    requestURL(url);
}

void RequestController2::requestURL(const QString& url) {
    // Disconnected first, so the old reply's abort is not reported with the new request's values.
    // As finished will not run for it, its deletion is arranged here.
    if (current_) {
        current_->disconnect();
        current_->abort();
        current_->deleteLater();
    }
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeout_);
    // Otherwise an earlier cancel() would silence a time-out of this load.
    cancelled_ = false;
    current_ = appkit::limitedGet(*network_, request, maxBytes_);
    QNetworkReply* reply = current_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finished(reply); });
}

void RequestController2::cancel() {
    if (!current_) return;
    // Set before abort(), which runs finished before it returns.
    cancelled_ = true;
    current_->abort();
}

void RequestController2::finished(QNetworkReply* reply) {
    // Deletion waits for the event loop: the reply is still emitting its signal and is read below.
    reply->deleteLater();
    // Cleared before any handler runs, so a handler can start the next download without this reply
    // being aborted.
    if (reply == current_) current_ = nullptr;
    // A time-out also ends as a cancellation; only the user's own stays quiet.
    if (reply->error() == QNetworkReply::OperationCanceledError && cancelled_) return;
    QVariantMap result{{WTDocumentID2, documentID_},
                       {WTBaseURL2, reply->url().toString()},
                       {WTTargetBrowser2, targetOwnser_},
                       {WTSender2, senderObject_}};
    if (reply->error() != QNetworkReply::NoError) {
        if (handler_) {
            // A failure reports the address asked for, a success the reply's own, which differs
            // after a redirect.
            result[WTBaseURL2] = url_;
            QString error = reply->errorString();
            if (appkit::replyTooLarge(*reply) || reply->error() == QNetworkReply::OperationCanceledError)
                error = QStringLiteral("the page is too long or took too long to load");
            return handler_(result, error);
        }
        showFrameworkAlert(QStringLiteral("HTML Alert Header"), QStringLiteral("HTML Alert Contents"),
                           QStringLiteral("AlertClose"));
        return;
    }
    const QByteArray data = appkit::limitedBody(*reply);
    // A page without usable text still counts as a success; only its text entry is absent from the
    // result.
    if (const std::optional<QString> text = downloadedPageText(data, reply->header(QNetworkRequest::ContentTypeHeader).toString()))
        result.insert(WTDownloadFile2, *text);
    if (handler_) return handler_(result, QString());
    zelkoPostNotification(NCFinishDownloadHTML2, result);
}
