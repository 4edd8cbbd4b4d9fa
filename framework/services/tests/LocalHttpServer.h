// A small HTTP server on 127.0.0.1 for the download tests: answers every GET with the body
// set for its path, or a redirect, (404 otherwise) and closes the connection.
#pragma once

#include <QHostAddress>
#include <QMap>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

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
