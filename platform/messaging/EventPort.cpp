#include "platform/messaging/EventPort.h"

#include "platform/messaging/EventWire.h"
#include "platform/messaging/PeerCredentials.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace messaging {

namespace {

EventPort* gCurrentPort = nullptr;
std::atomic<std::uint32_t> gNextTransaction{1};

struct Connection {
    QByteArray buffer;
    pid_t peer = 0;
    qint64 counted = 0;  // bytes of the buffer counted against the port's bound
    bool gone = false;
    int reading = 0;          // reads of the socket under way (a handler may run an event loop)
    bool dropWhenRead = false;  // hung up during a read: the socket goes once the reads end
};

AppleEvent replyWithError(int error) {
    AppleEvent reply;
    reply.setParam(keyErrorNumber, Descriptor::integer(error));
    return reply;
}

}  // namespace

EventPort::EventPort(FourCC creator, FourCC type, const QString& name, QObject* parent)
    : QObject(parent), creator_(creator) {
    if (gCurrentPort) {
        error_ = QStringLiteral("this process already has an event port");
        return;
    }
    try {
        const auto started = ProcessRegistry::processStartTime(::getpid());
        if (!started) throw std::runtime_error("cannot read this process's start time");
        socketPath_ = ProcessRegistry::socketPath(::getpid(), *started).string();
        listen();
        ProcessRegistry::registerSelf(creator, type, name);
        open_ = true;
        gCurrentPort = this;
    } catch (const std::exception& e) {
        error_ = QString::fromStdString(e.what());
        stopListening();
    }
}

EventPort::~EventPort() {
    if (!open_) return;
    ProcessRegistry::unregisterSelf();
    stopListening();
    gCurrentPort = nullptr;
}

// Our own listening socket rather than a QLocalServer: that one closes itself, and removes the
// socket file, the first time a connection cannot be taken (the process out of descriptors,
// say), and the port would never hear anything again while it stays registered.
void EventPort::listen() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof address.sun_path)
        throw std::runtime_error("cannot listen on " + socketPath_ + ": the path is too long");
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    auto failed = [this](const char* step) {
        return std::runtime_error("cannot listen on " + socketPath_ + ": " + step + ": " + std::strerror(errno));
    };
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) throw failed("socket");
    ::unlink(socketPath_.c_str());  // left by a process of ours that ended without closing
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) throw failed("bind");
    bound_ = true;
    // Only this user may connect (the folder is private too).
    if (::chmod(socketPath_.c_str(), S_IRUSR | S_IWUSR) != 0) throw failed("chmod");
    if (::listen(listenFd_, SOMAXCONN) != 0) throw failed("listen");
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptConnections(); });
}

void EventPort::stopListening() {
    delete notifier_;
    notifier_ = nullptr;
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    if (bound_) ::unlink(socketPath_.c_str());
    bound_ = false;
}

EventPort* EventPort::current() { return gCurrentPort; }

void EventPort::setHandler(FourCC eventClass, FourCC eventID, Handler handler) {
    handlers_[{eventClass, eventID}] = std::move(handler);
}

void EventPort::removeHandler(FourCC eventClass, FourCC eventID) { handlers_.erase({eventClass, eventID}); }

AppleEvent EventPort::dispatch(const AppleEvent& event) {
    if (observer_) observer_(event);
    auto it = handlers_.find({event.eventClass, event.eventID});
    if (it == handlers_.end() && !fallback_) return replyWithError(kEventNotHandled);
    // A copy: the handler may replace itself while it runs.
    const Handler handler = it != handlers_.end() ? it->second : fallback_;
    AppleEvent reply;
    try {
        handler(event, reply);
    } catch (const std::exception&) {
        return replyWithError(kEventFailed);
    }
    return reply;
}

