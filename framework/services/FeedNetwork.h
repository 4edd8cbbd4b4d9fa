// What both feed readers of the framework share: the network access that fetches feeds, and
// the check that keeps a feed's links harmless in a page that opens from the disk.
#pragma once

#include <QString>
#include <QtGlobal>

class QNetworkAccessManager;
class QNetworkReply;

// No feed is larger than this (what the panels' reader takes, too): a reply that announces or
// brings more is ended where it stands rather than held in memory whole (appkit::limitedGet).
inline constexpr qint64 kMaxFeedReplyBytes = qint64(16) << 20;

// Owned by the application, so that its connection thread ends with it instead of running on
// while the process unloads its libraries (a feed may still be loading when the program quits).
QNetworkAccessManager& feedNetwork();

// The link when it is a web address (http or https), else an empty text: a feed must not
// plant script or local-file links in a page.
QString feedSafeLink(const QString& link);
