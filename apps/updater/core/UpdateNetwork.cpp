/*
 * Starts the updater's GET requests and applies one address rule to every redirect. get() hands
 * back a reply whose redirects wait for the handler connected there; a refused target is kept as a
 * property of the reply, so that the static helpers need nothing but the reply itself. The first
 * address is not tested in get(): callers pass it through isPermittedAddress() beforehand.
 */
#include "apps/updater/core/UpdateNetwork.h"

#include "platform/appkit/LimitedReply.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace updater {

namespace {

constexpr const char* kRefusedRedirect = "orvantideRefusedRedirect";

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
    // With this policy Qt follows a redirect only after redirectAllowed() is emitted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
#if QT_CONFIG(ssl)
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
#endif
    QNetworkReply* reply =
        maxBytes >= 0 ? appkit::limitedGet(manager_, request, maxBytes) : manager_.get(request);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isPermittedAddress(target))
            emit reply->redirectAllowed();
        else {
            // Set before abort(), which emits finished() at once: a slot connected to that signal
            // can already read the refused address.
            reply->setProperty(kRefusedRedirect, target);
            reply->abort();
        }
    });
    return reply;
}

QUrl UpdateNetwork::refusedRedirect(const QNetworkReply& reply) { return reply.property(kRefusedRedirect).toUrl(); }

bool UpdateNetwork::tooLarge(const QNetworkReply& reply) { return appkit::replyTooLarge(reply); }

QByteArray UpdateNetwork::body(QNetworkReply& reply) { return appkit::limitedBody(reply); }

}  // namespace updater
