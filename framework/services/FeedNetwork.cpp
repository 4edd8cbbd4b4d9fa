#include "framework/services/FeedNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace {

constexpr const char* kTooLargeProperty = "orvantideReplyTooLarge";

}  // namespace

QNetworkAccessManager& feedNetwork() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QString feedSafeLink(const QString& link) {
    const QUrl url(link);
    return url.scheme() == "http" || url.scheme() == "https" ? link : QString();
}

void limitReplySize(QNetworkReply* reply, qint64 maxBytes) {
    auto check = [reply, maxBytes](qint64 received, qint64 total) {
        if (received <= maxBytes && total <= maxBytes) return;
        if (reply->property(kTooLargeProperty).toBool()) return;
        reply->setProperty(kTooLargeProperty, true);
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, check);
    // The announced length comes with the headers, before any of the body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) check(0, length.toLongLong());
    });
}

bool replyTooLarge(const QNetworkReply& reply) { return reply.property(kTooLargeProperty).toBool(); }
