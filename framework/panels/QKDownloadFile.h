// Downloads one feed address into a file of the RSS cache folder and tells its delegate when
// the download has finished or failed, on the event loop.
//
// The file gets a name we generate in that folder (the server's suggested name is never used),
// the download gives up after a time-out and at QKRSSFeeder::kMaxFeedBytes, and the file goes
// with the object. Each download carries the request it was made for (address, requester id,
// show flag), so answers that arrive out of order keep their own values.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QTemporaryFile;

class QKDownloadFile : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString address;  // as requested, after normalisation
        int docID = -1;
        bool doShow = false;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void downloadFileDidFinish(QKDownloadFile& download) = 0;
        virtual void downloadFileDidFail(QKDownloadFile& download, const QString& error) = 0;
    };

    // How long a download may take without progress, unless its owner says otherwise.
    static constexpr int kDefaultTimeoutMs = 30000;

    // Starts the download into `folder` (the path registry's RSS cache folder when empty); it
    // gives up after `timeoutMs` without progress.
    QKDownloadFile(const QUrl& url, Request request, const QString& folder = {}, int timeoutMs = kDefaultTimeoutMs);
    ~QKDownloadFile() override;  // deletes the downloaded file

    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    Delegate* delegate() const { return m_delegate; }

    const Request& request() const { return request_; }
    // The downloaded file's contents; empty when it cannot be read.
    QByteArray contentsData() const;
    const QString& contentsPath() const { return m_filepath; }

private:
    void start(const QUrl& url, const QString& folder, int timeoutMs);
    void received();
    void done();
    void fail(const QString& error);

    QPointer<QNetworkReply> m_download;
    std::unique_ptr<QTemporaryFile> file_;
    QString m_filepath;
    Delegate* m_delegate = nullptr;
    Request request_;
    qint64 size_ = 0;
    bool over_ = false;
};
