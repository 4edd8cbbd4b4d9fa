/*
 * Turns the bytes of a feed into a title and a list of items by way of a libxml2 tree. parseFeed
 * refuses input that is too large, empty or ill-formed, picks one of three layouts by the root
 * element and walks it with eachElement, handing item nodes to readItem. Field values pass through
 * text or attribute, which copy them into a QString, so the result does not point into the tree
 * once that is freed. Failures leave as a FeedError, and no state is kept between calls.
 */
#include "framework/services/RSSFeedParser.h"

#include "framework/services/FeedNetwork.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// libxml2 keeps a declared namespace prefix apart from the name, so dc:date arrives here as "date"
// and rdf:RDF as "RDF".
QString name(const xmlNode* n) { return QString::fromUtf8(reinterpret_cast<const char*>(n->name)); }

// No field of a feed is longer than this; the rest of a longer one is dropped.
constexpr std::size_t kMaxFieldBytes = std::size_t(1) << 20;

// The text and CDATA under a node, in order. Entity references are not followed: a feed's
// own entities could otherwise expand a few bytes into gigabytes.
void collectText(const xmlNode* n, std::string& out, int depth) {
    // The size is tested here to end the walk and again in the append to cut the last piece: with
    // 1,048,570 bytes gathered, only 6 more are taken. The depth test bounds the recursion on
    // deeply nested markup.
    for (const xmlNode* c = n->children; c && out.size() < kMaxFieldBytes; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            out.append(reinterpret_cast<const char*>(c->content),
                       std::min(std::strlen(reinterpret_cast<const char*>(c->content)), kMaxFieldBytes - out.size()));
        else if (c->type == XML_ELEMENT_NODE && depth < 64)
            collectText(c, out, depth + 1);
    }
}

QString text(const xmlNode* n) {
    std::string content;
    collectText(n, content, 0);
    return QString::fromUtf8(content.data(), qsizetype(content.size())).trimmed();
}

QString attribute(const xmlNode* n, const char* key) {
    // xmlGetProp hands over an allocated copy, which must go back through xmlFree once the QString
    // has its own.
    xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>(key));
    if (!value) return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return s;
}

template <class F>
void eachElement(const xmlNode* parent, F f) {
    for (const xmlNode* c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) f(c);
}

// Fields may come in any order. "content" fills the description only while that is empty, whereas
// "summary" overwrites it, so an entry with both ends up with its summary whichever comes first.
FeedItem readItem(const xmlNode* item, bool atom) {
    FeedItem it;
    eachElement(item, [&](const xmlNode* c) {
        const QString n = name(c);
        if (n == "title") it.title = text(c);
        else if (n == "link") {
            // RSS carries the address as element text, Atom in href. Of several Atom links the
            // first with rel "alternate" or no rel wins; a rel "self" link is passed over.
            if (!atom) it.link = text(c);
            else if (const QString rel = attribute(c, "rel"); (rel.isEmpty() || rel == "alternate") && it.link.isEmpty())
                it.link = attribute(c, "href");
        } else if (n == "description" || n == "summary" || (n == "content" && it.description.isEmpty()))
            it.description = text(c);
        else if (n == "pubDate" || n == "date" || n == "updated" || n == "published") {
            // The first date with text stays: "updated" followed by "published" keeps "updated".
            if (it.date.isEmpty()) it.date = text(c);
        }
    });
    return it;
}

}  // namespace

ParsedFeed parseFeed(const QByteArray& bytes, const QString& source) {
    if (bytes.size() > kMaxFeedReplyBytes)
        throw FeedError(source.toStdString() + ": the feed is larger than " +
                        std::to_string(kMaxFeedReplyBytes >> 20) + " MB");
    if (bytes.trimmed().isEmpty()) throw FeedError(source.toStdString() + ": the feed is empty");
    // Without the recover option an ill-formed document gives null. The last two flags only keep
    // libxml2 from printing; the error can still be fetched below.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        const QString why = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("not well-formed");
        throw FeedError(source.toStdString() + ": the feed is not well-formed XML: " + why.toStdString());
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    ParsedFeed feed;
    auto add = [&feed](const xmlNode* item, bool atom) {
        // Past the limit items are not even read, but the walk goes on, so a title behind them is
        // still found.
        if (feed.items.size() < kMaxFeedItems) feed.items.push_back(readItem(item, atom));
    };
    const QString rootName = root ? name(root) : QString();
    if (rootName == "rss") {
        eachElement(root, [&](const xmlNode* channel) {
            if (name(channel) != "channel") return;
            eachElement(channel, [&](const xmlNode* c) {
                if (name(c) == "title") feed.title = text(c);
                else if (name(c) == "item") add(c, false);
            });
        });
    } else if (rootName == "RDF") {
        // In RDF the items are siblings of the channel, not its children, so the channel gives
        // only the title here.
        eachElement(root, [&](const xmlNode* c) {
            if (name(c) == "channel") {
                eachElement(c, [&](const xmlNode* t) {
                    if (name(t) == "title") feed.title = text(t);
                });
            } else if (name(c) == "item")
                add(c, false);
        });
    } else if (rootName == "feed") {
        eachElement(root, [&](const xmlNode* c) {
            if (name(c) == "title") feed.title = text(c);
            else if (name(c) == "entry") add(c, true);
        });
    } else {
        // A well-formed web page ends here, reported with root element "html"; so does a document
        // without a root, with an empty name.
        throw FeedError(source.toStdString() + ": not an RSS or Atom feed (root element \"" + rootName.toStdString() +
                        "\")");
    }
    return feed;
}
