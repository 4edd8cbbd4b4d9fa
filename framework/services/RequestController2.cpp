#include "framework/services/RequestController2.h"

#include "framework/services/PanelServices.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QVariantMap>

RequestController2::RequestController2() : network_(std::make_unique<QNetworkAccessManager>()) {}

RequestController2::~RequestController2() {
    if (current_) {
        current_->disconnect();
        current_->abort();
    }
}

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
    if (current_) {
        current_->disconnect();
        current_->abort();
        current_->deleteLater();
    }
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeout_);
    cancelled_ = false;
    current_ = network_->get(request);
    QNetworkReply* reply = current_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finished(reply); });
    const qint64 limit = maxBytes_;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit) reply->abort();
    });
}

void RequestController2::cancel() {
    if (!current_) return;
    cancelled_ = true;
    current_->abort();
}

void RequestController2::finished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply == current_) current_ = nullptr;
    // A time-out also ends as a cancellation; only the user's own stays quiet.
    if (reply->error() == QNetworkReply::OperationCanceledError && cancelled_) return;
    if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > maxBytes_) {
        showFrameworkAlert(QStringLiteral("HTML Alert Header"), QStringLiteral("HTML Alert Contents"),
                           QStringLiteral("AlertClose"));
        return;
    }
    const QByteArray data = reply->readAll();
    QVariantMap result{{WTDocumentID2, documentID_},
                       {WTBaseURL2, reply->url().toString()},
                       {WTTargetBrowser2, targetOwnser_},
                       {WTSender2, senderObject_}};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // ASCII is a part of UTF-8: a page that is not UTF-8 is not ASCII either, and goes
    // without its text.
    if (!utf8.hasError()) result.insert(WTDownloadFile2, text);
    zelkoPostNotification(NCFinishDownloadHTML2, result);
}
