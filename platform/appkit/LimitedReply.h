// A download with a ceiling: a reply whose body may not pass a given size, ended where it stands
// when it announces or brings more. Qt's connection thread reads the socket ahead of the
// application, as fast as the peer sends, and tells the application only later: a size checked
// in downloadProgress let a fast or endless server pour hundreds of megabytes in before the
// abort arrived. A limited reply lets the connection thread hold no more than a small read
// buffer that the application has not taken, so what is read past the ceiling stays that small.
// That buffer must reach the connection thread before the body does (see limitedGet), so a
// limited reply is asked for here, never limited after the manager's get().
//
//   QNetworkReply* reply = appkit::limitedGet(manager, request, 16 << 20);
//   connect(reply, &QNetworkReply::finished, [reply] {
//       if (appkit::replyTooLarge(*reply)) ...;            // aborted at the ceiling
//       const QByteArray body = appkit::limitedBody(*reply);  // instead of readAll()
//   });
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace appkit {

// What the connection thread may hold unread for a limited reply.
inline constexpr qint64 kLimitedReplyBuffer = qint64(64) << 10;

// manager.get(request) with a ceiling of maxBytes on the reply's body.
QNetworkReply* limitedGet(QNetworkAccessManager& manager, const QNetworkRequest& request,
                          qint64 maxBytes);
// True once the reply was aborted for its size (its error is then OperationCanceledError).
bool replyTooLarge(const QNetworkReply& reply);
// The whole body received so far (all of it once the reply finished); empty after an abort
// for size. Takes what is still unread from the reply.
QByteArray limitedBody(QNetworkReply& reply);

}  // namespace appkit
