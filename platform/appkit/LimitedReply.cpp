#include "platform/appkit/LimitedReply.h"

#include <QNetworkReply>
#include <QObject>
#include <QVariant>

namespace appkit {

namespace {

// Lives on the reply: the body taken from it as it comes, and whether it passed the ceiling.
class LimitedBody : public QObject {
public:
    LimitedBody(QNetworkReply* reply, qint64 maxBytes) : QObject(reply), reply_(reply), maxBytes_(maxBytes) {
        setObjectName(QStringLiteral("orvantideLimitedBody"));
    }

    void take() {
        if (tooLarge_) return;
        const qint64 available = reply_->bytesAvailable();
        if (body_.size() + available > maxBytes_) return stop();
        body_ += reply_->read(available);
    }
    void announced(qint64 total) {
        if (total > maxBytes_) stop();
    }
    bool tooLarge() const { return tooLarge_; }
    QByteArray body() {
        take();
        return tooLarge_ ? QByteArray() : body_;
    }

private:
    void stop() {
        if (tooLarge_) return;
        tooLarge_ = true;
        body_.clear();
        reply_->abort();
    }

    QNetworkReply* reply_;
    qint64 maxBytes_;
    QByteArray body_;
    bool tooLarge_ = false;
};

LimitedBody* limitedBodyOf(const QNetworkReply& reply) {
    return static_cast<LimitedBody*>(
        reply.findChild<QObject*>(QStringLiteral("orvantideLimitedBody"), Qt::FindDirectChildrenOnly));
}

}  // namespace

void limitReply(QNetworkReply* reply, qint64 maxBytes) {
    auto* limited = new LimitedBody(reply, maxBytes);
    reply->setReadBufferSize(kLimitedReplyBuffer);
    QObject::connect(reply, &QNetworkReply::readyRead, limited, [limited] { limited->take(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, limited,
                     [limited](qint64, qint64 total) { limited->announced(total); });
    // The announced length comes with the headers, before any of the body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, limited, [limited, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) limited->announced(length.toLongLong());
    });
}

bool replyTooLarge(const QNetworkReply& reply) {
    const LimitedBody* limited = limitedBodyOf(reply);
    return limited && limited->tooLarge();
}

QByteArray limitedBody(QNetworkReply& reply) {
    LimitedBody* limited = limitedBodyOf(reply);
    return limited ? limited->body() : reply.readAll();
}

}  // namespace appkit
