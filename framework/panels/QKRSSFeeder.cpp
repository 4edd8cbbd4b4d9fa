/*
 * Turns feed bytes into a map of channel fields and one map per item, by running an XML pull
 * reader through a small state machine. parse() hands start, text and end tokens to handlers that
 * share stat_, the text gathered in value_ and the fields gathered in elemValue_. Finished items
 * wait in elements_ and reach items_ when the document ends without an XML error.
 */
#include "framework/panels/QKRSSFeeder.h"

#include "framework/panels/QKStringEx.h"

#include <QXmlStreamReader>

bool QKRSSFeeder::parse() {
    rdf_ = false;
    stat_ = 0;
    header_.reset();
    items_.clear();
    value_.clear();
    elemValue_.clear();
    elements_.clear();
    if (data_.size() > kMaxFeedBytes) return false;

    // QXmlStreamReader fetches nothing: an external entity stays an unresolved reference
    // (skipped), and internal ones are bounded by its expansion limit.
    QXmlStreamReader reader(data_);
    reader.setNamespaceProcessing(false);  // names as written, prefix included
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: startElement(reader.qualifiedName().toString()); break;
            case QXmlStreamReader::EndElement: endElement(reader.qualifiedName().toString()); break;
            case QXmlStreamReader::Characters: characters(reader.text()); break;
            case QXmlStreamReader::EntityReference: break;  // never expanded
            default: break;
        }
    }
    if (reader.hasError()) return false;
    items_ = std::move(elements_);
    elements_.clear();
    return true;
}

void QKRSSFeeder::startElement(const QString& name) {
    if (stat_ == 0) {
        if (name == "rss") rdf_ = false;
        else if (name == "rdf:RDF") rdf_ = true;
        stat_ = 1;
    } else if (stat_ == 1) {
        if (name == "item") {
            // The fields gathered so far are the channel's, so they are saved before the map is
            // emptied for the first item; stat_ 2 keeps later items from replacing them.
            header_ = elemValue_;
            elemValue_.clear();
            stat_ = 2;
        } else {
            value_.clear();
        }
    }
}

void QKRSSFeeder::characters(QStringView chunk) {
    if (chunk.isEmpty() || value_.size() >= kMaxFieldChars) return;
    value_ += chunk.trimmed().left(kMaxFieldChars - value_.size());
}

void QKRSSFeeder::endElement(const QString& name) {
    const QString text = trimHTML(trimWhitespace(value_));
    // An item's end passes even without text of its own, because that end is what stores the item.
    if (name != "item" && text.isEmpty()) return;
    if (stat_ == 1) {
        elemValue_[name] = text;
    } else if (stat_ == 2) {
        if (name == "item") {
            if (elements_.size() < kMaxItems) elements_.push_back(std::move(elemValue_));
            elemValue_.clear();
        } else {
            elemValue_[name] = text;
        }
    }
    value_.clear();
}
