// Reads an RSS 2.0 or RSS 1.0 (RDF) feed into its channel header and its items, each a map from
// element name (prefix included, "dc:date") to the element's text with markup taken out.
//
// The reader does no network access and expands no external entity; input larger than
// kMaxFeedBytes is refused, and an element's text stops growing at kMaxFieldChars.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

using FeedFields = QMap<QString, QString>;

class QKRSSFeeder {
public:
    static constexpr qsizetype kMaxFeedBytes = qsizetype(16) << 20;
    static constexpr qsizetype kMaxFieldChars = qsizetype(1) << 20;
    static constexpr std::size_t kMaxItems = 10000;

    explicit QKRSSFeeder(QByteArray data) : data_(std::move(data)) {}

    // True when the document was read to its end without an XML error.
    bool parse();

    // The header fields; absent when no "item" element ever started (an empty feed, Atom).
    const std::optional<FeedFields>& headerItems() const { return header_; }
    const std::vector<FeedFields>& newsItems() const { return items_; }
    bool isRDF() const { return rdf_; }

private:
    void startElement(const QString& name);
    void endElement(const QString& name);
    void characters(QStringView chunk);

    QByteArray data_;
    bool rdf_ = false;
    int stat_ = 0;  // 0 before the root, 1 in the channel header, 2 once the first item started
    std::optional<FeedFields> header_;
    std::vector<FeedFields> items_;
    QString value_;
    FeedFields elemValue_;
    std::vector<FeedFields> elements_;
};
