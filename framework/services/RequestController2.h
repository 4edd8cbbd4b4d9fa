// Downloads the page of a web search result before it is translated, with a time-out, and
// posts its text with "NCFinishDownloadHTML2". One request at a time: a new one replaces the
// remembered values. Main thread; the answer arrives on the event loop.
//
// A downloader given a finish handler tells only its handler, of a success and of a failure
// alike, and shows no alert: its owner decides what the user sees.
#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class RequestController2 {
public:
    RequestController2();
    ~RequestController2();
    RequestController2(const RequestController2&) = delete;
    RequestController2& operator=(const RequestController2&) = delete;

    // `result` holds what "NCFinishDownloadHTML2" carries (its "WTDownloadFile" only when the
    // page is text); `error` is empty on success.
    using FinishHandler = std::function<void(const QVariantMap& result, const QString& error)>;
    void setFinishHandler(FinishHandler handler) { handler_ = std::move(handler); }

    void doDownload(const QString& url, const QString& cachePath, int documentID, int target, const QString& sender);
    void requestURL(const QString& url);
    // Abandons the load in progress; it ends as a cancellation, without an alert.
    void cancel();

    int documentID() const { return documentID_; }
    const QString& url() const { return url_; }

    // How long a download may take, in milliseconds.
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }
    // A page longer than this is stopped and reported like a failed download.
    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

private:
    void finished(QNetworkReply* reply);

    std::unique_ptr<QNetworkAccessManager> network_;
    QNetworkReply* current_ = nullptr;
    QString cachePath_;
    int documentID_ = -1;
    QString url_;
    int targetOwnser_ = 0;
    QString senderObject_;
    int timeout_ = 30000;
    qint64 maxBytes_ = qint64(32) << 20;
    bool cancelled_ = false;
    FinishHandler handler_;
};
