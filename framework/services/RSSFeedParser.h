// Reads the items of an RSS 2.0, RSS 1.0 (RDF) or Atom feed. The document is parsed without
// network access and without expanding entities, so a feed cannot make us read other files.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

struct FeedItem {
    QString title;
    QString link;
    QString description;
    QString date;
};

struct ParsedFeed {
    QString title;
    std::vector<FeedItem> items;
};

class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// At most this many items are read from a feed, the first ones (a feed lists its newest
// first); the rest are dropped.
inline constexpr std::size_t kMaxFeedItems = 10000;

// `source` names the feed in error messages. Throws FeedError for a document that is not
// well-formed XML or not a feed, and for one larger than kMaxFeedReplyBytes (FeedNetwork.h).
ParsedFeed parseFeed(const QByteArray& bytes, const QString& source);
