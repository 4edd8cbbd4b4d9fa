// A small HTTP server on 127.0.0.1 for the download tests: answers every GET with the body
// set for its path, or a redirect, (404 otherwise) and closes the connection.
#pragma once

#include <QHostAddress>
#include <QMap>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

class LocalHttpServer {
public:
    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    if (heldSockets_.remove(socket)) ++dropped_;
                    socket->deleteLater();
                });
                if (socket->bytesAvailable() > 0) answer(socket);  // the request may have come already
            }
        });
    }
    // `headers`: more header lines, each ending in "\r\n".
    void serve(const QString& path, const QByteArray& body, const QByteArray& type = "text/html",
               const QByteArray& headers = {}) {
        bodies_[path] = {body, type};
        headers_[path] = headers;
    }
    // Requests for this path are read and never answered.
    void hold(const QString& path) { held_ << path; }
    // Requests for this path are sent on to `location` (302 Found).
    void redirect(const QString& path, const QByteArray& location) { redirects_[path] = location; }
    // Requests for this path get `head` followed by filler, written as the client reads it, until
    // the client hangs up or `most` bytes of body are out. The length is announced when
    // `announced` is not negative. A client that reads on without end is thus bounded, and
    // streamed() says how far it read.
    void stream(const QString& path, const QByteArray& type, const QByteArray& head, qint64 most,
                qint64 announced = -1) {
        streams_[path] = Stream{type, head, most, announced};
    }
    qint64 streamed(const QString& path) const { return streamed_.value(path); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    int requests() const { return requests_; }
    // Held requests whose connection the client has closed (a cancelled download, say).
    int dropped() const { return dropped_; }

private:
    void answer(QTcpSocket* socket) {
        QByteArray& pending = pending_[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n")) return;
        ++requests_;
        const QString path = QString::fromLatin1(pending.split(' ').value(1));
        pending_.remove(socket);
        if (held_.contains(path)) {
            heldSockets_.insert(socket);
            return;
        }
        if (streams_.contains(path)) return startStream(socket, path);
        QByteArray reply;
        if (redirects_.contains(path)) {
            reply = "HTTP/1.1 302 Found\r\nLocation: " + redirects_[path] +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (bodies_.contains(path)) {
            const auto& [body, type] = bodies_[path];
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\n" + headers_.value(path) + "Connection: close\r\n\r\n" + body;
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(reply);
        socket->disconnectFromHost();
    }

    struct Stream {
        QByteArray type, head;
        qint64 most = 0, announced = -1;
    };

    void startStream(QTcpSocket* socket, const QString& path) {
        const Stream& s = streams_[path];
        QByteArray headers = "HTTP/1.1 200 OK\r\nContent-Type: " + s.type + "\r\n";
        if (s.announced >= 0) headers += "Content-Length: " + QByteArray::number(s.announced) + "\r\n";
        socket->write(headers + "Connection: close\r\n\r\n" + s.head);
        streamed_[path] = s.head.size();
        const QByteArray filler(64 * 1024, ' ');
        auto more = [this, socket, path, filler, most = s.most] {
            qint64& sent = streamed_[path];
            // A little ahead of the client, never the whole body at once.
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * filler.size() &&
                   sent < most) {
                const qint64 n = std::min<qint64>(filler.size(), most - sent);
                socket->write(filler.constData(), n);
                sent += n;
            }
            if (sent >= most && socket->bytesToWrite() == 0) socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QMap<QString, Stream> streams_;
    QMap<QString, qint64> streamed_;
    QMap<QString, std::pair<QByteArray, QByteArray>> bodies_;
    QMap<QString, QByteArray> headers_;
    QMap<QTcpSocket*, QByteArray> pending_;
    QStringList held_;
    QMap<QString, QByteArray> redirects_;
    QSet<QTcpSocket*> heldSockets_;
    int requests_ = 0;
    int dropped_ = 0;
    // Last, so that it goes first: its connections, ended as it goes, still find the tallies.
    QTcpServer server_;
};
