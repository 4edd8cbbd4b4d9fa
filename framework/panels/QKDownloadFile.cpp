/*
 * Streams a network reply into a uniquely named temporary file while counting its bytes. The
 * constructor starts the transfer, received() moves arriving data to disk, and done() settles the
 * outcome and tells the delegate. The flag over_ carries a stop, for size or a failed write, from
 * received() to done(), which reports it ahead of the reply's own error.
 */
#include "framework/panels/QKDownloadFile.h"

#include "framework/panels/QKRSSFeeder.h"
#include "framework/services/FeedNetwork.h"
#include "framework/services/ZelkoPath.h"
#include "platform/appkit/LimitedReply.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

QKDownloadFile::QKDownloadFile(const QUrl& url, Request request, const QString& folder, int timeoutMs)
    : request_(std::move(request)) {
    start(url, folder.isEmpty() ? zelkoPathRSSCacheFolderURL() : folder, timeoutMs);
}

QKDownloadFile::~QKDownloadFile() {
    if (m_download) {
        // Disconnecting comes first because abort() emits finished, which would otherwise run
        // done() on an object being destroyed.
        m_download->disconnect(this);
        m_download->abort();
        m_download->deleteLater();
    }
}

void QKDownloadFile::start(const QUrl& url, const QString& folder, int timeoutMs) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // Told on the event loop, as every other answer.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("no RSS cache folder")); });
        return;
    }
    file_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/feed_XXXXXX.xml"));
    if (!file_->open()) {
        const QString error = file_->errorString();
        // The owner can set its delegate only after the constructor returns, so a direct call
        // would reach nobody.
        QTimer::singleShot(0, this, [this, error] { fail(error); });
        return;
    }
    m_filepath = file_->fileName();

    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(timeoutMs);
    m_download = feedNetwork().get(networkRequest);
    // The connection thread holds no more than this unread: the size is counted as the feed
    // comes, and nothing much past the limit is read before the abort.
    m_download->setReadBufferSize(appkit::kLimitedReplyBuffer);
    connect(m_download, &QNetworkReply::readyRead, this, &QKDownloadFile::received);
    connect(m_download, &QNetworkReply::finished, this, &QKDownloadFile::done);
}

void QKDownloadFile::received() {
    if (!m_download || over_) return;
    const QByteArray chunk = m_download->readAll();
    size_ += chunk.size();
    if (size_ > QKRSSFeeder::kMaxFeedBytes) {
        // Set before abort(), which emits finished and so can run done() while this call is still
        // on the stack.
        over_ = true;
        m_download->abort();
        return;
    }
    if (file_->write(chunk) != chunk.size()) {
        over_ = true;
        m_download->abort();
    }
}

void QKDownloadFile::done() {
    QNetworkReply* reply = m_download;
    if (!reply) return;
    m_download = nullptr;
    reply->deleteLater();
    if (!over_ && reply->error() == QNetworkReply::NoError) received();
    if (over_) return fail(reply->url().toString() + QStringLiteral(": the feed is too large or cannot be stored"));
    if (reply->error() != QNetworkReply::NoError) return fail(reply->url().toString() + ": " + reply->errorString());
    // contentsData() opens the file anew by name, so bytes still buffered here would be absent
    // from what it reads.
    file_->flush();
    if (m_delegate) m_delegate->downloadFileDidFinish(*this);
}

void QKDownloadFile::fail(const QString& error) {
    if (m_delegate) m_delegate->downloadFileDidFail(*this, error);
}

QByteArray QKDownloadFile::contentsData() const {
    QFile file(m_filepath);
    if (m_filepath.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    // The extra byte leaves an oversized file recognisable by its length while the read stays
    // bounded.
    return file.read(QKRSSFeeder::kMaxFeedBytes + 1);
}
