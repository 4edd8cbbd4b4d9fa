// The updater's two transfers, the version plist and the package, go through here: HTTPS with
// the server's certificate checked, plain HTTP only to this machine (a test site named by the
// "hosts" file), the same rule for every redirect, and a time-out when the server stops
// sending.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace updater {

// True for an https address with a host, or an http address of the loopback host.
bool isPermittedAddress(const QUrl& url);

class UpdateNetwork : public QObject {
    Q_OBJECT
public:
    explicit UpdateNetwork(QObject* parent = nullptr);

    // The transfer fails when no data comes for this long.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Starts a GET of a permitted address; the reply belongs to the caller. A redirect to an
    // address that is not permitted aborts the reply, which then names it (refusedRedirect()).
    // With `maxBytes`, a reply that announces or brings more is aborted where it stands, and
    // tooLarge() tells so.
    QNetworkReply* get(const QUrl& url, qint64 maxBytes = -1);
    static QUrl refusedRedirect(const QNetworkReply& reply);
    static bool tooLarge(const QNetworkReply& reply);
    // The body of a reply started with `maxBytes` (readAll() of any other).
    static QByteArray body(QNetworkReply& reply);

private:
    QNetworkAccessManager manager_;
    std::chrono::milliseconds timeout_{30000};
};

}  // namespace updater
