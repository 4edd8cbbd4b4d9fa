/*
 * Makes one network access on first use and filters links by their scheme.
 */
#include "framework/services/FeedNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

QNetworkAccessManager& feedNetwork() {
    static QPointer<QNetworkAccessManager> manager;
    // QPointer turns null when the application deletes the manager, so no dangling pointer is
    // used.
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QString feedSafeLink(const QString& link) {
    const QUrl url(link);
    return url.scheme() == "http" || url.scheme() == "https" ? link : QString();
}
