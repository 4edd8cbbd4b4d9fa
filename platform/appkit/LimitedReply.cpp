#include "platform/appkit/LimitedReply.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QVariant>

#include <memory>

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

// Qt's connection thread reads a body in a loop that goes back to its event loop only when the
// socket runs dry, so a read buffer size (or an abort) posted to it after the body began is not
// seen for as long as a fast peer keeps the socket full: the download runs on without bound. The
// size can only be posted once the request has gone to the connection thread, and a program that
// loses the processor in between (as under load) lets that thread connect and start reading
// first. A hold catches the request's worker as it is moved to the connection thread and queues
// ahead of the request's start a wait for release(): the connection thread starts the request
// only after the size was posted behind it.
class ConnectionHold : public QObject {
public:
    explicit ConnectionHold(QObject* parent = nullptr) : QObject(parent) {
        // Only the main thread's objects pass through the application's event filters.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            app->installEventFilter(this);
            watching_ = true;
        }
    }
    ~ConnectionHold() override {
        unwatch();
        release();
    }
    ConnectionHold(const ConnectionHold&) = delete;
    ConnectionHold& operator=(const ConnectionHold&) = delete;

    void release() {
        gate_->release(held_);
        held_ = 0;
    }
    void unwatch() {
        if (watching_) QCoreApplication::instance()->removeEventFilter(this);
        watching_ = false;
    }

protected:
    // The worker is a top-level object; its children are told of the move as well.
    static bool isWorkerMoving(QObject* watched, QEvent* event) {
        return event->type() == QEvent::ThreadChange && !watched->parent();
    }
    void hold(QObject* worker) {
        ++held_;
        // Posted to the worker before it moves: its posted events go along, first in line.
        QMetaObject::invokeMethod(
            worker, [gate = gate_] { gate->tryAcquire(1, kLongestHoldMs); }, Qt::QueuedConnection);
    }

private:
    // Only a program that never comes back to its event loop would keep the thread that long.
    static constexpr int kLongestHoldMs = 10000;
    std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>(0);
    int held_ = 0;
    bool watching_ = false;
};

// While the manager's get() runs: the worker moved then is the new reply's.
class StartHold : public ConnectionHold {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isWorkerMoving(watched, event)) hold(watched);
        return false;
    }
};

// For the reply's life: a redirect asks anew, from within one of the reply's own queued calls,
// with a new worker that was told no buffer size. The size goes to it once that call returned.
// (A worker of another request started in a call that came right after one of the reply's is
// held as well, for as short a time: no harm.)
class RedirectHold : public ConnectionHold {
public:
    explicit RedirectHold(QNetworkReply* reply) : ConnectionHold(reply), reply_(reply) {
        QObject::connect(reply, &QNetworkReply::finished, this, [this] { unwatch(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) {
            inReply_ = watched == reply_;
        } else if (inReply_ && isWorkerMoving(watched, event)) {
            hold(watched);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    reply_->setReadBufferSize(kLimitedReplyBuffer);
                    release();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QNetworkReply* reply_;
    bool inReply_ = false;
};

LimitedBody* limitedBodyOf(const QNetworkReply& reply) {
    return static_cast<LimitedBody*>(
        reply.findChild<QObject*>(QStringLiteral("orvantideLimitedBody"), Qt::FindDirectChildrenOnly));
}

}  // namespace

QNetworkReply* limitedGet(QNetworkAccessManager& manager, const QNetworkRequest& request,
                          qint64 maxBytes) {
    StartHold hold;
    QNetworkReply* reply = manager.get(request);
    reply->setReadBufferSize(kLimitedReplyBuffer);
    hold.release();
    new RedirectHold(reply);
    auto* limited = new LimitedBody(reply, maxBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, limited, [limited] { limited->take(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, limited,
                     [limited](qint64, qint64 total) { limited->announced(total); });
    // The announced length comes with the headers, before any of the body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, limited, [limited, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) limited->announced(length.toLongLong());
    });
    return reply;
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