void EventPort::acceptConnections() {
    if (listenFd_ < 0 || acceptPaused_) return;
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // Out of descriptors or memory: the connections wait in the queue while the ones
            // open now end, and the port listens again a little later, each time a little later
            // while it lasts.
            ++acceptFailures_;
            acceptPaused_ = true;
            notifier_->setEnabled(false);
            QTimer::singleShot(acceptBackoffMs_, this, [this] {
                acceptPaused_ = false;
                if (!notifier_) return;
                notifier_->setEnabled(true);
                acceptConnections();
            });
            acceptBackoffMs_ = std::min(acceptBackoffMs_ * 2, kMaxAcceptBackoffMs);
            return;
        }
        acceptBackoffMs_ = kFirstAcceptBackoffMs;
        const auto peer = peerCredentials(fd);
        if (!peer || !peerAllowed(*peer, ::getuid())) {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->peer = peer->pid;
        QPointer<QLocalSocket> guard(socket);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [guard] {
            if (guard) guard->abort();
        });
        idle->start(idleTimeoutMs_);
        // What the connection holds counts against the port's bound until it is gone.
        connect(socket, &QObject::destroyed, this, [this, connection] {
            bufferedBytes_ -= connection->counted;
            connection->counted = 0;
            connection->gone = true;
        });
        auto pump = [this, guard, connection, idle] {
            if (!guard) return;
            // The socket is not deleted under a read still going on further up the stack.
            struct Reading {
                Connection& c;
                QPointer<QLocalSocket> socket;
                Reading(Connection& connection, QPointer<QLocalSocket> s) : c(connection), socket(s) { ++c.reading; }
                ~Reading() {
                    if (--c.reading == 0 && c.dropWhenRead && socket) socket->deleteLater();
                }
            } reading{*connection, guard};
            const QByteArray incoming = guard->readAll();
            if (!incoming.isEmpty()) idle->start(idleTimeoutMs_);
            if (bufferedBytes_ + incoming.size() > kMaxBufferedBytes) {
                guard->abort();
                return;
            }
            connection->buffer += incoming;
            struct Count {
                EventPort* port;
                Connection& c;
                ~Count() {
                    if (c.gone) return;
                    port->bufferedBytes_ += c.buffer.size() - c.counted;
                    c.counted = c.buffer.size();
                }
            } count{this, *connection};
            try {
                while (auto body = wire::takeFrame(connection->buffer)) {
                    wire::Message message = wire::decode(*body);
                    if (message.kind != wire::Kind::Event) throw wire::WireError("a reply where an event was due");
                    message.event.senderPid = connection->peer;
                    // The handler may run an event loop of its own (sending and waiting, say):
                    // the socket may be gone when it returns.
                    wire::Message answer{wire::Kind::Reply, message.transaction, false, dispatch(message.event)};
                    if (!guard) return;
                    if (message.wantsReply && guard->state() == QLocalSocket::ConnectedState)
                        guard->write(wire::encode(answer));
                }
            } catch (const wire::WireError&) {
                if (guard) guard->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, pump);
        // A sender that does not wait hangs up at once; what it sent is still to be handled.
        connect(socket, &QLocalSocket::disconnected, this, [guard, pump, connection] {
            pump();
            if (!guard) return;
            // A handler further up may be running an event loop inside this socket's read: a
            // deletion now would pull the socket from under that read when it returns.
            if (connection->reading > 0)
                connection->dropWhenRead = true;
            else
                guard->deleteLater();
        });
        // Bytes may have arrived before the connection was looked at.
        if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, pump);
    }
}

int sendAppleEvent(pid_t target, const AppleEvent& event, SendMode mode, int timeoutMs, AppleEvent* reply) {
    if (target == ::getpid() && gCurrentPort) {
        // To ourselves: no socket, or a wait for our own reply would never end. An event that
        // is not waited for runs later on the event loop, as one from elsewhere would.
        AppleEvent own = event;
        own.senderPid = target;
        if (mode == SendMode::NoReply) {
            QTimer::singleShot(0, gCurrentPort, [port = QPointer<EventPort>(gCurrentPort), own] {
                if (port) port->dispatch(own);
            });
            return kNoErr;
        }
        AppleEvent answer = gCurrentPort->dispatch(own);
        const int status = answer.errorNumber();
        if (reply) *reply = std::move(answer);
        return status;
    }
    int status = kNoErr;
    const auto entry = ProcessRegistry::lookup(target);
    if (!entry) return kProcessNotFound;

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(entry->socket.string()));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return kProcessNotFound;
    // The registry is private, but the socket's owner is checked all the same: it must be the
    // process we looked up, run by this user.
    if (!peerAllowed(int(socket.socketDescriptor()), target)) {
        socket.abort();
        return kAccessDenied;
    }

    wire::Message message{wire::Kind::Event, gNextTransaction++, mode == SendMode::WaitReply, event};
    message.event.senderPid = 0;
    try {
        socket.write(wire::encode(message));
    } catch (const wire::WireError&) {
        return kMalformedMessage;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return socket.state() == QLocalSocket::ConnectedState ? kTimeout : kConnectionInvalid;
    }
    if (mode == SendMode::NoReply) {
        socket.disconnectFromServer();
        return kNoErr;
    }

    QByteArray buffer;
    std::optional<wire::Message> received;
    // Reads what has come; true when the wait is over (a reply, or a broken conversation).
    auto readReply = [&]() -> bool {
        buffer += socket.readAll();
        try {
            while (auto body = wire::takeFrame(buffer)) {
                wire::Message m = wire::decode(*body);
                if (m.kind == wire::Kind::Reply && m.transaction == message.transaction) {
                    received = std::move(m);
                    return true;
                }
            }
        } catch (const wire::WireError&) {
            status = kMalformedMessage;
            return true;
        }
        return false;
    };

    if (QCoreApplication::instance()) {
        QEventLoop loop;
        bool over = false;
        auto finish = [&](int s) {
            if (over) return;
            over = true;
            if (s != kNoErr) status = s;
            loop.quit();
        };
        QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            if (readReply()) finish(kNoErr);
        });
        QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
            if (!readReply()) finish(kConnectionInvalid);
            else finish(kNoErr);
        });
        QTimer::singleShot(int(std::max<qint64>(deadline.remainingTime(), 0)), &loop, [&] { finish(kTimeout); });
        if (socket.bytesAvailable() > 0 && readReply()) over = true;
        if (!over) loop.exec();
    } else {
        while (!readReply()) {
            if (socket.state() != QLocalSocket::ConnectedState) {
                status = kConnectionInvalid;
                break;
            }
            if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
                status = socket.state() == QLocalSocket::ConnectedState ? kTimeout : kConnectionInvalid;
                break;
            }
        }
    }
    socket.abort();
    if (status != kNoErr) return status;
    if (!received) return kConnectionInvalid;
    status = received->event.errorNumber();
    if (reply) {
        *reply = std::move(received->event);
        reply->senderPid = target;
    }
    return status;
}

}  // namespace messaging
