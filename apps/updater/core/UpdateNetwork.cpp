#include "apps/updater/core/UpdateNetwork.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace updater {

namespace {

constexpr const char* kRefusedRedirect = "orvantideRefusedRedirect";
constexpr const char* kTooLarge = "orvantideTooLarge";

}  // namespace

bool isPermittedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

UpdateNetwork::UpdateNetwork(QObject* parent) : QObject(parent) {
    // Nothing of the update site is kept between runs.
    manager_.setCache(nullptr);
}

QNetworkReply* UpdateNetwork::get(const QUrl& url, qint64 maxBytes) {
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
#if QT_CONFIG(ssl)
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
#endif
    QNetworkReply* reply = manager_.get(request);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isPermittedAddress(target))
            emit reply->redirectAllowed();
        else {
            reply->setProperty(kRefusedRedirect, target);
            reply->abort();
        }
    });
    if (maxBytes >= 0) {
        auto check = [reply, maxBytes](qint64 received, qint64 total) {
            if ((received > maxBytes || total > maxBytes) && !reply->property(kTooLarge).toBool()) {
                reply->setProperty(kTooLarge, true);
                reply->abort();
            }
        };
        connect(reply, &QNetworkReply::downloadProgress, reply, check);
        // The announced length comes with the headers, before any of the body.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid()) check(0, length.toLongLong());
        });
    }
    return reply;
}

QUrl UpdateNetwork::refusedRedirect(const QNetworkReply& reply) { return reply.property(kRefusedRedirect).toUrl(); }

bool UpdateNetwork::tooLarge(const QNetworkReply& reply) { return reply.property(kTooLarge).toBool(); }

}  // namespace updater
